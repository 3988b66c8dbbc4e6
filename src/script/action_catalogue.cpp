#include "script/action_catalogue.h"

#include "base/ascii_text.h"

#include <array>

namespace zelvane::script {

namespace {

struct ActionNames {
    std::string_view english;
    std::string_view chinese;
};

// Indexed by type code; the order is also the order of the action dialog's type box.
constexpr std::array<ActionNames, kActionTypeCount> kNames{{
    {"Open web address", "打开网址"},
    {"Set window size", "设置窗口大小"},
    {"Implicit waiting", "隐式等待"},
    {"Forced waiting", "强制等待"},
    {"FindElementByID", "FindElementByID"},
    {"FindElementByXPath", "FindElementByXPath"},
    {"SendKey", "SendKey"},
    {"Click", "点击"},
    {"Screenshot", "截图"},
    {"SwitchToFrame", "SwitchToFrame"},
    {"ExecuteScript", "ExecuteScript"},
    {"ExecuteScriptByASync", "ExecuteScriptByASync"},
    {"PAGE_DOWN", "PAGE_DOWN"},
    {"END", "END"},
    {"Refresh", "Refresh"},
    {"FindElementByLinkText", "FindElementByLinkText"},
    {"getAttributeToOpen", "getAttributeToOpen"},
    {"ExitBrowser", "ExitBrowser"},
}};

} // namespace

std::optional<std::string> ActionTypeName(ActionType type, Language language) {
    if (!isCatalogued(type))
        return std::nullopt;
    const ActionNames& names = kNames[static_cast<size_t>(codeOf(type))];
    return std::string(language == Language::SimplifiedChinese ? names.chinese : names.english);
}

std::optional<ActionType> ActionTypeFromName(std::string_view name) {
    const std::string stripped = base::trimBlanks(name);
    for (int code = 0; code < kActionTypeCount; ++code) {
        const ActionNames& names = kNames[static_cast<size_t>(code)];
        if (stripped == names.english || stripped == names.chinese)
            return static_cast<ActionType>(code);
    }
    return std::nullopt;
}

} // namespace zelvane::script
