// ImportJsonConfig: script text read into the action list.
#include "script/action_catalogue.h"
#include "script/action_list.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

namespace zelvane::script {
namespace {

// Imports into an empty list, so each call's rows are numbered from 1; names are English unless a
// language is given.
std::vector<ActionRow> import(std::string_view text, Language language = Language::English) {
    std::vector<ActionRow> rows;
    ImportJsonConfig(rows, text, language);
    return rows;
}

TEST(ScriptReader, AppendsNumberedRowsNamedInTheLanguage) {
    const std::string text =
        R"([{"content":"https://a.test/","type":0},{"content":"","type":7},{"content":"5","type":12}])";
    std::vector<ActionRow> rows;
    // The return value is the number of rows appended. Codes 0 and 7 get Chinese names, while code
    // 12 is named PAGE_DOWN in Chinese as well.
    EXPECT_EQ(ImportJsonConfig(rows, text, Language::SimplifiedChinese), 3u);
    EXPECT_EQ(rows, (std::vector<ActionRow>{
                        {"1", "打开网址", "https://a.test/"}, {"2", "点击", ""}, {"3", "PAGE_DOWN", "5"}}));
    // Read in English, only the action name of the same element changes.
    EXPECT_EQ(import(text)[1], (ActionRow{"2", "Click", ""}));
}

// The kept row has id 7, yet the four rows the two imports append get ids 2 to 5. Each new id is
// the row's position counting the rows already there, not the next number after the highest id.
TEST(ScriptReader, RepeatedImportDoublesTheRowsAndNumbersOn) {
    const std::string text = R"([{"content":"a","type":3},{"content":"b","type":4}])";
    std::vector<ActionRow> rows{{"7", "END", "kept"}};
    ImportJsonConfig(rows, text, Language::English);
    ImportJsonConfig(rows, text, Language::English);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (ActionRow{"7", "END", "kept"}));
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].id, std::to_string(i + 1));
        // Odd positions hold each import's first element "a", even positions its second, "b".
        EXPECT_EQ(rows[i].content, i % 2 ? "a" : "b");
    }
}

// Leading blanks are skipped, and whatever follows the first complete value is ignored. That
// covers words, stray brackets, bytes that are not UTF-8 after a line end, and a second array.
TEST(ScriptReader, IgnoresTextAfterTheFirstValue) {
    for (const char* text : {R"([{"content":"a","type":1}] and some words)", R"([{"content":"a","type":1}]]]{)",
                             "[{\"content\":\"a\",\"type\":1}]\r\n\xff\xfe", R"(  [{"content":"a","type":1}][1,2])"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(import(text), (std::vector<ActionRow>{{"1", "Set window size", "a"}}));
    }
}

// None of these texts starts with a complete array. Each import adds nothing, returns 0 and leaves
// the existing row alone, and isScriptArray says no as well.
TEST(ScriptReader, AnythingButAnArrayAddsNothing) {
    for (const char* text : {"", "{}", R"({"content":"a","type":1})", "plain words", "5", "\"[]\"", "null",
                             R"([{"content":"a","type":1})", R"([{"content":"a","type":1},)", "words [1]"}) {
        SCOPED_TRACE(text);
        std::vector<ActionRow> rows{{"1", "END", "x"}};
        EXPECT_EQ(ImportJsonConfig(rows, text, Language::English), 0u);
        EXPECT_EQ(rows.size(), 1u);
        EXPECT_FALSE(isScriptArray(text));
    }
    // An array followed by other text still counts, matching the import, which ignores that text.
    EXPECT_TRUE(isScriptArray("[] trailing"));
}

// One "type" member, written as JSON, and the action name it must give.
struct TypeCase {
    const char* json;
    const char* action; // English name, or the code as text outside 0 to 17
};

class TypeCoercionTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(TypeCoercionTest, TypeMemberBecomesActionName) {
    // Content is fixed at "c", so the type alone decides the action column.
    const std::string text = std::string(R"([{"content":"c","type":)") + GetParam().json + "}]";
    const auto rows = import(text);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].action, GetParam().action);
}

// Numbers round to the nearest code: 2.4 gives 2, 2.6 gives 3 and -0.4 gives 0; 1e1 is 10, true is
// 1, and false and null are 0. Strings are read as whole numbers with an optional sign, leading
// blanks or a 0x prefix ("0x8" is 8). Anything else in a string, a string beyond 32 bits, an
// object or an array gives 0. Codes outside 0 to 17 are shown as their number, so 17.6 shows as
// 18. A number past the 64-bit range is clamped to that range's end.
INSTANTIATE_TEST_SUITE_P(Table, TypeCoercionTest,
                         ::testing::ValuesIn(std::vector<TypeCase>{
                             {"3", "Forced waiting"},
                             {"2.4", "Implicit waiting"},
                             {"2.6", "Forced waiting"},
                             {"6.5", "Click"}, // halves round away from zero
                             {"-0.4", "Open web address"},
                             {"1e1", "ExecuteScript"},
                             {"true", "Set window size"},
                             {"false", "Open web address"},
                             {"null", "Open web address"},
                             {R"("3")", "Forced waiting"},
                             {R"("+8")", "Screenshot"},
                             {R"(" 3")", "Forced waiting"},
                             {R"("0x8")", "Screenshot"},
                             {R"("3 ")", "Open web address"},
                             {R"("4294967299")", "Open web address"},
                             {R"("3.0")", "Open web address"},
                             {R"("three")", "Open web address"},
                             {R"("")", "Open web address"},
                             {"{}", "Open web address"},
                             {"[7]", "Open web address"},
                             {"18", "18"},
                             {"-1", "-1"},
                             {R"("99")", "99"},
                             {"17.6", "18"},
                             {"99999999999999999999", "9223372036854775807"},
                             {"-1e30", "-9223372036854775808"},
                             {R"("99999999999999999999")", "Open web address"},
                         }),
                         [](const auto& info) { return zelvane::test::caseName(info.index, info.param.json); });

