/*
 * Tests the UTF-8 decoder and encoder, the conversions between UTF-8 and UTF-16, and the checks
 * and repairs for ill-formed text. decodeUtf8 reads one code point and moves an index past it, and
 * the local helper calls it until the string ends. Throughout, a malformed UTF-8 sequence gives
 * one U+FFFD per byte it spans rather than one for the whole sequence. A lone or misordered UTF-16
 * surrogate half gives one U+FFFD each.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

using namespace zelvane::base;

namespace {

// The loop ends only because decodeUtf8 moves i forward on every call, by at least one byte even
// when that byte is malformed.
std::vector<std::uint32_t> decodeAll(std::string_view text) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < text.size();)
        out.push_back(decodeUtf8(text, i));
    return out;
}

} // namespace

TEST(Utf8, DecodesValidSequencesAndReplacesEachMalformedByte) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::uint32_t> expected;
    };
    const std::vector<Case> cases = {
        {"ascii", "a~", {'a', '~'}},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xE4\xB8\xAD", {0x4E2D}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"stray continuation",
         "\x80"
         "a",
         {0xFFFD, 'a'}},
        {"overlong slash", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"overlong three bytes", "\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"cut sequence", "\xE4\xB8", {0xFFFD, 0xFFFD}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeAll(c.text), c.expected);
    }
}

TEST(Utf8, EncodesAndSplitsIntoUtf16Units) {
    // Each code point is encoded and then decoded, and the index must land exactly at the end, so
    // the encoder writes no extra bytes.
    for (std::uint32_t cp : {0x41u, 0xE9u, 0x4E2Du, 0xE007u, 0x1F600u, 0x10FFFFu}) {
        SCOPED_TRACE(cp);
        std::string text;
        appendUtf8(text, cp);
        std::size_t i = 0;
        EXPECT_EQ(decodeUtf8(text, i), cp);
        EXPECT_EQ(i, text.size());
    }
    std::string replaced;
    // A surrogate code point has no UTF-8 form, so the encoder writes the three bytes of U+FFFD in
    // its place.
    appendUtf8(replaced, 0xD800);
    EXPECT_EQ(replaced, "\xEF\xBF\xBD");

    // U+1F600 needs two units. 0x1F600 - 0x10000 = 0xF600, whose top ten bits, 0x3D, give 0xD800 +
    // 0x3D = 0xD83D, and whose low ten bits, 0x200, give 0xDC00 + 0x200 = 0xDE00.
    EXPECT_EQ(utf16Units("a\xF0\x9F\x98\x80\xE4\xB8\xAD"), (std::vector<std::uint16_t>{'a', 0xD83D, 0xDE00, 0x4E2D}));
}

TEST(Utf8, Utf16UnitsComeBackAsTheSameTextAndLoneSurrogatesAsReplacement) {
    // The NUL is built with an explicit length so that it stays inside the text and must survive
    // the round trip through UTF-16.
    const std::string text = std::string("a\0b", 3) + "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80";
    const std::vector<std::uint16_t> units = utf16Units(text);
    const std::u16string wide(units.begin(), units.end());
    EXPECT_EQ(utf8FromUtf16(wide), text);
    EXPECT_TRUE(isWellFormedUtf16(wide));
    EXPECT_EQ(utf8FromUtf16(u""), "");

    struct Case {
        std::u16string units;
        std::string utf8;
    };
    const std::vector<Case> lone = {
        {std::u16string{0xD83D}, "\xEF\xBF\xBD"},               // a high half at the end
        {std::u16string{0xDE00, u'a'}, "\xEF\xBF\xBD" "a"},      // a low half alone
        {std::u16string{0xD83D, u'a'}, "\xEF\xBF\xBD" "a"},      // a high half before a plain unit
        {std::u16string{0xDE00, 0xD83D}, "\xEF\xBF\xBD\xEF\xBF\xBD"}, // the halves in the wrong order
    };
    for (const auto& c : lone) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(utf8FromUtf16(c.units), c.utf8);
        EXPECT_FALSE(isWellFormedUtf16(c.units));
    }
}

TEST(Utf8, WellFormedTextKeepsValidTextAndReplacesEachIllFormedByte) {
    const std::string valid = std::string("a\0b", 3) + "caf\xC3\xA9 \xE4\xB8\xAD \xF0\x9F\x98\x80 \xEF\xBF\xBD";
    EXPECT_EQ(wellFormedUtf8(valid), valid);
    EXPECT_EQ(wellFormedUtf8(""), "");
    EXPECT_TRUE(isWellFormedUtf8(valid));
    EXPECT_TRUE(isWellFormedUtf8(""));
    struct Case {
        std::string text, expected;
    };
    const std::vector<Case> cases = {
        {"caf\xE9", "caf\xEF\xBF\xBD"},
        {"\xFF\xFE", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xC0\xAF!", "\xEF\xBF\xBD\xEF\xBF\xBD!"},               // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // surrogate
        {"ab\xE4\xB8", "ab\xEF\xBF\xBD\xEF\xBF\xBD"},             // cut at the end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wellFormedUtf8(c.text), c.expected);
        EXPECT_FALSE(isWellFormedUtf8(c.text));
        // Wrapping the bad bytes in valid text checks that the whole string is examined, not only
        // its start or end.
        EXPECT_FALSE(isWellFormedUtf8(valid + c.text + valid));
    }
}
