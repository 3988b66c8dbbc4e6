#include "script/detail/import_rules.h"

#include <cmath>

namespace zelvane::script::detail {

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
