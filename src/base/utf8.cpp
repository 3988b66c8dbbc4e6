/*
 * Converts between UTF-8 bytes, code points and UTF-16 units. decodeUtf8 is the one UTF-8 decoder,
 * and utf16Units, isWellFormedUtf8 and wellFormedUtf8 all call it; appendUtf8 is the one encoder,
 * used by utf8FromUtf16 and wellFormedUtf8. A rejected sequence advances by a single byte and
 * yields U+FFFD, so each decoding loop always makes progress. cutUtf8 works on bytes alone.
 */
#include "base/utf8.h"
#include "base/utf8_cut.h"

namespace zelvane::base {

std::uint32_t decodeUtf8(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t len = 0;
    std::uint32_t cp = 0;
    // Leads C0 and C1 can only start overlong two-byte forms, and F5 to FF or a stray continuation
    // byte (80 to BF) leave len at 0, so all of them are rejected.
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        cp = lead & 0x07;
    }
    // A sequence cut off by the end of the text is rejected here, before any byte past the end is
    // read.
    bool valid = len > 0 && i + len <= text.size();
    for (std::size_t k = 1; valid && k < len; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        valid = (next & 0xC0) == 0x80;
        // Bits are folded in even from a byte that failed; the result is discarded because valid
        // is false.
        cp = (cp << 6) | (next & 0x3F);
    }
    // Catches what the lead check cannot: E0 80 80 gives 0 (overlong), F4 90 80 80 gives 0x110000
    // (past U+10FFFF), ED A0 80 gives 0xD800 (a surrogate).
    if (valid && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                  (cp >= 0xD800 && cp <= 0xDFFF)))
        valid = false;
    if (!valid) {
        // Skipping just the lead lets the bytes after it be decoded on their own, so one bad byte
        // costs one U+FFFD.
        ++i;
        return kReplacementCharacter;
    }
    i += len;
    return cp;
}

// Surrogates and values past U+10FFFF become U+FFFD first, so the branches below only ever see
// encodable values.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = kReplacementCharacter;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::vector<std::uint16_t> utf16Units(std::string_view text) {
    std::vector<std::uint16_t> units;
    units.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::uint32_t cp = decodeUtf8(text, i);
        // Splits into a pair: U+1F600 minus 0x10000 is 0xF600, giving 0xD800 + 0x3D = D83D and
        // 0xDC00 + 0x200 = DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            units.push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<std::uint16_t>(cp));
        }
    }
    return units;
}

namespace {

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

std::string utf8FromUtf16(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (isHighSurrogate(unit) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
            // The inverse of the split in utf16Units: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = U+1F600.
            appendUtf8(out, 0x10000 + ((std::uint32_t(unit) - 0xD800) << 10) + (std::uint32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else {
            appendUtf8(out, unit); // a lone surrogate comes out as U+FFFD
        }
    }
    return out;
}

bool isWellFormedUtf16(std::u16string_view units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        // A proper pair is consumed as two units; any other surrogate is unpaired and fails the
        // check.
        if (isHighSurrogate(units[i]) && i + 1 < units.size() && isLowSurrogate(units[i + 1]))
            ++i;
        else if (isHighSurrogate(units[i]) || isLowSurrogate(units[i]))
            return false;
    }
    return true;
}

bool isWellFormedUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t at = i;
        // A malformed sequence decodes one byte at a time as U+FFFD; U+FFFD itself takes three.
        if (decodeUtf8(text, i) == kReplacementCharacter && i - at == 1)
            return false;
    }
    return true;
}

std::string wellFormedUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        appendUtf8(out, decodeUtf8(text, i));
    return out;
}

std::string cutUtf8(std::string text, std::size_t limit) {
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    // Steps back over continuation bytes to the lead of the character that text[end] is part of:
    // "aé" (61 C3 A9) with limit 2 sees A9, backs up to 1 and keeps "a". text[limit] exists
    // because the text is longer than limit.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

} // namespace zelvane::base
