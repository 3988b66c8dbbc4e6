#pragma once
// Requests to the profile client application's local automation interface: start a profile's browser
// (its answer names the browser's debugger URL), stop a profile, and the reachability test behind the
// window's port test button. All go through HttpGetText with three attempts. A failed request is a
// base::Result's Error (HttpGetText's), a failed port test its PortTestResult; nothing is thrown or
// logged here. Any thread; a call blocks until its request ends.

#include "base/result.h"
#include "platform/sleeper.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvane::profileservice {

inline constexpr int kLocalApiAttempts = 3;

// The answer from its first "{" on; the whole text when it holds no "{".
std::string CutAnswer(std::string_view answer);

// Request addresses. The profile ID is percent-encoded; host and port go in as given.
std::string ProfileStartUrl(const std::string& host, std::uint16_t port, const std::string& profileId);
std::string ProfileStopUrl(const std::string& host, std::uint16_t port, const std::string& profileId);
// The port test address from the host and port texts as typed; nothing when either text holds a
// character that would change the address's structure ("/", "?", "#", "@", blanks, control characters).
std::optional<std::string> PortTestUrl(const std::string& hostText, const std::string& portText);

// The members of a start answer that the runner reads.
struct StartAnswer {
    bool json = false; // the text was a JSON object (leading text must be cut off first)
    bool ok = false;   // "status" present and exactly "OK" (case counts)
    bool hasStatus = false;
    bool hasValue = false; // "value" present: the debugger URL when ok
    std::string status, value;
    std::optional<std::string> chromedriver; // a ChromeDriver executable to use for this browser
};

// Reads an already cut answer. Member texts: a JSON string as it is, another scalar as its JSON text;
// a null member counts as absent. Never throws.
StartAnswer ParseStartAnswer(std::string_view cutAnswer);

// What a start request that was answered gives back.
struct StartReply {
    std::string answer; // the cut answer text, as the runner logs it
    StartAnswer parsed;
};

// Starts the profile's browser. profileId is used as given (the runner trims it). An Error when all
// three attempts failed.
base::Result<StartReply> RequestProfileStart(const std::string& host, std::uint16_t port,
                                                 const std::string& profileId,
                                                 platform::Sleeper& sleeper = platform::realSleeper());

// Stops the profile: the answer text (not cut, not interpreted), or an Error when the request failed.
base::Result<std::string> RequestProfileStop(const std::string& host, std::uint16_t port,
                                                 const std::string& profileId,
                                                 platform::Sleeper& sleeper = platform::realSleeper());

enum class PortTestResult {
    Open,          // an answer shaped like a start answer came back (IDS_1)
    CannotConnect, // no answer, an answer without "status", or a host/port text refused (IDS_2)
};

// The port test: a start request without a profile ID to hostText:portText, both as typed.
PortTestResult TestLocalPort(const std::string& hostText, const std::string& portText,
                             platform::Sleeper& sleeper = platform::realSleeper());

} // namespace zelvane::profileservice
