/*
 * Table tests for the small text helpers: ASCII case handling, trimming, hex, splitting, two
 * number parsers with different grammars, percent-encoding, text between markers, Base64 and
 * hiding a URL query value. Most tests loop over a case table under SCOPED_TRACE, so a failure
 * names its input. The cases sit on the edges of each rule: the characters next to each accepted
 * range, the largest and smallest values that still fit, and every Base64 remainder length.
 */
#include "base/ascii_text.h"
#include "base/base64.h"
#include "base/number_text.h"
#include "base/url_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zelvane::base {
namespace {

// Copies the characters as bytes so that Base64 results, which are byte vectors, compare with
// string literals; a char above 0x7f becomes its unsigned byte value.
std::vector<std::uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(AsciiCase, ChangesOnlyAsciiLetters) {
    struct Case {
        std::string in, lower, upper;
    };
    // '@' and '[' sit just before and after 'A'..'Z', and '`' and '{' just before and after
    // 'a'..'z', so a range test off by one would change one of them.
    const Case cases[] = {
        {"", "", ""},
        {"Content-Type: A/z", "content-type: a/z", "CONTENT-TYPE: A/Z"},
        {"@[`{", "@[`{", "@[`{"}, // the neighbours of A-Z and a-z
        {"\xC3\x84\xC3\xA4 \xC4\xB0", "\xC3\x84\xC3\xA4 \xC4\xB0", "\xC3\x84\xC3\xA4 \xC4\xB0"}, // UTF-8 untouched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(lowerAscii(c.in), c.lower);
        EXPECT_EQ(upperAscii(c.in), c.upper);
    }
}

TEST(AsciiCase, EqualsIgnoringCase) {
    EXPECT_TRUE(equalsIgnoringAsciiCase("", ""));
    EXPECT_TRUE(equalsIgnoringAsciiCase("Sec-WebSocket-Accept", "sec-websocket-ACCEPT"));
    EXPECT_TRUE(equalsIgnoringAsciiCase("Tag Name", "tag name"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("id", "ids"));
    EXPECT_FALSE(equalsIgnoringAsciiCase("[", "{")); // '[' + 32 == '{'
    // Sequences that differ only in bytes at or above 0x80 stay unequal, because only ASCII
    // letters are folded.
    EXPECT_FALSE(equalsIgnoringAsciiCase("\xC3\xA4", "\xC3\x84"));
}

TEST(TrimBlanks, StripsBlanksAndControlCharactersAtBothEnds) {
    struct Case {
        std::string in, out;
    };
    // NUL and the other control bytes below 0x20 count as blanks and are stripped from both ends,
    // while DEL, the two-byte no-break space and other non-ASCII text are kept.
    const Case cases[] = {
        {"", ""},
        {"   ", ""},
        {" a b ", "a b"},
        {"\t\r\n a\tb \r\n", "a\tb"},
        {std::string("\0\x01x\x1f\0", 5), "x"},
        {"\x7f"
         "a\x7f",
         "\x7f"
         "a\x7f"},                                  // DEL is no blank
        {"\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0"}, // nor a no-break space
        {" 中文 ", "中文"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(trimBlanks(c.in), c.out);
    }
}

TEST(TrimSpacesAndTabs, StripsOnlySpacesAndTabs) {
    EXPECT_EQ(trimSpacesAndTabs(""), "");
    EXPECT_EQ(trimSpacesAndTabs(" \t "), "");
    EXPECT_EQ(trimSpacesAndTabs("\t a b \t"), "a b");
    // CR and LF are not stripped here, unlike in trimBlanks, so this text comes back unchanged.
    EXPECT_EQ(trimSpacesAndTabs("\r\nx\r\n"), "\r\nx\r\n");
}

TEST(Hex, DigitValuesAndEncoding) {
    for (char c = '0'; c <= '9'; ++c)
        EXPECT_EQ(hexDigitValue(c), c - '0');
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(hexDigitValue(static_cast<char>('a' + i)), 10 + i);
        EXPECT_EQ(hexDigitValue(static_cast<char>('A' + i)), 10 + i);
    }
    // The characters on either side of each digit and letter range, plus NUL and a high byte, all
    // give -1.
    for (char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0', '\xff'})
        EXPECT_EQ(hexDigitValue(c), -1) << static_cast<int>(c);

    std::string out = "x";
    // Traced output: "x", then "d83d", "0A" (the true flag gives upper case), "0007" (zero-padded
    // to four digits) and "2345" (0x12345 cut to its four lowest digits).
    appendHex(out, 0xd83d, 4);
    appendHex(out, 0x0A, 2, true);
    appendHex(out, 0x7, 4);
    appendHex(out, 0x12345, 4); // only the lowest digits
    EXPECT_EQ(out, "xd83d0A00072345");
}

TEST(SplitKeepEmpty, KeepsEveryPart) {
    using V = std::vector<std::string>;
    // An empty input gives one empty part rather than none, a separator at either end gives an
    // empty part there, and blanks around parts are kept.
    EXPECT_EQ(splitKeepEmpty("", ';'), V{""});
    EXPECT_EQ(splitKeepEmpty("a", ';'), V{"a"});
    EXPECT_EQ(splitKeepEmpty("a;;b", ';'), (V{"a", "", "b"}));
    EXPECT_EQ(splitKeepEmpty(";a;", ';'), (V{"", "a", ""}));
    EXPECT_EQ(splitKeepEmpty(" a ; b ", ';'), (V{" a ", " b "}));
}

TEST(ParseWholeNumber, OnlyASignedRunOfDigits) {
    struct Case {
        const char* text;
        std::optional<long long> value;
    };
    // Only an optional sign followed by decimal digits is read, with no blanks, prefixes, fraction
    // or exponent; leading zeros are fine, and values outside the 64-bit signed range give nullopt
    // instead of wrapping.
    const Case cases[] = {
        {"0", 0},
        {"4000", 4000},
        {"-12", -12},
        {"+7", 7},
        {"007", 7},
        {"9223372036854775807", 9223372036854775807LL},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"5a", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"0x10", std::nullopt},
        {"--5", std::nullopt},
        {"+-5", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseWholeNumber(c.text), c.value);
    }
}

TEST(ParseInt32, ReadsAsTheIntegerConversionDoes) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // Unlike parseWholeNumber, leading spaces are accepted, along with a 0x, 0X or $ prefix for
    // hex after an optional sign. A tab, a trailing blank or a blank after the sign is refused.
    // The int32_t range is checked with the sign applied, so -0x80000000 fits but 0x80000000 and
    // $FFFFFFFF do not.
    const Case cases[] = {
        {"0", 0},
        {"4000", 4000},
        {" 5000", 5000},
        {"   -12", -12},
        {"+7", 7},
        {"007", 7},
        {"0x10", 16},
        {"0XfF", 255},
        {"$1a", 26},
        {"-$10", -16},
        {" -0x7FFFFFFF", -2147483647},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"-0x80000000", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"0x80000000", std::nullopt},
        {"$FFFFFFFF", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"5 ", std::nullopt},
        {"\t5", std::nullopt},
        {"- 5", std::nullopt},
        {"5a", std::nullopt},
        {"0x1g", std::nullopt},
        {"1.0", std::nullopt},
        {"1e3", std::nullopt},
        {"--5", std::nullopt},
        {"x10", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseInt32(c.text), c.value);
    }
}

