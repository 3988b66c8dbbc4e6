#pragma once
// Opening a web address in a profile browser's first page through its DevTools endpoint: the target list
// ("/json/list") gives the page's WebSocket address, and one "Page.navigate" command goes over a
// WebSocket connection of its own. Works whether or not a WebDriver session exists.
// Runner thread only. Nothing is thrown apart from allocation failure: a failure shows as a missing log
// line and as the returned NavigationError, which the caller shows in its language (the runner as a reason).

#include "base/result.h"
#include "platform/sleeper.h"

#include <functional>
#include <string>

namespace zelvane::devtools {

using LogLine = std::function<void(const std::string&)>;

// Why a navigation command was not sent, and the value it names.
struct NavigationError {
    enum class Kind {
        NoPageTarget,     // the browser lists no page
        ConnectionFailed, // detail: the connection's error, empty when it gave none
        NotSent,          // the command could not be sent
        LogFailed,        // detail: what the log's exception said
    };
    Kind kind = Kind::NoPageTarget;
    std::string detail;

    // The English text, as the reports have always stored it ("the DevTools connection failed: ...").
    std::string text() const;
    bool operator==(const NavigationError&) const = default;
};

// The compact "Page.navigate" command for address: {"id":1,"method":"Page.navigate","params":{"url":...}},
// the address written by the program's JSON string writer (platform/json_escape.h).
std::string navigateCommand(const std::string& address);

// The WebSocket address of the first page target in a "/json/list" answer; empty when there is none.
std::string PageWebSocketUrlFromList(const std::string& answer);

// The WebSocket address of the first page target of the DevTools endpoint at debuggerHost:port
// ("type" exactly "page", non-empty "id"); empty when there is none. GET first, then PUT.
std::string FindPageWebSocketUrl(const std::string& debuggerHost, int port);

// Navigates the first page to address (prefixed with "http://" when it holds no ":/"), logging the
// command's compact JSON text before sending it. Pauses go through sleeper. Success when the command was
// sent, otherwise why it was not: no page target, no connection, the send failed, or log threw.
base::Result<void, NavigationError> NavigateViaDevTools(const std::string& address, const std::string& debuggerHost, int port,
                                     const LogLine& log, platform::Sleeper& sleeper);

} // namespace zelvane::devtools