struct ContentCase {
    const char* json;
    const char* content;
};

class ContentTextTest : public ::testing::TestWithParam<ContentCase> {};

TEST_P(ContentTextTest, ContentMemberBecomesText) {
    // Type 6 is fixed, so only the content varies.
    const std::string text = std::string(R"([{"type":6,"content":)") + GetParam().json + "}]";
    const auto rows = import(text);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].content, GetParam().content);
}

INSTANTIATE_TEST_SUITE_P(Table, ContentTextTest,
                         ::testing::ValuesIn(std::vector<ContentCase>{
                             {R"("plain")", "plain"},
                             {R"("  a\/b \u4e2d  ")", "  a/b 中  "},
                             {R"("")", ""},
                             {"null", ""},
                             {"1000", "1000"},
                             {"-7", "-7"},
                             {"1.5", "1.5"},
                             {"true", "true"},
                             {"false", "false"},
                             {"[]", "[]"},
                             {"{}", "{}"},
                             {R"([ 1 , "a/b" , null ])", R"([1,"a\/b",null])"},
                             {R"({"z":"中","a":{"k":[true]}})", R"({"z":"\u4e2d","a":{"k":[true]}})"},
                             {R"([[["\"\n"]]])", R"([[["\"\n"]]])"},
                         }),
                         [](const auto& info) { return zelvane::test::caseName(info.index, info.param.json); });

// The import stops at the first element that is not an object with both "content" and "type". Rows
// before it stay, and every later element is dropped. Member names are matched case by case, so
// "Content" counts as no content, while an extra member does not stop the import.
TEST(ScriptReader, StopsAtTheFirstIncompleteElement) {
    struct Case {
        const char* text;
        size_t rows;
    };
    const Case cases[] = {
        {R"([{"content":"a","type":1},{"content":"b"},{"content":"c","type":3}])", 1},
        {R"([{"content":"a","type":1},{"type":2},{"content":"c","type":3}])", 1},
        {R"([{"content":"a","type":1},5,{"content":"c","type":3}])", 1},
        {R"([{"content":"a","type":1},["content","type"],{"content":"c","type":3}])", 1},
        {R"([{"Content":"a","type":1},{"content":"b","type":2}])", 0},
        {R"([null])", 0},
        {R"([{"content":"a","type":1,"extra":{}},{"content":"b","type":2}])", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<ActionRow> rows;
        // The returned count equals the rows appended, 0 when the first element is bad.
        EXPECT_EQ(ImportJsonConfig(rows, c.text, Language::English), c.rows);
        EXPECT_EQ(rows.size(), c.rows);
        if (!rows.empty()) {
            EXPECT_EQ(rows[0], (ActionRow{"1", "Set window size", "a"}));
        }
    }
}

TEST(ScriptReader, OddContentSurvivesARoundTrip) {
    const std::vector<std::string> contents = {
        "say \"hi\"", "a/b\\c",       "line1\r\nline2", "浏览器自动化测试", "emoji 😀 end", "  blanks at both ends \t",
        "",           "\b\f\x01\x1f", "</script>",      "\\u0041"};
    std::vector<ActionRow> written;
    for (size_t i = 0; i < contents.size(); ++i)
        written.push_back(
            {std::to_string(i + 1), *ActionTypeName(ActionType(i % 18), Language::English), contents[i]});
    const std::string script = ReadListViewToJson(written);
    EXPECT_EQ(import(script), written);
    // Read in the other language, the names change and the script does not.
    const auto chinese = import(script, Language::SimplifiedChinese);
    EXPECT_EQ(chinese[0].action, "打开网址");
    EXPECT_EQ(ReadListViewToJson(chinese), script);
}

TEST(ScriptReader, CodesOutsideTheCatalogueRoundTrip) {
    // Codes 18 and -1 and the string "40" lie outside the catalogue. Each becomes a row whose
    // action is the number, and the writer turns them back into numbers, "40" without its quotes.
    const std::string text = R"([{"content":"x","type":18},{"content":"y","type":-1},{"content":"z","type":"40"}])";
    const auto rows = import(text);
    EXPECT_EQ(rows, (std::vector<ActionRow>{{"1", "18", "x"}, {"2", "-1", "y"}, {"3", "40", "z"}}));
    EXPECT_EQ(ReadListViewToJson(rows),
              R"([{"content":"x","type":18},{"content":"y","type":-1},{"content":"z","type":40}])");
}

TEST(ScriptReader, ReaderAcceptsWhatOtherWritersProduce) {
    // Unescaped UTF-8, pretty printing and members in the other order.
    const std::string text = "[\n  { \"type\" : 6, \"content\" : \"测试/é\" }\n]\n";
    // The content comes back as the UTF-8 text it was written as.
    EXPECT_EQ(import(text), (std::vector<ActionRow>{{"1", "SendKey", "测试/é"}}));
}

} // namespace
} // namespace zelvane::script
