// The element commands: attribute and property, clear, click, typing, position and size.

#include "platform/debug_output.h"
#include "base/number_text.h"
#include "base/url_text.h"
#include "base/utf8.h"
#include "webdriver/detail/json_answer.h"
#include "webdriver/web_driver.h"
#include "webdriver/web_element.h"

#include <cstdint>
#include <vector>

namespace zelvane::webdriver {

using detail::Json;

namespace {

// One code unit as a JSON string. A surrogate half cannot stand in UTF-8 text, so it goes out as its
// \u escape; every other unit is written by the JSON writer.
std::string unitString(std::uint16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) {
        std::string out = "\"\\u";
        base::appendHex(out, unit, 4);
        return out + "\"";
    }
    std::string utf8;
    base::appendUtf8(utf8, unit);
    return detail::compact(Json(utf8));
}

// The body that types one WebDriver key (Page Down, End): the key alone in the array and as the text.
std::string specialKeyBody(const char* keyUtf8, const std::string& elementId) {
    Json body = Json::object();
    body["value"] = Json::array({keyUtf8});
    body["text"] = keyUtf8;
    body["id"] = elementId;
    return detail::compact(body);
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

std::string TWebElement::AttributeValue(const std::string& aName) const {
    if (FWebDriver == nullptr)
        return {};
    return FWebDriver->SessionCommand(cGet, ElementPath("/attribute/" + base::percentEncode(aName)));
}

std::string TWebElement::PropertyValue(const std::string& aName) const {
    if (FWebDriver == nullptr)
        return {};
    return FWebDriver->SessionCommand(cGet, ElementPath("/property/" + base::percentEncode(aName)));
}

std::string TWebElement::Text() const {
    if (FWebDriver == nullptr)
        return {};
    return FWebDriver->SessionCommand(cGet, ElementPath("/text"));
}

void TWebElement::Clear() const { PostElementCommand("/clear"); }

void TWebElement::Click() const { PostElementCommand("/click"); }

// Clear and Click name the element by how it was found and by its id; an empty element sends nothing.
void TWebElement::PostElementCommand(const char* suffix) const {
    if (FWebDriver == nullptr)
        return;
    const std::string id = ElementID();
    if (id.empty())
        return;
    Json body = Json::object();
    body["using"] = FUsingName;
    body["value"] = FKeyName;
    body["id"] = id;
    FWebDriver->SessionCommand(cPost, ElementPath(suffix), detail::indented(body));
}

std::string TWebElement::Location() const {
    if (FWebDriver == nullptr || ElementID().empty())
        return {};
    return FWebDriver->SessionCommand(cGet, ElementPath(W3C ? "/rect" : "/location"));
}

std::string TWebElement::Size() const {
    if (FWebDriver == nullptr || ElementID().empty())
        return {};
    return FWebDriver->SessionCommand(cGet, ElementPath(W3C ? "/rect" : "/size"));
}

void TWebElement::SendKey(const std::string& Key) const {
    if (FWebDriver == nullptr)
        return;
    std::string keys = "[";
    const std::vector<std::uint16_t> units = base::utf16Units(Key);
    for (size_t i = 0; i < units.size(); ++i) {
        if (keys.size() > 1)
            keys += ',';
        // A character outside the Basic Multilingual Plane stays one element: a lone surrogate half is
        // refused by the driver's JSON reader.
        if (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            const std::uint32_t cp = 0x10000 + ((units[i] - 0xD800u) << 10) + (units[i + 1] - 0xDC00u);
            std::string utf8;
            base::appendUtf8(utf8, cp);
            keys += detail::compact(Json(utf8));
            ++i;
            continue;
        }
        keys += unitString(units[i]);
    }
    keys += ']';
    platform::debugOutput(keys);
    // The runner turns line breaks into U+0013, which stands for the Enter key (U+E007). A W3C driver
    // types "text" and ignores the key array, so the text carries Enter in its place as well; otherwise
    // a line break inside a longer text would never reach the page.
    std::string text = Key;
    replaceAll(text, "\x13", "\xEE\x80\x87");
    std::string body = "{\"value\":" + keys + ",\"text\":" + detail::compact(Json(text)) +
                       ",\"id\":" + detail::compact(Json(ElementID())) + "}";
    replaceAll(body, "\"\\u0013\"", "\"\\ue007\"");
    PostKeys(body);
}

void TWebElement::SendKey_PAGE_DOWN() const {
    if (FWebDriver == nullptr)
        return;
    PostKeys(specialKeyBody("\xEE\x80\x8F", ElementID())); // U+E00F
}

void TWebElement::SendKey_END() const {
    if (FWebDriver == nullptr)
        return;
    PostKeys(specialKeyBody("\xEE\x80\x90", ElementID())); // U+E010
}

void TWebElement::PostKeys(const std::string& body) const {
    FWebDriver->SessionCommand(cPost, ElementPath("/value"), body);
}

} // namespace zelvane::webdriver
