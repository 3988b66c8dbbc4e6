/*
 * Reads a Selenium IDE condition of the form operand, operator, operand and restates it as the
 * content of an If step, or gives nothing when the expression has any other form. ExpressionReader
 * walks the text once with a single cursor at_; sideComparison calls skipBlanks, operand, op and
 * operand in that order and accepts only when the cursor reaches the end. conditionSide quotes
 * text for an If's side, javaScriptString for a JavaScript literal.
 */
#include "script/detail/side_condition.h"

#include <array>
#include <cstddef>
#include <utility>

namespace zelvane::script::detail {

namespace {

// The syntax an operand was read in; it decides quoting and which operators are allowed.
enum class OperandKind { Variable, String, Number, Boolean };

struct Operand {
    OperandKind kind;
    std::string text; // a variable as written, a string's characters, a number or a boolean as written
};

// Each read that succeeds moves at_ past what it read; every failed read returns nothing and
// leaves at_ where it was.
class ExpressionReader {
public:
    explicit ExpressionReader(std::string_view text) : text_(text) {}

    // Blanks are space, tab, CR and LF; word() ends at space and tab only, so a CR or LF inside a
    // bare word makes it unreadable.
    void skipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' ||
                                      text_[at_] == '\n'))
            ++at_;
    }
    bool atEnd() const { return at_ == text_.size(); }

    // The first character chooses the syntax: $ a variable, a quote a string, anything else a bare
    // word that must be a boolean or a number.
    std::optional<Operand> operand() {
        if (atEnd())
            return std::nullopt;
        const char c = text_[at_];
        if (c == '$')
            return variable();
        if (c == '\'' || c == '"')
            return string(c);
        return word();
    }

    // The operator's text as the If writes it, and whether it orders.
    std::optional<std::pair<std::string_view, bool>> op() {
        struct Form {
            std::string_view js, ours;
            bool orders;
        };
        // Longer forms come first, so === is not read as == followed by a stray =; strict and
        // loose equality both become the If's == and !=.
        static constexpr std::array<Form, 8> kForms{{
            {"===", "==", false},
            {"!==", "!=", false},
            {"==", "==", false},
            {"!=", "!=", false},
            {"<=", "<=", true},
            {">=", ">=", true},
            {"<", "<", true},
            {">", ">", true},
        }};
        for (const Form& form : kForms)
            if (text_.substr(at_, form.js.size()) == form.js) {
                at_ += form.js.size();
                return std::pair{form.ours, form.orders};
            }
        return std::nullopt;
    }

private:
    std::optional<Operand> variable() {
        // Only ${name} with a non-empty name; the operand keeps the braces and dollar. Example:
        // "${a} == 1" gives operand "${a}" and moves at_ to 4.
        if (text_.substr(at_, 2) != "${")
            return std::nullopt;
        const std::size_t close = text_.find('}', at_ + 2);
        if (close == std::string_view::npos || close == at_ + 2)
            return std::nullopt;
        Operand found{OperandKind::Variable, std::string(text_.substr(at_, close + 1 - at_))};
        at_ = close + 1;
        return found;
    }

    // The value is the characters between matching quotes with escapes removed; an unclosed
    // string, a newline inside it or a trailing backslash gives nothing. Example: 'it\'s' gives
    // it's.
    std::optional<Operand> string(char quote) {
        std::string value;
        for (std::size_t i = at_ + 1; i < text_.size(); ++i) {
            char c = text_[i];
            if (c == quote) {
                at_ = i + 1;
                return Operand{OperandKind::String, std::move(value)};
            }
            if (c == '\n')
                return std::nullopt;
            if (c == '\\') {
                if (i + 1 == text_.size())
                    return std::nullopt;
                c = text_[++i];
                // Only the escapes that stand for themselves; \n, \u... and the like are left to the page.
                if (c != '\\' && c != '\'' && c != '"')
                    return std::nullopt;
            }
            value += c;
        }
        return std::nullopt;
    }

    // A bare word runs to the first space, tab or operator character, so 5<6 reads as 5, <, 6.
    std::optional<Operand> word() {
        std::size_t end = at_;
        while (end < text_.size() && text_[end] != ' ' && text_[end] != '\t' && text_[end] != '=' &&
               text_[end] != '!' && text_[end] != '<' && text_[end] != '>')
            ++end;
        const std::string_view w = text_.substr(at_, end - at_);
        // Only the exact lower-case words true and false are booleans.
        if (w == "true" || w == "false") {
            at_ = end;
            return Operand{OperandKind::Boolean, std::string(w)};
        }
        // A number is an optional leading minus, digits and at most one point, with at least one
        // digit. Example: -.5 is accepted; -, 1.2.3 and 1e3 are not.
        std::size_t i = w.starts_with('-') ? 1 : 0;
        bool digit = false, point = false;
        for (; i < w.size(); ++i) {
            if (w[i] >= '0' && w[i] <= '9')
                digit = true;
            else if (w[i] == '.' && !point)
                point = true;
            else
                return std::nullopt;
        }
        if (!digit)
            return std::nullopt;
        at_ = end;
        return Operand{OperandKind::Number, std::string(w)};
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// An operand as one side of an If: a string quoted, the rest as written.
std::string side(const Operand& operand) {
    // A string operand is quoted again with conditionSide; a variable, number or boolean is
    // written as read.
    return operand.kind == OperandKind::String ? conditionSide(operand.text) : operand.text;
}

// The negation of each operator, for negate; the final return covers <=, whose opposite is >.
std::string_view opposite(std::string_view op) {
    if (op == "==")
        return "!=";
    if (op == "!=")
        return "==";
    if (op == "<")
        return ">=";
    if (op == ">=")
        return "<";
    if (op == ">")
        return "<=";
    return ">";
}

} // namespace

// Example: " 'a' === ${x} " gives "a" == ${x} in double quotes, and with negate "a" != ${x};
// anything after the second operand gives nothing.
std::optional<SideComparison> sideComparison(std::string_view expression, bool negate) {
    ExpressionReader reader(expression);
    reader.skipBlanks();
    const auto left = reader.operand();
    reader.skipBlanks();
    // Each read runs only when the one before it succeeded, so an empty right covers every earlier
    // failure in one test.
    const auto op = left ? reader.op() : std::nullopt;
    reader.skipBlanks();
    const auto right = op ? reader.operand() : std::nullopt;
    reader.skipBlanks();
    if (!right || !reader.atEnd())
        return std::nullopt;
    const auto [ours, orders] = *op;
    const bool hasString = left->kind == OperandKind::String || right->kind == OperandKind::String;
    const bool hasBoolean = left->kind == OperandKind::Boolean || right->kind == OperandKind::Boolean;
    // An ordering with a string or boolean side gives nothing.
    if (orders && (hasString || hasBoolean))
        return std::nullopt;
    const bool hasNumber = left->kind == OperandKind::Number || right->kind == OperandKind::Number;
    SideComparison found;
    found.content = side(*left) + " " + std::string(negate ? opposite(ours) : ours) + " " + side(*right);
    // Only equality tests with a number or boolean side are flagged as compared as text; orderings
    // of numbers or variables are not flagged.
    found.comparedAsText = !orders && (hasNumber || hasBoolean);
    return found;
}

// Only double quotes and backslashes get a backslash; newlines and every other character are
// copied as they are. Example: a"b gives "a\"b" in quotes.
std::string conditionSide(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Unlike conditionSide, newlines and carriage returns become \n and \r, so the literal stays on
// one line.
std::string javaScriptString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

} // namespace zelvane::script::detail
