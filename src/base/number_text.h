#pragma once
// Whole numbers and hexadecimal digits in text: the two number readings the program uses, and hex
// digits for escapes and dumps. Pure functions, any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvane::base {

// The value of a hexadecimal digit of either case; -1 for any other character.
int hexDigitValue(char c);

// Appends the lowest `digits` hexadecimal digits of value, most significant first.
void appendHex(std::string& out, std::uint32_t value, int digits, bool upperCase = false);

// A whole decimal number with an optional sign and nothing else (no blanks). Nothing when the text is
// not one or does not fit in 64 bits. For texts whose form is the program's own (written back as read).
std::optional<long long> parseWholeNumber(std::string_view text);

// A whole number as the platform's integer conversion reads numbers in script content and settings:
// leading blanks, an optional sign, then decimal digits or hexadecimal digits after "0x", "0X" or "$";
// nothing may follow. Nothing when the text is not one or its value lies outside the 32-bit range.
std::optional<std::int32_t> parseInt32(std::string_view text);

} // namespace zelvane::base
