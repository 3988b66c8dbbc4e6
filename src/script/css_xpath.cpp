/*
 * Turns a simple CSS selector into an XPath 1.0 expression in one left-to-right pass.
 * Reader::convert reads one compound selector at a time and joins the compounds with "//" (blank)
 * or "/" (">"). Each compound becomes a tag with one bracketed predicate per id, class or
 * attribute test. Reader's helpers move the shared position pos_ forward; a helper that cannot go
 * on stores its Notice in error_ and returns false, and convert returns that notice. cssIdOnly and
 * xpathLiteral stand alone, and the reader uses xpathLiteral to quote ids and attribute values.
 */
#include "script/css_xpath.h"

#include "base/ascii_text.h"

#include <vector>

namespace zelvane::script {

namespace {

// Bytes of 0x80 and above count as name characters, so a UTF-8 name passes through byte by byte.
bool isIdentStart(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || u >= 0x80;
}

bool isIdentChar(char c) {
    return isIdentStart(c) || (c >= '0' && c <= '9') || c == '-';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// A small recursive-descent reader over the selector; every refusal names the first thing it cannot take.
class Reader {
public:
    explicit Reader(std::string_view css) : s_(css) {}

    // Worked trace: "div > a.x" reads "div" as "//div", then ">" sets the axis to "/", then "a.x"
    // gives "//div/a[contains(concat(' ',normalize-space(@class),' '),' x ')]".
    CssConversion convert() {
        skipBlanks();
        if (atEnd())
            return refuse({NoticeId::CssEmpty});
        std::string xpath;
        std::string axis = "//";
        for (;;) {
            std::string step;
            if (!compound(step))
                return refuse(error_);
            xpath += axis + step;
            // The blanks are noted before the next character is looked at, so "a b" becomes a
            // descendant step, while "a > b" still reads as a child step because '>' is tested
            // first.
            const bool blanks = skipBlanks();
            if (atEnd())
                break;
            const char c = s_[pos_];
            if (c == '>') {
                ++pos_;
                skipBlanks();
                axis = "/";
            } else if (c == '+' || c == '~') {
                return refuse({NoticeId::CssSibling, {std::string(1, c)}});
            } else if (c == ',') {
                return refuse({NoticeId::CssSelectorList});
            } else if (blanks) {
                axis = "//";
            } else {
                return refuse(unexpected());
            }
            // A combinator followed by nothing but blanks, as in "div >", is refused rather than
            // dropped.
            if (atEnd())
                return refuse({NoticeId::CssCombinatorAtEnd});
        }
        return xpath;
    }

private:
    bool atEnd() const { return pos_ >= s_.size(); }

    bool skipBlanks() {
        const size_t start = pos_;
        while (!atEnd() && isBlank(s_[pos_]))
            ++pos_;
        return pos_ > start;
    }

    // Works only because CssConversion can be built from a Notice, which puts the notice on the
    // error side.
    CssConversion refuse(Notice why) { return why; }

    // Requires pos_ to be inside the text; every caller checks atEnd first.
    Notice unexpected() {
        const char c = s_[pos_];
        if (c == ':')
            return {NoticeId::CssPseudo};
        if (c == '\\')
            return {NoticeId::CssEscape};
        return {NoticeId::CssUnexpected, {std::string(1, c)}};
    }

    // Always returns false, so a caller can write "return fail(...)".
    bool fail(Notice why) {
        error_ = std::move(why);
        return false;
    }

    // A name starts with a letter, '_', a byte of 0x80 or above, or a '-' followed by one of
    // these. So "-x1" is read, while "-1" and "--x" are refused at their first character.
    bool ident(std::string& out) {
        if (atEnd() ||
            !(isIdentStart(s_[pos_]) || (s_[pos_] == '-' && pos_ + 1 < s_.size() && isIdentStart(s_[pos_ + 1]))))
            return fail(atEnd() ? Notice{NoticeId::CssNameMissingAtEnd} : unexpected());
        const size_t start = pos_;
        while (!atEnd() && isIdentChar(s_[pos_]))
            ++pos_;
        out.assign(s_.substr(start, pos_ - start));
        return true;
    }

    bool compound(std::string& step) {
        std::string tag = "*";
        std::vector<std::string> tests;
        if (!atEnd() && s_[pos_] == '*') {
            ++pos_;
        } else if (!atEnd() && isIdentStart(s_[pos_])) {
            // The return value can be ignored here because isIdentStart has just been checked.
            ident(tag);
            // Only the tag is lowered; ids, classes and attribute values keep their case.
            tag = base::lowerAscii(tag);
        }
        // A compound counts as present when it has a real tag or an explicit "*". The previous
        // character tells an explicit "*", which was just consumed, from the default one.
        bool any = tag != "*" || (pos_ > 0 && s_[pos_ - 1] == '*');
        while (!atEnd()) {
            const char c = s_[pos_];
            if (c == '#' || c == '.') {
                ++pos_;
                std::string name;
                if (!ident(name))
                    return false;
                // The id is quoted with xpathLiteral. The class name goes straight between single
                // quotes, which holds because a name never contains a quote. The padding with
                // spaces keeps ".btn" from matching the class "btn-primary".
                tests.push_back(c == '#' ? "@id=" + xpathLiteral(name)
                                         : "contains(concat(' ',normalize-space(@class),' '),' " + name + " ')");
            } else if (c == '[') {
                ++pos_;
                std::string test;
                if (!attribute(test))
                    return false;
                tests.push_back(std::move(test));
            } else if (isBlank(c) || c == '>' || c == '+' || c == '~' || c == ',') {
                break;
            } else {
                return fail(unexpected());
            }
            any = true;
        }
        // Catches a compound with neither tag nor test. For example, "div >> a" fails at the
        // second '>' with CssUnexpected.
        if (!any)
            return fail(atEnd() ? Notice{NoticeId::CssSelectorMissing} : unexpected());
        // The tests become predicates in source order: "input[name][type=text]" gives
        // "input[@name][@type='text']".
        step = tag;
        for (const std::string& test : tests)
            step += "[" + test + "]";
        return true;
    }

    bool attribute(std::string& test) {
        skipBlanks();
        std::string name;
        if (!ident(name))
            return false;
        skipBlanks();
        if (atEnd())
            return fail({NoticeId::CssAttributeNotClosed});
        if (s_[pos_] == ']') {
            ++pos_;
            test = "@" + name;
            return true;
        }
        std::string op;
        if (s_[pos_] == '=') {
            op = "=";
            ++pos_;
        } else if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '=') {
            op = s_.substr(pos_, 2);
            pos_ += 2;
        } else {
            return fail(unexpected());
        }
        skipBlanks();
        std::string value;
        if (atEnd())
            return fail({NoticeId::CssAttributeNotClosed});
        // A quoted value may hold anything but a backslash. An unquoted value must be a name, so
        // [n=1] is refused.
        if (s_[pos_] == '"' || s_[pos_] == '\'') {
            const char quote = s_[pos_++];
            const size_t start = pos_;
            while (!atEnd() && s_[pos_] != quote) {
                if (s_[pos_] == '\\')
                    return fail({NoticeId::CssEscape});
                ++pos_;
            }
            if (atEnd())
                return fail({NoticeId::CssQuoteNotClosed});
            value.assign(s_.substr(start, pos_ - start));
            ++pos_;
        } else if (!ident(value)) {
            return false;
        }
        skipBlanks();
        // An 'i' or 's' after the value, as in [a=v i], is read as a case flag and refused.
        if (!atEnd() && (s_[pos_] == 'i' || s_[pos_] == 's'))
            return fail({NoticeId::CssCaseFlags});
        if (atEnd() || s_[pos_] != ']')
            return fail({NoticeId::CssAttributeNotClosed});
        ++pos_;
        const std::string attr = "@" + name;
        const std::string literal = xpathLiteral(value);
        // For example, [href^="/x"] gives starts-with(@href,'/x'), and [rel~=a] matches a as one
        // whole word of the space-separated list.
        if (op == "=")
            test = attr + "=" + literal;
        else if (op == "^=")
            test = "starts-with(" + attr + "," + literal + ")";
        else if (op == "*=")
            test = "contains(" + attr + "," + literal + ")";
        else if (op == "~=")
            test = "contains(concat(' ',normalize-space(" + attr + "),' '),concat(' '," + literal + ",' '))";
        else
            return fail({NoticeId::CssOperator, {op}});
        return true;
    }

    // A view into the caller's text, which must outlive the Reader; cssToXPath uses the Reader
    // only within the call.
    std::string_view s_;
    size_t pos_ = 0;
    Notice error_;
};

} // namespace

CssConversion cssToXPath(std::string_view css) {
    return Reader(css).convert();
}

std::optional<std::string> cssIdOnly(std::string_view css) {
    // For example, " #main " gives "main". "#a.b" and "#-x" give nothing, because '.' is not a
    // name character and '-' is not accepted as the first character.
    const std::string trimmed = base::trimBlanks(css);
    if (trimmed.size() < 2 || trimmed[0] != '#' || !isIdentStart(trimmed[1]))
        return std::nullopt;
    for (size_t i = 1; i < trimmed.size(); ++i)
        if (!isIdentChar(trimmed[i]))
            return std::nullopt;
    return trimmed.substr(1);
}

// Traced for a'b"c: the text is cut at each single quote and gives concat('a',"'",'b"c'). Empty
// pieces are dropped, so a leading quote gives concat("'",...). Because the text holds both
// quotes, concat always gets at least two arguments.
std::string xpathLiteral(std::string_view text) {
    if (text.find('\'') == std::string_view::npos)
        return "'" + std::string(text) + "'";
    if (text.find('"') == std::string_view::npos)
        return "\"" + std::string(text) + "\"";
    // Both quotes: pieces in single quotes joined by "'" in double quotes.
    std::string out = "concat(";
    size_t start = 0;
    bool first = true;
    for (;;) {
        const size_t quote = text.find('\'', start);
        const std::string_view piece = text.substr(start, quote == std::string_view::npos ? text.npos : quote - start);
        if (!piece.empty()) {
            out += first ? "" : ",";
            out += "'" + std::string(piece) + "'";
            first = false;
        }
        if (quote == std::string_view::npos)
            break;
        out += first ? "\"'\"" : ",\"'\"";
        first = false;
        start = quote + 1;
    }
    return out + ")";
}

} // namespace zelvane::script
