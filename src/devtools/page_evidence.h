#pragma once
// What a page shows when a step fails, read over the browser's own DevTools endpoint so that no WebDriver
// request of the run changes: the console's errors and warnings, watched from the start of a profile's
// script on a connection of their own, and a snapshot of the page (address, title, the DOM as HTML with
// every script, event handler and script address left out, the frames of the same site inlined).
// Failures come back as base::Error (Network: the endpoint or page could not be reached; BadAnswer: the
// page refused). ConsoleWatch reads on a thread of its own; its lines() may be called from any thread.
// snapshotPage runs on the caller's thread.

#include "base/result.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelvane::devtools {

class DevToolsConnection;

// At most this many console lines are kept, each cut to kMaxConsoleLineBytes.
inline constexpr std::size_t kMaxConsoleLines = 200;
inline constexpr std::size_t kMaxConsoleLineBytes = 1000;

// One console message as a line: "error: text (address:line)", "warning: ...", or for an uncaught
// exception "exception: its description's first line" followed by " at " and its first stack frame.
// Exposed for the tests; params is the event's params object.
std::string consoleLineOf(const std::string& method, const std::string& paramsJson, double& timestampMs,
                          bool& wanted);

class ConsoleWatch {
public:
    // Watches the first page of the browser whose DevTools endpoint is debuggerHost:port. Messages logged
    // before sinceEpochMs (milliseconds since 1970, the browser's clock) are left out.
    static base::Result<std::unique_ptr<ConsoleWatch>> start(const std::string& debuggerHost, int port,
                                                             double sinceEpochMs);
    ~ConsoleWatch();
    ConsoleWatch(const ConsoleWatch&) = delete;
    ConsoleWatch& operator=(const ConsoleWatch&) = delete;

    // The lines so far, oldest first; cut is set when more came than are kept.
    std::vector<std::string> lines(bool& cut) const;

private:
    ConsoleWatch(std::unique_ptr<DevToolsConnection> connection, double sinceEpochMs);
    void read();

    std::unique_ptr<DevToolsConnection> connection_;
    double since_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    bool cut_ = false;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

struct PageSnapshot {
    std::string url;
    std::string title;
    std::string html; // the page without its scripts, as the script left it; empty when none could be read
    bool cut = false; // the page was longer than maxBytes and was cut there
};

// The first page of the browser at debuggerHost:port as it is now, its HTML at most maxBytes long.
base::Result<PageSnapshot> snapshotPage(const std::string& debuggerHost, int port, std::size_t maxBytes);

// The saved page as a file: a header that keeps any script from running and any address from loading when
// it is opened (a Content-Security-Policy of its own), then the snapshot's HTML.
std::string savedPageHtml(const PageSnapshot& snapshot, const std::string& cutNote);

} // namespace zelvane::devtools
