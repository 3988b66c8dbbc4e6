#include "script/detail/import_rules.h"

#include "script/css_xpath.h"

#include <cmath>

namespace zelvane::script::detail {

Locator readLocator(std::string_view text, std::span<const LocatorPrefix> prefixes, LocatorKind otherwise) {
    for (const LocatorPrefix& p : prefixes)
        if (text.starts_with(p.prefix))
            return {p.kind, std::string(text.substr(p.prefix.size()))};
    return {otherwise, std::string(text)};
}

FindAttempt findStep(const Locator& locator, bool onLink) {
    switch (locator.kind) {
    case LocatorKind::Id:
        return {ImportStep{atFindElementByID, locator.value}, {}, 0};
    case LocatorKind::XPath:
        return {ImportStep{atFindElementByXPath, locator.value}, {}, 1};
    case LocatorKind::LinkText:
        return {ImportStep{atFindElementByLinkText, locator.value}, {}, 2};
    case LocatorKind::Text:
        if (onLink)
            return {ImportStep{atFindElementByLinkText, locator.value}, {}, 2};
        // An element whose own text is the text: close to what the Recorder matched, but not the same.
        return {ImportStep{atFindElementByXPath, "//*[text()[normalize-space()=" + xpathLiteral(locator.value) + "]]"},
                {},
                5};
    case LocatorKind::PartialLinkText:
        return {
            ImportStep{atFindElementByXPath, "//a[contains(normalize-space(.)," + xpathLiteral(locator.value) + ")]"},
            {},
            3};
    case LocatorKind::Name:
        return {ImportStep{atFindElementByXPath, "//*[@name=" + xpathLiteral(locator.value) + "]"}, {}, 3};
    case LocatorKind::Css: {
        if (auto id = cssIdOnly(locator.value))
            return {ImportStep{atFindElementByID, *id}, {}, 0};
        CssConversion converted = cssToXPath(locator.value);
        if (converted.xpath.empty())
            return {{}, "CSS '" + locator.value + "' not converted: " + converted.reason};
        return {ImportStep{atFindElementByXPath, converted.xpath}, {}, 4};
    }
    case LocatorKind::Aria:
        return {{}, "ARIA selectors have no find step"};
    case LocatorKind::Pierce:
        return {{}, "shadow-piercing selectors have no find step"};
    case LocatorKind::Unknown:
        break;
    }
    return {{}, "unknown locator '" + locator.value + "'"};
}

namespace {

// A key as typed text: Enter as a line break (the runner sends it as Enter), the others as the WebDriver
// key code points (U+E0xx), which the runner's SendKey passes through unchanged.
struct KeyName {
    std::string_view devtools; // KeyboardEvent.key
    std::string_view side;     // Selenium IDE ${KEY_...} name
    std::string_view text;
};

constexpr std::array<KeyName, 14> kKeys{{
    {"Enter", "KEY_ENTER", "\n"},
    {"Tab", "KEY_TAB", "\xEE\x80\x84"},
    {"Backspace", "KEY_BACKSPACE", "\xEE\x80\x83"},
    {"Backspace", "KEY_BKSP", "\xEE\x80\x83"},
    {"Escape", "KEY_ESC", "\xEE\x80\x8C"},
    {"Escape", "KEY_ESCAPE", "\xEE\x80\x8C"},
    {"PageUp", "KEY_PAGE_UP", "\xEE\x80\x8E"},
    {"PageDown", "KEY_PAGE_DOWN", "\xEE\x80\x8F"},
    {"End", "KEY_END", "\xEE\x80\x90"},
    {"Home", "KEY_HOME", "\xEE\x80\x91"},
    {"ArrowLeft", "KEY_LEFT", "\xEE\x80\x92"},
    {"ArrowUp", "KEY_UP", "\xEE\x80\x93"},
    {"ArrowRight", "KEY_RIGHT", "\xEE\x80\x94"},
    {"ArrowDown", "KEY_DOWN", "\xEE\x80\x95"},
}};

} // namespace

std::optional<std::string_view> keyText(std::string_view name, bool side) {
    for (const KeyName& key : kKeys)
        if ((side ? key.side : key.devtools) == name)
            return key.text;
    if (!side && name == "Delete")
        return "\xEE\x80\x97";
    if (side && (name == "KEY_DELETE" || name == "KEY_DEL"))
        return "\xEE\x80\x97";
    return std::nullopt;
}

std::string stringMember(const Json& object, const char* name) {
    if (!object.is_object())
        return {};
    auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return {};
    return it->get<std::string>();
}

// True only for a JSON true: the file is outside text, so a member of another type is not an error.
bool isTrue(const Json& object, const char* name) {
    auto it = object.find(name);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::optional<double> numberMember(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || !it->is_number())
        return std::nullopt;
    const double value = it->get<double>();
    if (!std::isfinite(value) || value < -1e9 || value > 1e9)
        return std::nullopt;
    return value;
}

std::string wholeText(double value) {
    return std::to_string(static_cast<long long>(std::llround(value)));
}

} // namespace zelvane::script::detail
