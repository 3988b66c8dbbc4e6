#pragma once
// The catalogue of the 18 action types: codes 0 to 17, their English and Simplified Chinese names, and
// the two look-ups between codes and names. Pure functions, any thread.

#include "script/language.h"

#include <optional>
#include <string>
#include <string_view>

namespace zelvane::script {

enum ActionType : int {
    atOpenWebAddress = 0,
    atSetWindowSize = 1,
    atImplicitWaiting = 2,
    atForcedWaiting = 3,
    atFindElementByID = 4,
    atFindElementByXPath = 5,
    atSendKey = 6,
    atClick = 7,
    atScreenshot = 8,
    atSwitchToFrame = 9,
    atExecuteScript = 10,
    atExecuteScriptByASync = 11,
    atPageDown = 12,
    atEnd = 13,
    atRefresh = 14,
    atFindElementByLinkText = 15,
    atGetAttributeToOpen = 16,
    atExitBrowser = 17,
};

inline constexpr int kActionTypeCount = 18;

// The action's name in language; nothing for a code outside 0 to 17.
std::optional<std::string> ActionTypeName(int code, Language language);

// The code of an English or Chinese action name after stripping blanks and control characters at both
// ends; exact comparison, letter case included. Nothing when the name matches no action.
std::optional<int> ActionTypeFromName(std::string_view name);

} // namespace zelvane::script
