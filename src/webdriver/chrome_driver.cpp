/*
 * Implements TChromeDriver: the default port and command line, attaching sessions, and waiting for
 * a started driver. NewSession and NewMobileSession both go through OpenSession. OpenSession posts
 * the request body and sets FW3C from the shape of the answer, then sets FSessionID and
 * ErrorMessage. Later commands read those for URLs and body formats.
 */
#include "webdriver/chrome_driver.h"

#include "base/json_escape.h"
#include "platform/port_probe.h"
#include "webdriver/detail/json_answer.h"

#include <thread>

namespace zelvane::webdriver {

using detail::Json;

TChromeDriver::TChromeDriver() {
    FPort = 9515;
    FPath.clear();
}

std::string TChromeDriver::GetDefaultArgs() {
    return " --port=" + std::to_string(FPort);
}

void TChromeDriver::StartDriver(const std::string& ExeName, const std::string& Args) {
    StartDriverProcess(ExeName, Args, false);
}

std::string TChromeDriver::DebuggerAddressCapability(const std::string& hostPort) {
    return "\"debuggerAddress\":" + base::jsonString(hostPort) + ",";
}

std::string TChromeDriver::NewSession(const std::string& debuggerAddress) {
    // Both the W3C and the legacy capabilities, so either kind of driver attaches to the browser.
    std::string body;
    // The debugger fragment appears twice in the body, once for each capability set.
    body.reserve(300 + 2 * debuggerAddress.size());
    body +=
        R"({"capabilities": {"firstMatch": [{}], "alwaysMatch": {"browserName": "chrome", "platformName": "any", "goog:chromeOptions": {)";
    body += debuggerAddress;
    body += R"("extensions": [], "args": []}}},)";
    body += R"( "desiredCapabilities": {"browserName": "chrome", "version": "", "platform": "ANY",)";
    body += R"( "goog:chromeOptions": {)";
    body += debuggerAddress;
    body += R"( "extensions": [], "args": []}}})";
    return OpenSession(body);
}

std::string TChromeDriver::NewMobileSession(const std::string& Chrome_Param) {
    return OpenSession(Chrome_Param);
}

std::string TChromeDriver::OpenSession(const std::string& body) {
    const std::string answer = ExecuteCommand(cPost, Host() + "/session", body);
    if (answer.empty()) {
        SetErrorMessage("time out");
        return {};
    }
    const Json reply = detail::readObject(answer);
    // An answer carrying "status" is taken as legacy. Every later command chooses its URL and body
    // form by this flag.
    FW3C = !reply.contains("status");
    // W3C answers carry the id inside "value", legacy ones at the top level.
    const Json* holder = &reply;
    if (!reply.contains("sessionId")) {
        auto value = reply.find("value");
        // A value that is missing or not an object clears the session and keeps the whole answer
        // text as the error.
        if (value == reply.end() || !value->is_object()) {
            FSessionID.clear();
            SetErrorMessage(answer);
            return {};
        }
        holder = &*value;
    }
    auto id = holder->find("sessionId");
    FSessionID = id == holder->end() ? std::string() : detail::valueText(*id);
    if (!FSessionID.empty()) {
        SetErrorMessage({});
        return FSessionID;
    }
    auto message = holder->find("message");
    // Without a session id, the error is the answer's "message" when it has one, otherwise the
    // whole answer.
    SetErrorMessage(message == holder->end() ? answer : detail::valueText(*message));
    return {};
}

std::uint32_t TChromeDriver::GetDriverPID() const {
    return static_cast<std::uint32_t>(DriverPID());
}

bool TChromeDriver::WaitUntilReady(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto port = static_cast<std::uint16_t>(FPort);
    while (true) {
        // The process is checked first in every round, so a driver that exits ends the wait at
        // once instead of at the deadline.
        if (!DriverIsRunning() || DriverProcessExited())
            return false;
        if (platform::canConnect("127.0.0.1", port, 50))
            return true;
        // The deadline is checked only after a connection attempt, so even a zero limit tries
        // once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace zelvane::webdriver
