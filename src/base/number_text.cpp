/*
 * Reads whole numbers from text in two forms and writes hexadecimal digits. The strict reader lets
 * std::from_chars read the decimal digits and checks the sign's range itself. The lenient one also
 * takes leading spaces and hexadecimal prefixes, adding up digits by hand and stopping once the
 * magnitude leaves the 32-bit range.
 */
#include "base/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace zelvane::base {

namespace {

constexpr char kHexLower[] = "0123456789abcdef";
constexpr char kHexUpper[] = "0123456789ABCDEF";

} // namespace

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendHex(std::string& out, std::uint32_t value, int digits, bool upperCase) {
    const char* hex = upperCase ? kHexUpper : kHexLower;
    // Shifts run from the top digit down: 4 digits of 0x3A use 12, 8, 4, 0 and give "003a".
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += hex[(value >> shift) & 15];
}

std::optional<long long> parseWholeNumber(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    std::string_view digits = text;
    bool negative = false;
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return std::nullopt;
    unsigned long long value = 0;
    // from_chars reads an unsigned value, so a second sign, as in "+-5", fails here.
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || ptr != digits.data() + digits.size())
        return std::nullopt;
    if (!negative && value > static_cast<unsigned long long>(INT64_MAX))
        return std::nullopt;
    // The negative side reaches one further: "-9223372036854775808" passes, and 0 - value gives
    // its bits.
    if (negative && value > static_cast<unsigned long long>(INT64_MAX) + 1ULL)
        return std::nullopt;
    return negative ? static_cast<long long>(0ULL - value) : static_cast<long long>(value);
}

std::optional<std::int32_t> parseInt32(std::string_view text) {
    // Only spaces are skipped; a leading tab, or anything after the digits, makes it fail.
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    // The magnitude may reach 2^31 (the lowest value); stop as soon as it is beyond, so long texts cannot
    // overflow.
    constexpr unsigned long long kLimit = 2147483648ULL;
    unsigned long long magnitude = 0;
    for (char c : text) {
        const int digit = base == 16 ? hexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        // Testing after every digit keeps magnitude below 2^31 * 16 + 16, so no text can overflow
        // it.
        if (magnitude > kLimit)
            return std::nullopt;
    }
    // 2^31 is valid only as the lowest value: "-2147483648" and "-$80000000" pass, "2147483648"
    // fails.
    if (!negative && magnitude == kLimit)
        return std::nullopt;
    return negative ? static_cast<std::int32_t>(-static_cast<long long>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
}

} // namespace zelvane::base
