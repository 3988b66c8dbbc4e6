#pragma once
// The condition of an If step: LEFT OP RIGHT with OP one of ==, !=, contains, !contains, <, <=, >, >=.
// The content is split at its operator before any variable is expanded, so a value that holds blanks or an
// operator is compared whole; a side in double quotes may hold blanks and operators (\" is a quote, \\ a
// backslash). contains and !contains stand between blanks. The ordering operators compare numbers: when
// either side is not one, the condition cannot be decided. Pure, any thread.

#include <optional>
#include <string>
#include <string_view>

namespace zelvane::runner {

enum class ConditionOp { Equal, NotEqual, Contains, NotContains, Less, LessOrEqual, Greater, GreaterOrEqual };

struct Condition {
    std::string left; // as written, without its quotes; variables not yet expanded
    ConditionOp op = ConditionOp::Equal;
    std::string right;

    bool operator==(const Condition&) const = default;
};

// The condition of content; nothing when it holds no operator outside quotes and variables, or a quoted
// side is not closed.
std::optional<Condition> parseCondition(std::string_view content);

// Whether left OP right holds; nothing when OP orders and a side is not a number.
std::optional<bool> conditionHolds(std::string_view left, ConditionOp op, std::string_view right);

// A decimal number as a condition reads one: blanks around it, an optional sign, digits with an optional
// fraction (1e3, hexadecimal, inf and nan are no numbers here).
std::optional<double> conditionNumber(std::string_view text);

} // namespace zelvane::runner
