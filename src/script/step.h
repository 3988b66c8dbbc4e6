#pragma once
// A step of a script: what to do (an action type) and its content. Every part of the program that holds
// steps holds these: the script reader and writer, the importers, the recorder's rules and the runner.
// The action list shows a step as a row of names (action_list.h). Pure values, any thread.

#include <string>

namespace zelvane::script {

// The catalogue's 18 action types, and the steps that read, decide and clean up (codes from 100 up, so a
// script of the 18 types never holds one). A script may carry any other whole number as a type: it is kept
// as it is (the list shows it as a number and writes it back) and the run skips it.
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

    atStoreText = 100,
    atStoreAttribute = 101,
    atStoreScriptResult = 102,
    atStoreAddress = 103,
    atIfFound = 104,
    atIf = 105,
    atElse = 106,
    atBlockEnd = 107,
    atRepeat = 108,
    atExitLoop = 109,
    atEndScript = 110,
    atFailProfile = 111,
    atOnFailure = 112,
};

inline constexpr int kActionTypeCount = 18;
inline constexpr int kFirstFlowType = 100;
inline constexpr int kFlowTypeCount = 13;

// The type's code as written in a script.
constexpr long long codeOf(ActionType type) {
    return static_cast<long long>(type);
}

// True for the 18 types of the catalogue.
constexpr bool isCatalogued(ActionType type) {
    return codeOf(type) >= 0 && codeOf(type) < kActionTypeCount;
}

// True for the steps that store values, decide, repeat and clean up (100 to 112).
constexpr bool isFlowType(ActionType type) {
    return codeOf(type) >= kFirstFlowType && codeOf(type) < kFirstFlowType + kFlowTypeCount;
}

// True for every type that has a name and runs: the catalogue's and the flow steps.
constexpr bool isKnownType(ActionType type) {
    return isCatalogued(type) || isFlowType(type);
}

// The types that open a block, which an End closes.
constexpr bool opensBlock(ActionType type) {
    return type == ActionType::atIfFound || type == ActionType::atIf || type == ActionType::atRepeat ||
           type == ActionType::atOnFailure;
}

// The store steps: their content begins with the variable's name (NAME, or NAME=ARGUMENT).
constexpr bool storesValue(ActionType type) {
    return codeOf(type) >= codeOf(ActionType::atStoreText) && codeOf(type) <= codeOf(ActionType::atStoreAddress);
}

struct Step {
    ActionType type = ActionType::atOpenWebAddress;
    std::string content;

    bool operator==(const Step&) const = default;
};

} // namespace zelvane::script
