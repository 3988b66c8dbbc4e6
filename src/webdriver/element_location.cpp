// Locating page elements: one element or all matching ones, in the current browsing context of the
// open session.

#include "base/ascii_text.h"
#include "webdriver/detail/json_answer.h"
#include "webdriver/web_driver.h"

#include <string_view>

namespace zelvane::webdriver {

using detail::Json;

namespace {

// The value as the content of a double-quoted CSS string: a quote or backslash in an id or name would
// otherwise end the string early and make the whole selector invalid.
std::string cssStringContent(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

TWebElement TWebDriver::FindElement(const std::string& UsingName, const std::string& KeyName) {
    const std::string url = SessionUrl("/element");
    std::string usingName = UsingName;
    std::string keyName = KeyName;
    // A W3C driver knows only CSS, link text, partial link text, tag name and XPath; the old strategies
    // become CSS selectors.
    if (FW3C) {
        if (base::equalsIgnoringAsciiCase(usingName, "id")) {
            usingName = "css selector";
            keyName = "[id=\"" + cssStringContent(KeyName) + "\" ]";
        } else if (base::equalsIgnoringAsciiCase(usingName, "tag name")) {
            usingName = "css selector";
        } else if (base::equalsIgnoringAsciiCase(usingName, "class name")) {
            usingName = "css selector";
            keyName = "." + KeyName;
        } else if (base::equalsIgnoringAsciiCase(usingName, "name")) {
            usingName = "css selector";
            keyName = "[name=\"" + cssStringContent(KeyName) + "\"]";
        }
    }
    Json body = Json::object();
    body["using"] = usingName;
    body["value"] = keyName;
    const std::string value = ProcResponse(ExecuteCommand(cPost, url, detail::compact(body)));
    if (HasError())
        return TWebElement(this, usingName, keyName, false, {});
    return TWebElement(this, usingName, keyName, FW3C, value);
}

TWebElement TWebDriver::FindElementByID(const std::string& ID) {
    return FindElement("id", ID);
}

TWebElement TWebDriver::FindElementByTag(const std::string& TagName) {
    return FindElement("tag name", TagName);
}

TWebElement TWebDriver::FindElementByClassName(const std::string& ClasName) {
    return FindElement("class name", ClasName);
}

TWebElement TWebDriver::FindElementByLinkText(const std::string& LinkText) {
    return FindElement("link text", LinkText);
}

TWebElement TWebDriver::FindElementByXPath(const std::string& XPath) {
    return FindElement("xpath", XPath);
}

TWebElements TWebDriver::FindElements(const std::string& UsingName, const std::string& KeyName) {
    const std::string url = SessionUrl("/elements");
    Json body = Json::object();
    body["value"] = KeyName;
    body["sessionid"] = FSessionID;
    body["using"] = UsingName;
    const std::string value = ProcResponse(ExecuteCommand(cPost, url, detail::indented(body)));
    if (HasError())
        return TWebElements(this, UsingName, KeyName, false, {});
    return TWebElements(this, UsingName, KeyName, FW3C, value);
}

TWebElements TWebDriver::FindElementsByID(const std::string& ID) {
    return FindElements("id", ID);
}

TWebElements TWebDriver::FindElementsByTag(const std::string& TagName) {
    return FindElements("tag name", TagName);
}

TWebElements TWebDriver::FindElementsByClassName(const std::string& ClasName) {
    return FindElements("class name", ClasName);
}

TWebElements TWebDriver::FindElementsByLinkText(const std::string& LinkText) {
    return FindElements("link text", LinkText);
}

TWebElements TWebDriver::FindElementsByXPath(const std::string& XPath) {
    return FindElements("xpath", XPath);
}

} // namespace zelvane::webdriver
