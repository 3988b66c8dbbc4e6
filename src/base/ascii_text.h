#pragma once
// ASCII letter case, trimming and splitting of UTF-8 texts: only ASCII bytes are ever changed or
// compared loosely, so no result depends on the process locale. Pure functions, any thread.

#include <string>
#include <string_view>
#include <vector>

namespace zelvane::base {

// ASCII case: only A-Z and a-z change, every other byte (UTF-8 sequences included) stays as it is.
constexpr char toLowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char toUpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string lowerAscii(std::string_view text);
std::string upperAscii(std::string_view text);
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Strips leading and trailing blanks and control characters (every byte up to and including 0x20).
std::string trimBlanks(std::string_view text);

// Strips leading and trailing spaces and tabs only (the optional white space around HTTP header parts).
std::string_view trimSpacesAndTabs(std::string_view text);

// Splits at every occurrence of sep; empty parts are kept ("a;;b" gives three parts, "" gives one).
std::vector<std::string> splitKeepEmpty(std::string_view text, char sep);

// The part after the first occurrence of `first` and before the next `second` after it; empty otherwise.
std::string TextBetween(std::string_view text, std::string_view first, std::string_view second);

} // namespace zelvane::base
