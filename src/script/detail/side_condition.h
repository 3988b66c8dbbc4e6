#pragma once
// Internal to the Selenium IDE reader: a test's JavaScript condition (if, else if, while, repeat if) as the
// content of an If step, when it is one comparison the If states itself. Pure, any thread.

#include <optional>
#include <string>
#include <string_view>

namespace zelvane::script::detail {

struct SideComparison {
    std::string content;        // LEFT OP RIGHT as an If reads it
    bool comparedAsText = false; // an equality with a number, true or false: the If compares text
};

// expression as an If's content when it is OPERAND OP OPERAND: each operand a variable (${name}), a
// JavaScript string ('...' or "..."), a decimal number, true or false; OP one of ===, !==, ==, !=, <, <=, >,
// >= (strict and loose equality alike). An ordering with a string operand compares text in JavaScript, which
// the If does not: nothing then, as for anything else. negate gives the opposite comparison (the loops leave
// when their condition no longer holds).
std::optional<SideComparison> sideComparison(std::string_view expression, bool negate = false);

// text as a quoted side of an If ("..." with \" and \\ escaped).
std::string conditionSide(std::string_view text);

// text as a JavaScript string literal in double quotes.
std::string javaScriptString(std::string_view text);

} // namespace zelvane::script::detail
