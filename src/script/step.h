#pragma once
// A step of a script: what to do (an action type) and its content. Every part of the program that holds
// steps holds these: the script reader and writer, the importers, the recorder's rules and the runner.
// The action list shows a step as a row of names (action_list.h). Pure values, any thread.

#include <string>

namespace zelvane::script {

// The catalogue's 18 action types. A script may carry any other whole number as a type: it is kept as
// it is (the list shows it as a number and writes it back) and the run skips it.
enum class ActionType : long long {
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

// The type's code as written in a script.
constexpr long long codeOf(ActionType type) {
    return static_cast<long long>(type);
}

// True for the 18 types of the catalogue.
constexpr bool isCatalogued(ActionType type) {
    return codeOf(type) >= 0 && codeOf(type) < kActionTypeCount;
}

struct Step {
    ActionType type = ActionType::atOpenWebAddress;
    std::string content;

    bool operator==(const Step&) const = default;
};

} // namespace zelvane::script