TEST(PercentEncode, UnreservedCharactersPassUnchanged) {
    EXPECT_EQ(percentEncode("AZaz09-._~"), "AZaz09-._~");
    // Every byte outside letters, digits and -._~ becomes %XX in upper-case hex, including '%'
    // itself and '/', so a path separator cannot pass through.
    EXPECT_EQ(percentEncode("a b/c?d=e&f#g%h+"), "a%20b%2Fc%3Fd%3De%26f%23g%25h%2B");
    // Non-ASCII text is encoded byte by byte, so three UTF-8 bytes give three escapes.
    EXPECT_EQ(percentEncode("中"), "%E4%B8%AD");
    EXPECT_EQ(percentEncode(std::string("\0\x7f", 2)), "%00%7F");
    EXPECT_EQ(percentEncode("../x"), "..%2Fx");
    EXPECT_EQ(percentEncode(""), "");
}

TEST(TextBetween, PartAfterFirstBeforeNextSecond) {
    EXPECT_EQ(TextBetween("Chrome/104.0.5112.81", "Chrome/", "."), "104");
    // The start marker is taken at its first place, here inside the longer word, and the result
    // runs to the next end marker after it.
    EXPECT_EQ(TextBetween("HeadlessChrome/120.0.1 Chrome/99.1", "Chrome/", "."), "120");
    // Without an end marker after the start, the result is empty, as it is when the start is
    // missing or nothing lies between the two.
    EXPECT_EQ(TextBetween("Chrome/104", "Chrome/", "."), "");
    EXPECT_EQ(TextBetween("Firefox/104.0", "Chrome/", "."), "");
    EXPECT_EQ(TextBetween("", "Chrome/", "."), "");
    EXPECT_EQ(TextBetween("a[]b", "[", "]"), "");
    EXPECT_EQ(TextBetween("x=1;y=2;", "y=", ";"), "2");
}

