// Commands that act on the browser as a whole: navigation, source, window, frames, active element,
// timeouts, scripts, cookies and the wait for a loaded page.
#include "webdriver/web_driver.h"

#include "platform/debug_output.h"
#include "base/json_escape.h"
#include "base/url_text.h"
#include "webdriver/detail/json_answer.h"

namespace zelvane::webdriver {

using detail::Json;

namespace {

// The W3C protocol's key for an element reference.
constexpr const char* kW3CElementKey = "element-6066-11e4-a52e-4f735466cecf";

// Args must be JSON array text such as "[]". Anything else makes readArray throw
// AnswerFormatError, so the script commands fail before any request is sent.
Json scriptArgs(const std::string& Args) {
    return detail::readArray(Args);
}

} // namespace

void TWebDriver::GetURL(const std::string& URL, bool ForWait) {
    Json body = {{"url", URL}, {"sessionid", FSessionID}};
    SessionCommand(cPost, "/url", detail::compact(body));
    // The load wait runs only when navigation left no error, so a failed navigation returns at
    // once.
    if (ForWait && !HasError())
        WaitForLoaded();
}

std::string TWebDriver::GetCurUrl() {
    return SessionCommand(cGet, "/url");
}

void TWebDriver::Refresh(const std::string& ParamSessionID) {
    Json body = {{"sessionid", FSessionID}};
    // The URL is built from ParamSessionID through SessionUrl, not by SessionCommand. The answer
    // goes to ProcResponse and its value is dropped.
    ProcResponse(ExecuteCommand(cPost, SessionUrl("/refresh", ParamSessionID), detail::compact(body)));
}

std::string TWebDriver::GetDocument() {
    // Without a session no request is sent, and the source is empty text.
    if (FSessionID.empty())
        return {};
    return SessionCommand(cGet, "/source");
}

std::string TWebDriver::GetCurrentWindowHandle() {
    // A W3C driver refuses the legacy "/window_handle".
    const char* suffix = FW3C ? "/window" : "/window_handle";
    return SessionCommand(cGet, suffix);
}

void TWebDriver::Set_Window_Size(int Width, int Height, const std::string& WindowHandle) {
    // A W3C driver gets the handle in the body of /window/rect. A legacy driver gets it
    // percent-encoded in the path.
    if (FW3C) {
        Json body = {{"width", Width}, {"height", Height}, {"windowHandle", WindowHandle}};
        SessionCommand(cPost, "/window/rect", detail::compact(body));
    } else {
        Json body = {{"width", Width}, {"height", Height}};
        SessionCommand(cPost, "/window/" + base::percentEncode(WindowHandle) + "/size", detail::compact(body));
    }
}

void TWebDriver::SwitchToFrame(const std::string& FrameID) {
    const TWebElement frame = FindElementByID(FrameID);
    // When no element has that id, nothing is sent and the current frame stays as it was.
    if (frame.ElementData.empty())
        return;
    // The literal shape of this body is kept; only the id is escaped so it cannot leave its string.
    std::string body = "{\"id\": {\"";
    body += FW3C ? kW3CElementKey : "ELEMENT";
    body += "\": ";
    base::appendJsonString(body, frame.ElementID());
    body += "}}";
    SessionCommand(cPost, "/frame", body);
}

void TWebDriver::SwitchToParentFrame() {
    std::string body = "{\"sessionId\":";
    base::appendJsonString(body, FSessionID);
    body += "}";
    SessionCommand(cPost, "/frame/parent", body);
}

TWebElement TWebDriver::SwitchToActive_element() {
    const std::string url = SessionUrl("/element/active");
    platform::debugOutput(url);
    const std::string answer = ExecuteCommand(cGet, url);
    platform::debugOutput(answer);
    try {
        // ProcResponse may throw WebDriverError. That case and an error it records both end at the
        // last return: an element with empty data, marked non-W3C.
        std::string value = ProcResponse(answer);
        if (!HasError())
            return TWebElement(this, {}, {}, FW3C, std::move(value));
    } catch (const WebDriverError&) {
        // The active element is asked for in passing; a bad answer just means no element.
    }
    return TWebElement(this, {}, {}, false, {});
}

void TWebDriver::SetTimeOutEx(int TimeOut) {
    Json body = {{"pageLoad", TimeOut}};
    // Sent through ExecuteCommand alone, so the answer is neither read nor checked for an error.
    // DeleteAllCookie and DeleteCookie work the same way.
    ExecuteCommand(cPost, SessionUrl("/timeouts"), detail::compact(body));
}

void TWebDriver::Implicitly_Wait(double waitTime) {
    if (FW3C) {
        // numberValue writes a whole wait such as 1000.0 as the integer 1000.
        Json body = {{"implicit", detail::numberValue(waitTime)}};
        SessionCommand(cPost, "/timeouts", detail::compact(body));
    } else {
        Json body = {{"ms", detail::numberValue(waitTime)}, {"session", FSessionID}};
        SessionCommand(cPost, "/timeouts/implicit_wait", detail::compact(body));
    }
}

void TWebDriver::PageLoadTimeout(int Timeout) {
    // A W3C driver refuses the legacy name/value form.
    std::string body = FW3C ? detail::compact(Json{{"pageLoad", Timeout}})
                            : detail::indented(Json{{"name", "pageLoad"}, {"value", Timeout}});
    SessionCommand(cPost, "/timeouts", body);
}

std::string TWebDriver::ExecuteScript(const std::string& Script, const std::string& Args) {
    Json body = {{"script", Script}, {"args", scriptArgs(Args)}};
    return SessionCommand(cPost, "/execute/sync", detail::compact(body));
}

void TWebDriver::ExecuteScriptByASync(const std::string& Script, const std::string& Args) {
    Json body = {{"script", Script}, {"args", scriptArgs(Args)}, {"sessionId", FSessionID}};
    SessionCommand(cPost, "/execute/async", detail::compact(body));
}

std::string TWebDriver::AddCookie(const std::string& cookieName, const std::string& cookieValue) {
    Json body = {{"cookie", {{"name", cookieName}, {"value", cookieValue}}}};
    SessionCommand(cPost, "/cookie", detail::compact(body));
    return {};
}

void TWebDriver::DeleteAllCookie() {
    ExecuteCommand(cDelete, SessionUrl("/cookie"));
}

void TWebDriver::DeleteCookie(const std::string& cookieName) {
    ExecuteCommand(cDelete, SessionUrl("/cookie/" + base::percentEncode(cookieName)));
}

std::string TWebDriver::GetAllCookieJsonArray() {
    const std::string answer = ExecuteCommand(cGet, SessionUrl("/cookie"));
    // An empty answer, which the transport gives when nothing came back, counts as no cookies
    // instead of going through ProcResponse.
    if (answer.empty())
        return "[]";
    return ProcResponse(answer);
}

std::string TWebDriver::GetAllCookie() {
    const std::string list = GetAllCookieJsonArray();
    if (list.empty())
        return {};
    std::string result;
    bool first = true;
    // Each entry becomes name=value, joined by "; ", for example "a=1; b=2". A missing name or
    // value gives empty text, and an entry that is not an object throws.
    for (const Json& cookie : detail::readArray(list)) {
        if (!cookie.is_object())
            throw AnswerFormatError("cookie entry is not an object");
        if (!first)
            result += "; ";
        first = false;
        result += detail::valueText(cookie.value("name", Json()));
        result += '=';
        result += detail::valueText(cookie.value("value", Json()));
    }
    return result;
}

std::string TWebDriver::GetCookieByName(const std::string& cookieName) {
    const std::string answer = ExecuteCommand(cGet, SessionUrl("/cookie"));
    const std::string list = answer.empty() ? "[]" : ProcResponse(answer);
    if (list.empty())
        return {};
    for (const Json& cookie : detail::readArray(list)) {
        if (!cookie.is_object())
            throw AnswerFormatError("cookie entry is not an object");
        auto name = cookie.find("name");
        // The first cookie whose name matches wins. Entries without a name are skipped.
        if (name != cookie.end() && detail::valueText(*name) == cookieName)
            return detail::valueText(cookie.value("value", Json()));
    }
    return {};
}

void TWebDriver::WaitForLoaded() {
    // Only the pauses count towards the budget, not the time the checks take.
    long long elapsed = 0;
    // Each round pauses before it checks, so at least one second passes even on a loaded page.
    // With Timeout() at 2500, rounds start at 0, 1000 and 2000: three checks. At 0 or below,
    // nothing runs. Running out of time returns silently.
    while (Timeout() > elapsed) {
        FSleeper->sleepMs(1000);
        elapsed += 1000;
        if (ExecuteScript("return document.readyState", "[]") == "complete")
            break;
    }
}

} // namespace zelvane::webdriver
