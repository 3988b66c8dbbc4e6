#pragma once
// Small text helpers shared by every module. Texts are UTF-8 std::string throughout. Pure functions.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::platform {

// ASCII case: only A-Z and a-z change, every other byte (UTF-8 sequences included) stays as it is, so
// the result never depends on the process locale.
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

// The value of a hexadecimal digit of either case; -1 for any other character.
int hexDigitValue(char c);

// Appends the lowest `digits` hexadecimal digits of value, most significant first.
void appendHex(std::string& out, std::uint32_t value, int digits, bool upperCase = false);

// Base64 with the standard alphabet ("+", "/", "=" padding), without line breaks.
std::string base64Encode(const std::uint8_t* data, std::size_t size);
inline std::string base64Encode(const std::vector<std::uint8_t>& bytes) {
    return base64Encode(bytes.data(), bytes.size());
}

// Decoding skips line breaks, blanks and tabs; anything else outside the alphabet, padding anywhere but
// at the end, a missing or surplus padding character, or a lone final character makes it fail (nothing).
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

// Splits at every occurrence of sep; empty parts are kept ("a;;b" gives three parts, "" gives one).
std::vector<std::string> splitKeepEmpty(std::string_view text, char sep);

// A whole decimal number with an optional sign and nothing else (no blanks). Nothing when the text is
// not one or does not fit in 64 bits. For texts whose form is the program's own (written back as read).
std::optional<long long> parseWholeNumber(std::string_view text);

// A whole number as the platform's integer conversion reads numbers in script content and settings:
// leading blanks, an optional sign, then decimal digits or hexadecimal digits after "0x", "0X" or "$";
// nothing may follow. Nothing when the text is not one or its value lies outside the 32-bit range.
std::optional<std::int32_t> parseInt32(std::string_view text);

// Percent-encodes everything but the unreserved characters (letters, digits, "-", ".", "_", "~").
std::string percentEncode(std::string_view text);

// The part after the first occurrence of `first` and before the next `second` after it; empty otherwise.
std::string TextBetween(std::string_view text, std::string_view first, std::string_view second);

// Replaces the value of every query parameter named `name` (e.g. "token") by "***", for logs and errors.
std::string redactQueryValue(std::string_view url, std::string_view name);

} // namespace zelvane::platform
