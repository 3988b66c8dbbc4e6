#pragma once
// Attaching a ChromeDriver session to a profile browser that the client application has started: the
// pause before it, the driver port, the driver executable (named by the start answer, or found by the
// browser's major version in the driver table), the wait until the driver listens, and the session
// request with the browser's debugger address. Logs "port:", the driver path and the capability
// fragment. Throws (std::exception) for a missing driver file, a version answer that is not JSON and a
// debugger port that is not a number; the driver made so far is released on the way out.
// Runner thread only.

#include "platform/sleeper.h"
#include "runner/run_observer.h"
#include "runner/run_random.h"
#include "webdriver/chrome_driver.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelvane::runner {

inline constexpr int kSessionRequestTimeoutMs = 30000;

struct AttachRequest {
    std::string debuggerUrl;                 // the start answer's "value"
    std::optional<std::string> chromedriver; // the start answer's "chromedriver"
    std::string programFolder;               // ends in a path separator
    // How long the session request may wait for its answer. A driver that cannot reach the browser gives
    // up only after its own 60 s; a profile is not held that long.
    int sessionTimeoutMs = kSessionRequestTimeoutMs;
};

struct AttachedBrowser {
    std::unique_ptr<webdriver::TChromeDriver> driver; // ends its process when released
    std::string debuggerHost;
    int debuggerPort = 0;
};

// Fills result.driverPath and result.sessionOpened as it goes; result.error when the session request was
// not answered within request.sessionTimeoutMs (the script still runs, without a session, as it does
// after any failed session request).
AttachedBrowser AttachDriver(const AttachRequest& request, const std::function<void(const std::string&)>& log,
                             platform::Sleeper& sleeper, const RandomSource& random, ProfileResult& result);

} // namespace zelvane::runner
