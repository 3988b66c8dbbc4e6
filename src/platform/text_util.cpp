/*
 * Locale-free text helpers: ASCII case mapping and trimming, decimal and hexadecimal parsing,
 * percent and Base64 encoding, splitting and query redaction. The hexadecimal tables feed
 * appendHex, which percentEncode uses for its "%XX" escapes. The Base64 decoder reads a 256-entry
 * reverse table built at compile time from the same alphabet the encoder writes. Bytes at or above
 * 0x80 are never changed by the case and trim helpers, and percentEncode escapes them byte by
 * byte.
 */
#include "platform/text_util.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace zelvane::platform {

namespace {

constexpr char kHexLower[] = "0123456789abcdef";
constexpr char kHexUpper[] = "0123456789ABCDEF";

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps each byte to its index in the alphabet and every other byte to -1, so decoding needs one
// lookup per character.
constexpr std::array<int, 256> makeBase64Table() {
    std::array<int, 256> table{};
    for (auto& v : table)
        v = -1;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kBase64Alphabet[i])] = i;
    return table;
}

constexpr std::array<int, 256> kBase64Table = makeBase64Table();

// Whitespace that may break up encoded text, such as wrapped lines; the decoder ignores it
// wherever it appears.
bool isSkippedInBase64(char c) {
    return c == '\r' || c == '\n' || c == ' ' || c == '\t';
}

} // namespace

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

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return toLowerAscii(x) == toLowerAscii(y); });
}

std::string trimBlanks(std::string_view text) {
    size_t b = 0, e = text.size();
    // The cast keeps UTF-8 bytes (0x80 and above) from counting as blanks, which they would as
    // negative signed chars; a text of blanks only yields an empty string.
    while (b < e && static_cast<unsigned char>(text[b]) <= 0x20)
        ++b;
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
    // Shifts from the highest wanted digit down, e.g. value 0x2F with 2 digits uses shifts 4 and 0
    // and gives "2f"; digits of 0 or less append nothing.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += hex[(value >> shift) & 15];
}

std::vector<std::string> splitKeepEmpty(std::string_view text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t pos = text.find(sep, start);
        if (pos == std::string_view::npos) {
            // There is always at least one part: an empty text or one without sep gives itself,
            // and "a;" gives "a" and "".
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

std::optional<long long> parseWholeNumber(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    std::string_view digits = text;
    bool negative = false;
    // from_chars takes no sign, so the sign is handled here; a lone sign is rejected by the empty
    // check below.
    if (digits.front() == '+' || digits.front() == '-') {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return std::nullopt;
    unsigned long long value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Fails on no digits, on a value beyond unsigned 64 bits, and on any trailing character.
    if (ec != std::errc() || ptr != digits.data() + digits.size())
        return std::nullopt;
    if (!negative && value > static_cast<unsigned long long>(INT64_MAX))
        return std::nullopt;
    // The negative side allows one more: "-9223372036854775808" has magnitude 2^63, and the
    // unsigned negation below turns it into INT64_MIN without signed overflow.
    if (negative && value > static_cast<unsigned long long>(INT64_MAX) + 1ULL)
        return std::nullopt;
    return negative ? static_cast<long long>(0ULL - value) : static_cast<long long>(value);
}

std::optional<std::int32_t> parseInt32(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // The base prefix comes after the sign, so "-$1F" is -31 while "$-1F" fails.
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
        // The magnitude is at most 2^31 before this step, so magnitude * 16 + 15 stays far inside
        // 64 bits.
        magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (magnitude > kLimit)
            return std::nullopt;
    }
    // 2^31 is allowed only negated: "-2147483648" gives INT32_MIN, "2147483648" fails.
    if (!negative && magnitude == kLimit)
        return std::nullopt;
    return negative ? static_cast<std::int32_t>(-static_cast<long long>(magnitude))
                    : static_cast<std::int32_t>(magnitude);
}

std::string percentEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Unsigned so each byte gets its own escape, e.g. a space becomes "%20" and byte 0xE4 "%E4".
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            appendHex(out, c, 2, true);
        }
    }
    return out;
}

