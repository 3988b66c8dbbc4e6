/*
 * Parses and decides the condition of an If step. parseCondition scans the content from the left,
 * skips a leading quoted side and every ${...} variable, and splits at the first operator it
 * meets; sideText then trims each side and removes its quotes and escapes. conditionHolds compares
 * the sides as text for ==, !=, contains and !contains, and as numbers read by conditionNumber for
 * the ordering operators. The sides of a parsed Condition still hold their variables unexpanded.
 */
#include "runner/step_condition.h"

#include <array>
#include <charconv>

namespace zelvane::runner {

namespace {

// Only space and tab count as blanks, so a newline or other whitespace stays part of a side.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Where the quoted text that starts at text[at] == '"' ends (the closing quote), or npos.
std::size_t closingQuote(std::string_view text, std::size_t at) {
    // Starts after the opening quote. A backslash makes the next character be skipped, so an
    // escaped quote does not close the text: in "a\"b" the scan jumps over index 3 and returns 5.
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        // A backslash that is the last character escapes nothing, and the loop ends with npos.
        if (text[i] == '\\' && i + 1 < text.size())
            ++i;
        else if (text[i] == '"')
            return i;
    }
    return std::string_view::npos;
}

// A side as written: without its quotes when it is quoted whole; nothing for an unclosed quote.
std::optional<std::string> sideText(std::string_view side) {
    side = trimmed(side);
    // An empty or unquoted side is returned trimmed, with any backslashes left as written.
    if (side.empty() || side.front() != '"')
        return std::string(side);
    const std::size_t close = closingQuote(side, 0);
    if (close == std::string_view::npos)
        return std::nullopt;
    // For example, "a" b closes at 2 in a side of size 6, so the side keeps its quotes.
    if (close + 1 != side.size())
        return std::string(side); // a quote at the start of a longer text: taken as it is
    std::string text;
    for (std::size_t i = 1; i < close; ++i) {
        if (side[i] == '\\' && (side[i + 1] == '"' || side[i + 1] == '\\'))
            ++i;
        text += side[i];
    }
    return text;
}

// One row of the operator table: its spelling, the op it yields, and whether blanks must surround
// it.
struct Operator {
    std::string_view text;
    ConditionOp op;
    bool word; // stands between blanks
};

// Longer forms first, so that <= is not read as <.
constexpr std::array<Operator, 8> kOperators{{
    {"!contains", ConditionOp::NotContains, true},
    {"contains", ConditionOp::Contains, true},
    {"==", ConditionOp::Equal, false},
    {"!=", ConditionOp::NotEqual, false},
    {"<=", ConditionOp::LessOrEqual, false},
    {">=", ConditionOp::GreaterOrEqual, false},
    {"<", ConditionOp::Less, false},
    {">", ConditionOp::Greater, false},
}};

// Returns the first table row whose spelling starts at content[at]. Because !contains comes before
// contains, and <= before <, the longer form wins at the same position.
const Operator* operatorAt(std::string_view content, std::size_t at) {
    for (const Operator& candidate : kOperators) {
        if (content.substr(at, candidate.text.size()) != candidate.text)
            continue;
        if (candidate.word) {
            const std::size_t after = at + candidate.text.size();
            // A word operator at the very start or end of the content, or touching other
            // characters (as in xcontainsy), is not an operator. at == 0 is tested first so that
            // content[at - 1] is never read out of range.
            if (at == 0 || !isBlank(content[at - 1]) || after >= content.size() || !isBlank(content[after]))
                continue;
        }
        return &candidate;
    }
    return nullptr;
}

} // namespace

std::optional<Condition> parseCondition(std::string_view content) {
    std::size_t i = 0;
    while (i < content.size() && isBlank(content[i]))
        ++i;
    // A quoted left side is skipped whole, so == inside "a == b" is not taken as the operator. An
    // unclosed quote makes the content no condition.
    if (i < content.size() && content[i] == '"') {
        i = closingQuote(content, i);
        if (i == std::string_view::npos)
            return std::nullopt;
        ++i;
    }
    // The split is made at the first operator, and everything after it is the right side: a == b
    // == c gives left a and right "b == c".
    for (; i < content.size(); ++i) {
        // A variable is skipped to its first closing brace, so an operator inside ${...} is never
        // seen. A ${ with no } makes the content no condition.
        if (content.substr(i, 2) == "${") {
            const std::size_t close = content.find('}', i);
            if (close == std::string_view::npos)
                return std::nullopt;
            i = close;
            continue;
        }
        if (const Operator* found = operatorAt(content, i)) {
            auto left = sideText(content.substr(0, i));
            auto right = sideText(content.substr(i + found->text.size()));
            // This fails only when a side opens a quote it never closes, for example a right side
            // of "x.
            if (!left || !right)
                return std::nullopt;
            return Condition{std::move(*left), found->op, std::move(*right)};
        }
    }
    return std::nullopt;
}

std::optional<double> conditionNumber(std::string_view text) {
    text = trimmed(text);
    // The plus is dropped here because from_chars never accepts a leading plus.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    bool digit = false;
    // This check lets only digits, dots and a minus at the first position through, which rejects
    // exponents, hexadecimal, inf and nan before from_chars runs.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (!(c == '.' || (c == '-' && i == 0)))
            return std::nullopt;
    }
    // A text of only dots or a single minus, such as "." or "-", has no digit.
    if (!digit)
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // Any character left unread makes the text no number: "1.2.3" passes the check above, but
    // from_chars stops after "1.2".
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Text operators compare bytes and never read numbers, so "1.0" == "1" is false while "1.0" <= "1"
// is true. contains with an empty right side holds for every left side, because find of an empty
// string returns 0.
std::optional<bool> conditionHolds(std::string_view left, ConditionOp op, std::string_view right) {
    switch (op) {
    case ConditionOp::Equal:
        return left == right;
    case ConditionOp::NotEqual:
        return left != right;
    case ConditionOp::Contains:
        return left.find(right) != std::string_view::npos;
    case ConditionOp::NotContains:
        return left.find(right) == std::string_view::npos;
    default:
        break;
    }
    const auto a = conditionNumber(left);
    const auto b = conditionNumber(right);
    // A side that is not a number leaves the ordering undecided rather than false.
    if (!a || !b)
        return std::nullopt;
    switch (op) {
    case ConditionOp::Less:
        return *a < *b;
    case ConditionOp::LessOrEqual:
        return *a <= *b;
    case ConditionOp::Greater:
        return *a > *b;
    // Only GreaterOrEqual can reach this default, since the first switch returned for the four
    // text operators.
    default:
        return *a >= *b;
    }
}

} // namespace zelvane::runner
