#pragma once
// The one reading of the local API's start answer (/api/v1/profile/start), for the run and the recording
// alike: whether the profile's browser started, why it cannot be used when it cannot, and what the answer
// names for attaching to it. Never throws. Any thread; StartProfile blocks until its request ends.

#include "platform/sleeper.h"
#include "runner/reason.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zelvane::runner {

struct ProfileStart {
    bool answered = false; // the request succeeded: answer holds what came back
    std::string answer;    // the answer from its first "{" on, as the runner logs it
    bool started = false;  // the answer's status is "OK"
    // Why the profile cannot be used; empty when it started and the answer names its debugger URL.
    // In this order: the request failed, the answer is not JSON, its status is not "OK" (or it has none),
    // it has no "value" (started is true then).
    Reason failure;
    std::string debuggerUrl;                 // "value": the browser's debugger URL ("http://host:port")
    std::optional<std::string> chromedriver; // "chromedriver": a ChromeDriver executable for this browser
};

// Reads a start answer that came back, already cut at its first "{".
ProfileStart readStartAnswer(std::string cutAnswer);

// Starts the profile's browser through the local API at host:port (profileId as given) and reads the answer.
ProfileStart StartProfile(const std::string& host, std::uint16_t port, const std::string& profileId,
                          platform::Sleeper& sleeper = platform::realSleeper());

} // namespace zelvane::runner
