/*
 * Maps action types to their English and Simplified Chinese names and back. Ordinary types index
 * kNames by their code, and flow types index kFlowNames by their code minus kFirstFlowType.
 * ActionTypeName checks isKnownType before indexing. ActionTypeFromName searches the ordinary
 * table first, then the flow table, and returns the first exact match.
 */
#include "script/action_catalogue.h"

#include "base/ascii_text.h"

#include <array>

namespace zelvane::script {

namespace {

// A type's two display names. Some rows give the same text in both languages, such as SendKey.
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

// Indexed by type code - kFirstFlowType; in the type box after the catalogue's 18.
constexpr std::array<ActionNames, kFlowTypeCount> kFlowNames{{
    {"Store text", "存储文本"},
    {"Store attribute", "存储属性"},
    {"Store script result", "存储脚本结果"},
    {"Store address", "存储网址"},
    {"If found", "如果找到"},
    {"If", "如果"},
    {"Else", "否则"},
    {"End", "结束块"},
    {"Repeat", "重复"},
    {"Exit loop", "退出循环"},
    {"End script", "结束脚本"},
    {"Fail profile", "判定失败"},
    {"On failure", "失败时"},
}};

// The type must be known, because neither index is range-checked here.
const ActionNames& namesOf(ActionType type) {
    if (isFlowType(type))
        return kFlowNames[static_cast<size_t>(codeOf(type) - kFirstFlowType)];
    return kNames[static_cast<size_t>(codeOf(type))];
}

} // namespace

std::optional<std::string> ActionTypeName(ActionType type, Language language) {
    if (!isKnownType(type))
        return std::nullopt;
    const ActionNames& names = namesOf(type);
    // Any language other than SimplifiedChinese gets the English name.
    return std::string(language == Language::SimplifiedChinese ? names.chinese : names.english);
}

std::optional<ActionType> ActionTypeFromName(std::string_view name) {
    // Blanks are trimmed once, and after that the comparison is exact: END finds code 13 in the
    // ordinary table, while End finds the flow type, and click matches nothing.
    const std::string stripped = base::trimBlanks(name);
    for (int code = 0; code < kActionTypeCount; ++code) {
        const ActionNames& names = kNames[static_cast<size_t>(code)];
        if (stripped == names.english || stripped == names.chinese)
            return static_cast<ActionType>(code);
    }
    for (int code = 0; code < kFlowTypeCount; ++code) {
        const ActionNames& names = kFlowNames[static_cast<size_t>(code)];
        if (stripped == names.english || stripped == names.chinese)
            return static_cast<ActionType>(kFirstFlowType + code);
    }
    return std::nullopt;
}

} // namespace zelvane::script
