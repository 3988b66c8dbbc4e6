#include "base/json_escape.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

namespace zelvane::base {
namespace {

struct EscapeCase {
    std::string text;
    std::string json; // without the quotes
};

class JsonEscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(JsonEscapeTest, WritesTheScriptEscapes) {
    EXPECT_EQ(jsonString(GetParam().text), "\"" + GetParam().json + "\"");
    // Starting from a non-empty buffer shows that the append form keeps what was there and adds
    // exactly the quoted text after it.
    std::string out = "prefix";
    appendJsonString(out, GetParam().text);
    EXPECT_EQ(out, "prefix\"" + GetParam().json + "\"");
}

INSTANTIATE_TEST_SUITE_P(Table, JsonEscapeTest,
                         ::testing::ValuesIn(std::vector<EscapeCase>{
                             {"", ""},
                             {"plain text 0-9 ~", "plain text 0-9 ~"},
                             {"\"", "\\\""},
                             {"\\", "\\\\"},
                             {"/", "\\/"},
                             {"\b", "\\b"},
                             {"\t", "\\t"},
                             {"\n", "\\n"},
                             {"\f", "\\f"},
                             {"\r", "\\r"},
                             {std::string("\0", 1), "\\u0000"},
                             {"\x01\x1f\x0b", "\\u0001\\u001f\\u000b"},
                             {"\x7f", "\x7f"},
                             {"'<>&", "'<>&"},
                             {"\xc2\x80", "\\u0080"}, // U+0080, the first unit written as an escape
                             {"é", "\\u00e9"},
                             {"中文", "\\u4e2d\\u6587"},
                             {"\xef\xbf\xbf", "\\uffff"},
                             {"😀", "\\ud83d\\ude00"}, // outside the BMP: one escape per surrogate
                             {"\xf4\x8f\xbf\xbf", "\\udbff\\udfff"},
                             {"\xff", "\\ufffd"}, // bytes that are not UTF-8
                             {"a\xc3", "a\\ufffd"},
                             {"\xed\xa0\x80", "\\ufffd\\ufffd\\ufffd"},
                             {"\xe0\x80\xaf", "\\ufffd\\ufffd\\ufffd"},
                             {"\xc0\xaf", "\\ufffd\\ufffd"},
                         }),
                         [](const auto& info) { return zelvane::test::caseName(info.index, info.param.json); });

} // namespace
} // namespace zelvane::base
