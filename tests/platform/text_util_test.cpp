/*
 * Table-driven checks of the text helpers: trimming, splitting that keeps empty parts, strict
 * whole-number parsing, percent-encoding, taking text between two markers, and hiding a named
 * query value in a URL. Each loop wraps its check in SCOPED_TRACE so a failure names its input.
 */
#include "platform/text_util.h"

#include <gtest/gtest.h>

namespace zelvane::platform {
namespace {

TEST(TrimBlanks, StripsBlanksAndControlCharactersAtBothEnds) {
    struct Case {
        std::string in, out;
    };
    // The string is built with an explicit length of 5 because the input holds NUL bytes, which a
    // plain literal would cut at. Control bytes at either end are trimmed away.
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

TEST(SplitKeepEmpty, KeepsEveryPart) {
    using V = std::vector<std::string>;
    // An empty input gives one empty part, not none.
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
    // The full 64-bit range is accepted, and one past either end gives nullopt. A sign with no
    // digits, surrounding blanks, fractions, exponents, hex and doubled signs also give nullopt. A
    // leading + and leading zeros are allowed.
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

TEST(PercentEncode, UnreservedCharactersPassUnchanged) {
    EXPECT_EQ(percentEncode("AZaz09-._~"), "AZaz09-._~");
    // Reserved characters, including % and +, are encoded, so a space becomes %20.
    EXPECT_EQ(percentEncode("a b/c?d=e&f#g%h+"), "a%20b%2Fc%3Fd%3De%26f%23g%25h%2B");
    // Each UTF-8 byte is encoded on its own, with upper-case hex.
    EXPECT_EQ(percentEncode("中"), "%E4%B8%AD");
    EXPECT_EQ(percentEncode(std::string("\0\x7f", 2)), "%00%7F");
    EXPECT_EQ(percentEncode("../x"), "..%2Fx");
    EXPECT_EQ(percentEncode(""), "");
}

TEST(TextBetween, PartAfterFirstBeforeNextSecond) {
    EXPECT_EQ(TextBetween("Chrome/104.0.5112.81", "Chrome/", "."), "104");
    // The first occurrence of the start marker wins, even when it is part of a longer word.
    EXPECT_EQ(TextBetween("HeadlessChrome/120.0.1 Chrome/99.1", "Chrome/", "."), "120");
    // With no end marker after the start, and when the markers touch, the result is empty.
    EXPECT_EQ(TextBetween("Chrome/104", "Chrome/", "."), "");
    EXPECT_EQ(TextBetween("Firefox/104.0", "Chrome/", "."), "");
    EXPECT_EQ(TextBetween("", "Chrome/", "."), "");
    EXPECT_EQ(TextBetween("a[]b", "[", "]"), "");
    EXPECT_EQ(TextBetween("x=1;y=2;", "y=", ";"), "2");
}

TEST(RedactQueryValue, HidesTheNamedParameterOnly) {
    struct Case {
        const char* url;
        const char* out;
    };
    // Only values of a parameter named exactly token after the '?' are hidden, at every
    // occurrence. The fragment is kept, mytoken is left alone, an empty value still becomes ***,
    // and token= in the path is left unchanged.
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
} // namespace zelvane::platform
