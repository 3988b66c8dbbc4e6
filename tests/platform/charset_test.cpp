#include "platform/charset.h"

#include <gtest/gtest.h>

namespace zelvane::platform {
namespace {

struct CharsetCase {
    const char* name;
    const char* charset;
    std::string bytes;
    std::optional<std::string> utf8;
};

// The charsets a Chinese service answers in, and the Western ones, the same on both systems.
TEST(Charset, DeclaredCharsetsConvertToUtf8AndUnknownOrInvalidOnesGiveNothing) {
    const CharsetCase cases[] = {
        {"gbk", "gbk", "\xd6\xd0\xce\xc4", "\xe4\xb8\xad\xe6\x96\x87"},
        {"gb2312", "gb2312", "\xd6\xd0\xce\xc4 ok", "\xe4\xb8\xad\xe6\x96\x87 ok"},
        {"gb18030", "gb18030", "\xd6\xd0", "\xe4\xb8\xad"},
        {"big5", "big5", "\xa4\xa4", "\xe4\xb8\xad"},
        {"latin1", "iso-8859-1", "caf\xe9", "caf\xc3\xa9"},
        {"windows-1252 euro", "windows-1252", "\x80 5", "\xe2\x82\xac 5"},
        {"gbk cut in half", "gbk", "\xd6\xd0\xce", std::nullopt},
        {"unknown charset", "x-no-such-charset", "abc", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(charsetToUtf8(c.bytes, c.charset), c.utf8);
    }
}

// Whatever the system's code page is here, the converter knows it (a data file is offered in it).
TEST(Charset, TheSystemsCodePageIsOneTheConverterKnows) {
    const std::string charset = systemCharset();
    ASSERT_FALSE(charset.empty());
    EXPECT_EQ(charsetToUtf8("profile_id,1\r\n", charset), "profile_id,1\r\n") << charset;
}

} // namespace
} // namespace zelvane::platform
