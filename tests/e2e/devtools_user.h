#pragma once
// The user's side of a recording test: a DevTools connection of its own to a profile's page, playing
// the user with real input events (mouse, inserted text, keys) and reading the page back. Free of any
// test framework: failures come back as null or false, with the reason in lastError().

#include "profilehost_fixture.h"

#include "devtools/devtools_session.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>

namespace zelvane::test {

// The WebSocket address of the first page of the browser whose debugger listens on debuggerPort.
inline std::string pageWebSocketUrl(int debuggerPort) {
    httplib::Client client("127.0.0.1", debuggerPort);
    auto res = client.Get("/json/list");
    if (!res)
        return {};
    for (const auto& target : nlohmann::json::parse(res->body, nullptr, false))
        if (target.is_object() && target.value("type", "") == "page")
            return target.value("webSocketDebuggerUrl", "");
    return {};
}

// The debugger port of a profile's browser (started now, or already running).
inline int startedProfilePort(ProfileHost& host, const std::string& profile) {
    const nlohmann::json answer = host.getJson("/api/v1/profile/start?profileId=" + profile);
    return answer.is_object() ? debuggerPort(answer.value("value", "")) : 0;
}

// True when the frame with id frame holds a loaded document of its own (not the empty one every frame
// starts with) that has the recorder.
inline std::string frameRecorded(const std::string& frame) {
    return "(function(){var d=document.getElementById('" + frame +
           "').contentDocument;return !!d&&d.location.pathname!=='blank'&&d.readyState==='complete'&&"
           "!!d.__zelvaneRecorderInstalled;})()";
}

class DevToolsUser {
public:
    explicit DevToolsUser(std::string webSocketUrl) : url_(std::move(webSocketUrl)) {}
    bool connect() {
        auto opened = devtools::DevToolsConnection::open(url_);
        if (!opened) {
            error_ = opened.message();
            return false;
        }
        connection_ = std::move(*opened);
        return true;
    }
    const std::string& lastError() const { return error_; }

    // The command's result; null when it failed.
    nlohmann::json call(const std::string& method, const nlohmann::json& params = nlohmann::json::object()) {
        if (!connection_) {
            error_ = method + ": not connected";
            return nullptr;
        }
        auto result = connection_->root().call(method, params, std::chrono::seconds(15));
        if (!result) {
            error_ = method + ": " + result.message();
            return nullptr;
        }
        return std::move(*result);
    }
    // The value of a JavaScript expression in the top document.
    nlohmann::json evaluate(const std::string& expression) {
        const nlohmann::json answer = call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}});
        return answer.is_object() && answer.contains("result") ? answer["result"].value("value", nlohmann::json())
                                                               : nlohmann::json();
    }
    // A typed address, as from the address bar.
    bool open(const std::string& url) {
        return !call("Page.navigate", {{"url", url}, {"transitionType", "typed"}}).is_null();
    }
    // A left click in the middle of the element that element (a JavaScript element expression in the top
    // document) names; inside a frame, the frame's place is added.
    bool click(const std::string& element, const std::string& frame = "") {
        const std::string offset =
            frame.empty() ? "{left:0,top:0}" : "document.getElementById('" + frame + "').getBoundingClientRect()";
        const nlohmann::json at =
            evaluate("(function(){var f=" + offset + ",r=(" + element +
                     ").getBoundingClientRect();return [f.left+r.left+r.width/2,f.top+r.top+r.height/2];})()");
        if (!at.is_array() || at.size() != 2 || !at[0].is_number() || !at[1].is_number()) {
            error_ = element + " gives " + at.dump();
            return false;
        }
        return press(at[0].get<double>(), at[1].get<double>());
    }
    // A left click at x, y of the page's viewport.
    bool press(double x, double y) {
        bool ok = !call("Input.dispatchMouseEvent", {{"type", "mouseMoved"}, {"x", x}, {"y", y}}).is_null();
        for (const char* type : {"mousePressed", "mouseReleased"})
            ok =
                ok && !call("Input.dispatchMouseEvent",
                            {{"type", type}, {"x", x}, {"y", y}, {"button", "left"}, {"buttons", 1}, {"clickCount", 1}})
                           .is_null();
        return ok;
    }
    // A left click dx, dy pixels from the top left corner of the element (in the top document) that
    // element names: for places the top document cannot look into, such as a frame of another site.
    bool clickAt(const std::string& element, double dx, double dy) {
        const nlohmann::json at =
            evaluate("(function(){var r=(" + element + ").getBoundingClientRect();return [r.left+" +
                     std::to_string(dx) + ",r.top+" + std::to_string(dy) + "];})()");
        if (!at.is_array() || at.size() != 2 || !at[0].is_number() || !at[1].is_number()) {
            error_ = element + " gives " + at.dump();
            return false;
        }
        return press(at[0].get<double>(), at[1].get<double>());
    }
    bool type(const std::string& text) { return !call("Input.insertText", {{"text", text}}).is_null(); }
    bool enter() {
        return !call("Input.dispatchKeyEvent", {{"type", "keyDown"},
                                                {"key", "Enter"},
                                                {"code", "Enter"},
                                                {"windowsVirtualKeyCode", 13},
                                                {"text", "\r"}})
                    .is_null() &&
               !call("Input.dispatchKeyEvent",
                     {{"type", "keyUp"}, {"key", "Enter"}, {"code", "Enter"}, {"windowsVirtualKeyCode", 13}})
                    .is_null();
    }
    // True once expression evaluates to expected (within bound).
    bool holds(const std::string& expression, const nlohmann::json& expected,
               std::chrono::milliseconds bound = std::chrono::seconds(15)) {
        return becomesTrue([&] { return evaluate(expression) == expected; }, bound);
    }

private:
    std::string url_;
    std::unique_ptr<devtools::DevToolsConnection> connection_;
    std::string error_;
};

} // namespace zelvane::test
