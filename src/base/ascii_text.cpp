/*
 * Case mapping, case-blind comparison, trimming, splitting and extraction over byte strings, each
 * working on single bytes so that UTF-8 sequences pass through unchanged.
 */
#include "base/ascii_text.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace zelvane::base {

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = toLowerAscii(c);
    return out;
}

std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = toUpperAscii(c);
    return out;
}

// Sizes are compared first, so std::equal never reads past the end of b.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return toLowerAscii(x) == toLowerAscii(y); });
}

std::string trimBlanks(std::string_view text) {
    size_t b = 0, e = text.size();
    // The unsigned cast stops bytes from 0x80 up from counting as blanks, since a signed char
    // holds them as negative.
    while (b < e && static_cast<unsigned char>(text[b]) <= 0x20)
        ++b;
    // e > b stops where the first loop ended, so an all-blank text gives an empty string.
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20)
        --e;
    return std::string(text.substr(b, e - b));
}

std::string_view trimSpacesAndTabs(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string> splitKeepEmpty(std::string_view text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t pos = text.find(sep, start);
        // Text after the last separator is always a part, so "a;" gives "a" and "".
        if (pos == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

std::string TextBetween(std::string_view text, std::string_view first, std::string_view second) {
    if (text.empty())
        return {};
    size_t a = text.find(first);
    if (a == std::string_view::npos)
        return {};
    // second is looked for only after first: ("k=[1]", "[", "]") gives "1".
    a += first.size();
    size_t b = text.find(second, a);
    if (b == std::string_view::npos)
        return {};
    return std::string(text.substr(a, b - a));
}

} // namespace zelvane::base
