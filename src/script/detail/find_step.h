#pragma once
// Internal to the script module: how a locator becomes a find step, shared by the importers and the
// recorder's rules. Which locator a caller prefers when it has several is data (a preference table), so
// a new locator kind touches LocatorKind, findStep and the tables that rank it. Pure, any thread.

#include "script/notice.h"
#include "script/step.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::script::detail {

enum class LocatorKind { Id, XPath, LinkText, PartialLinkText, Css, Name, Text, Aria, Pierce, Unknown };

struct Locator {
    LocatorKind kind = LocatorKind::Unknown;
    std::string value;
};

// A prefix that names a locator's kind ("id=", "xpath/", ...).
struct LocatorPrefix {
    std::string_view prefix;
    LocatorKind kind;
};

// The locator text with its prefix read; `otherwise` when no prefix matches.
Locator readLocator(std::string_view text, std::span<const LocatorPrefix> prefixes, LocatorKind otherwise);

// A find step made of one locator, or why none could be made. madeOf is the kind the step really uses:
// a CSS selector of a lone id counts as Id, a text selector on a link as LinkText.
struct FindAttempt {
    std::optional<Step> step;
    std::vector<Notice> refused; // why no find step, when step is empty
    LocatorKind madeOf = LocatorKind::Unknown;
};

FindAttempt findStep(const Locator& locator, bool onLink);

// A caller's preference among the kinds a find step can be made of: lower rank wins.
struct LocatorRank {
    LocatorKind kind;
    int rank;
};

// The best find step of several locators: the lowest rank of `preference` (kinds it does not list rank
// last; an empty preference ranks all alike), the earlier locator among equals. refused gathers the
// distinct reasons of the locators that gave no step, when none did.
FindAttempt bestFindStep(std::span<const Locator> locators, bool onLink, std::span<const LocatorRank> preference);

} // namespace zelvane::script::detail