TEST(Base64, DecodesPaddedQuantaAndSkipsLineBreaks) {
    const struct {
        const char* text;
        const char* bytes;
    } cases[] = {
        {"", ""},           {"TQ==", "M"},        {"TWE=", "Ma"},
        {"TWFu", "Man"},    {"TWFuTQ==", "ManM"}, {"TW\r\nFu\n", "Man"},
        {"TWE=\r\n", "Ma"}, {"+/8=", "\xfb\xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto decoded = base64Decode(c.text);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, bytesOf(c.bytes));
    }
}

TEST(Base64, RejectsBadPaddingAndForeignCharacters) {
    // Refused: a length that is not a whole number of four-character groups, too much padding or
    // padding in the wrong place, data after padding, and characters outside the standard alphabet
    // such as '-', '_' and '*'.
    for (const char* text :
         {"TQ=", "TQ", "T", "T===", "TQ===", "=TQ=", "TW=u", "TQ==TQ==", "TWF*", "TWF-", "TW_u", "TWFu\x01", "TQ==x"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(base64Decode(text).has_value());
    }
}

TEST(Base64, RoundTripsEveryRemainderLength) {
    std::mt19937 random(7);
    // Lengths 0 to 39 hit each remainder modulo three many times, so every padding form is encoded
    // and read back; the fixed seed gives the same bytes on each run.
    for (size_t length = 0; length < 40; ++length) {
        SCOPED_TRACE(length);
        std::vector<std::uint8_t> bytes(length);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        const std::string text = base64Encode(bytes);
        // The encoder pads its output to whole four-character groups.
        EXPECT_EQ(text.size() % 4, 0u);
        const auto back = base64Decode(text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, bytes);
    }
}

TEST(RedactQueryValue, HidesTheNamedParameterOnly) {
    struct Case {
        const char* url;
        const char* out;
    };
    // Only a parameter whose name matches exactly has its value replaced. A name that merely ends
    // in it, a match in the path before '?' and the fragment after '#' are kept. Each repeated
    // occurrence is hidden, and an empty value still becomes ***.
    const Case cases[] = {
        {"https://api.test/list?token=s3cret", "https://api.test/list?token=***"},
        {"https://api.test/list?page=1&token=s3cret&size=5", "https://api.test/list?page=1&token=***&size=5"},
        {"https://api.test/list?token=a#frag", "https://api.test/list?token=***#frag"},
        {"https://api.test/list?token=a&token=b", "https://api.test/list?token=***&token=***"},
        {"https://api.test/list?mytoken=keep&token=", "https://api.test/list?mytoken=keep&token=***"},
        {"https://api.test/token=path?x=1", "https://api.test/token=path?x=1"},
        {"https://api.test/list", "https://api.test/list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(redactQueryValue(c.url, "token"), c.out);
    }
}

} // namespace
} // namespace zelvane::base