std::string TextBetween(std::string_view text, std::string_view first, std::string_view second) {
    if (text.empty())
        return {};
    // An empty first matches at the start, so the result then runs up to the first occurrence of
    // second.
    size_t a = text.find(first);
    if (a == std::string_view::npos)
        return {};
    a += first.size();
    size_t b = text.find(second, a);
    if (b == std::string_view::npos)
        return {};
    return std::string(text.substr(a, b - a));
}

std::string redactQueryValue(std::string_view url, std::string_view name) {
    std::string out(url);
    std::string key = std::string(name) + "=";
    size_t pos = 0;
    while ((pos = out.find(key, pos)) != std::string::npos) {
        // The name must start a parameter, after "?" or "&", so "mytoken=1" is left alone; a match
        // at position 0 never counts.
        bool atParam = pos > 0 && (out[pos - 1] == '?' || out[pos - 1] == '&');
        size_t valueStart = pos + key.size();
        if (!atParam) {
            pos = valueStart;
            continue;
        }
        // The value ends at the next parameter, at the fragment, or at the end of the url.
        size_t valueEnd = out.find_first_of("&#", valueStart);
        if (valueEnd == std::string::npos)
            valueEnd = out.size();
        out.replace(valueStart, valueEnd - valueStart, "***");
        // Resumes after the "***" so it is never rescanned, e.g. "a?token=abc&token=d" gives
        // "a?token=***&token=***".
        pos = valueStart + 3;
    }
    return out;
}

std::string base64Encode(const std::uint8_t* data, std::size_t size) {
    std::string out;
    // Four symbols per started group of three bytes, e.g. 4 bytes reserve 8.
    out.reserve((size + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        // Three bytes form 24 bits, cut into four 6-bit indices from the top.
        const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += kBase64Alphabet[v & 63];
    }
    const size_t rest = size - i;
    // One leftover byte gives two symbols and "==", two give three symbols and "="; zero bits
    // below the data fill the last symbol.
    if (rest == 1) {
        const std::uint32_t v = data[i] << 16;
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
        out += kBase64Alphabet[(v >> 18) & 63];
        out += kBase64Alphabet[(v >> 12) & 63];
        out += kBase64Alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t acc = 0;
    int count = 0;   // symbols in the current quantum
    int padding = 0; // "=" seen so far; only more "=" and skipped characters may follow
    for (char c : text) {
        if (isSkippedInBase64(c))
            continue;
        if (c == '=') {
            // Padding completes a quantum of two or three symbols, with two or one "=" respectively.
            if (count + padding < 2 || count + padding >= 4)
                return std::nullopt;
            ++padding;
            continue;
        }
        // Any symbol after padding fails, so "=" may only end the text, whitespace aside.
        if (padding > 0)
            return std::nullopt;
        const int v = kBase64Table[static_cast<unsigned char>(c)];
        if (v < 0)
            return std::nullopt;
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            // Four symbols hold 24 bits: three whole bytes, most significant first.
            out.push_back(static_cast<std::uint8_t>(acc >> 16));
            out.push_back(static_cast<std::uint8_t>(acc >> 8));
            out.push_back(static_cast<std::uint8_t>(acc));
            acc = 0;
            count = 0;
        }
    }
    // An empty text, or one of whitespace only, decodes to no bytes.
    if (count == 0 && padding == 0)
        return out;
    // A final partial quantum must be completed by padding: three symbols without "=" fail.
    if (count + padding != 4)
        return std::nullopt;
    // Two symbols hold 12 bits, one byte plus 4 spare: values 19 and 16 give acc 1232, and 1232 >>
    // 4 is 77. Three symbols hold 18 bits, two bytes plus 2 spare.
    if (count == 2) {
        out.push_back(static_cast<std::uint8_t>(acc >> 4));
    } else if (count == 3) {
        out.push_back(static_cast<std::uint8_t>(acc >> 10));
        out.push_back(static_cast<std::uint8_t>(acc >> 2));
    } else {
        return std::nullopt;
    }
    return out;
}

} // namespace zelvane::platform
