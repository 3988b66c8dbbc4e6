#pragma once
// UTF-8 decoding and encoding shared by the JSON writer, the key bodies, typing and the Windows wide text. Malformed input
// (a stray byte, an overlong form, a surrogate, a value past U+10FFFF, a cut sequence) decodes one byte
// at a time as U+FFFD. Pure functions, any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvane::base {

inline constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point that starts at text[i] and advances i past it (by one byte when malformed).
std::uint32_t decodeUtf8(std::string_view text, std::size_t& i);

// Appends the UTF-8 form of a code point (U+FFFD for a surrogate or a value past U+10FFFF).
void appendUtf8(std::string& out, std::uint32_t codePoint);

// The text with every ill-formed sequence replaced by U+FFFD (one for each byte decodeUtf8 rejects);
// well-formed text comes back unchanged.
std::string wellFormedUtf8(std::string_view text);

// Whether text is well-formed UTF-8 throughout (what wellFormedUtf8 would give back unchanged), without
// making a copy of it.
bool isWellFormedUtf8(std::string_view text);

// The text as UTF-16 code units (a character outside the Basic Multilingual Plane gives two).
std::vector<std::uint16_t> utf16Units(std::string_view text);

// UTF-16 code units as UTF-8 text; a lone surrogate gives U+FFFD. With utf16Units, the one converter
// between the two forms (Windows' wide text at the system boundary goes through these as well).
std::string utf8FromUtf16(std::u16string_view units);

// Whether every surrogate in units is one half of a pair (what utf8FromUtf16 converts without loss).
bool isWellFormedUtf16(std::u16string_view units);

} // namespace zelvane::base
