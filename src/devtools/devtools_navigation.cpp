#include "devtools/devtools_navigation.h"

#include "devtools/websocket_client.h"
#include "base/json_escape.h"
#include "base/json_read.h"
#include "profileservice/fetch.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace zelvane::devtools {

namespace {

constexpr int kTargetListTimeoutMs = 8000;
constexpr long long kLookupRetryPauseMs = 1500;
constexpr long long kSettlePauseMs = 10;
constexpr std::chrono::milliseconds kReadTimeout{8000};

// The first page target's WebSocket address in a target list; the walk ends at the first match, at an
// element that is not an object, or when the text is not an array.
std::string firstPageWebSocketUrl(const std::string& answer) {
    if (!base::jsonNestingWithin(answer))
        return {};
    const auto list = nlohmann::json::parse(answer, nullptr, false);
    if (!list.is_array())
        return {};
    auto text = [](const nlohmann::json& target, const char* member) -> std::string {
        auto it = target.find(member);
        return it != target.end() && it->is_string() ? it->get<std::string>() : std::string{};
    };
    for (const auto& target : list) {
        if (!target.is_object())
            break;
        if (text(target, "type") == "page" && !text(target, "id").empty())
            return text(target, "webSocketDebuggerUrl");
    }
    return {};
}

} // namespace

std::string PageWebSocketUrlFromList(const std::string& answer) {
    return firstPageWebSocketUrl(answer);
}

std::string navigateCommand(const std::string& address) {
    // The program's own JSON writer, as in exported scripts: "/" as "\/", non-ASCII as \u escapes.
    std::string command = R"({"id":1,"method":"Page.navigate","params":{"url":)";
    base::appendJsonString(command, address);
    command += "}}";
    return command;
}

std::string FindPageWebSocketUrl(const std::string& debuggerHost, int port) {
    const std::string url = "http://" + debuggerHost + ":" + std::to_string(port) + "/json/list";
    std::string found;
    if (const auto answer = profileservice::HttpGetTimed(url, 1, kTargetListTimeoutMs, {}))
        found = firstPageWebSocketUrl(*answer);
    if (found.empty()) {
        if (const auto answer = profileservice::HttpPutTimed(url, 1, kTargetListTimeoutMs, {}))
            found = firstPageWebSocketUrl(*answer);
    }
    return found;
}

std::string NavigationError::text() const {
    switch (kind) {
    case Kind::NoPageTarget:
        return "the browser has no page target";
    case Kind::ConnectionFailed:
        return detail.empty() ? "the DevTools connection failed" : "the DevTools connection failed: " + detail;
    case Kind::NotSent:
        return "the navigation command could not be sent";
    case Kind::LogFailed:
        return "the navigation failed: " + detail;
    }
    return {};
}

base::Result<void, NavigationError> NavigateViaDevTools(const std::string& address, const std::string& debuggerHost,
                                                        int port, const LogLine& log, platform::Sleeper& sleeper) {
    using Kind = NavigationError::Kind;
    std::string url = FindPageWebSocketUrl(debuggerHost, port);
    if (url.empty()) {
        sleeper.sleepMs(kLookupRetryPauseMs);
        url = FindPageWebSocketUrl(debuggerHost, port);
    }
    // With an empty address the connection simply fails and nothing is sent.
    WebSocketClient client(url);
    client.setReadTimeout(kReadTimeout);
    client.setListener([](const std::string&) {}); // the browser's reply is not needed
    client.connect();
    sleeper.sleepMs(kSettlePauseMs);
    base::Result<void, NavigationError> sent;
    if (url.empty()) {
        sent = NavigationError{Kind::NoPageTarget, {}};
    } else if (!client.connected()) {
        sent = NavigationError{Kind::ConnectionFailed, client.lastError()};
    } else {
        std::string target = address;
        if (target.find(":/") == std::string::npos)
            target = "http://" + target;
        const std::string command = navigateCommand(target);
        // The log is the caller's and may throw: nothing may escape into the action interpreter, and
        // no command goes out that was not logged.
        try {
            log(command);
        } catch (const std::exception& e) {
            sent = NavigationError{Kind::LogFailed, e.what()};
        }
        if (sent) {
            if (!client.sendText(command))
                sent = NavigationError{Kind::NotSent, {}};
            sleeper.sleepMs(kSettlePauseMs);
        }
    }
    client.disconnect();
    return sent;
}

} // namespace zelvane::devtools
