// ReadListViewToJson: the action list turned into compact script text.
#include "script/action_catalogue.h"
#include "script/action_list.h"

#include <gtest/gtest.h>

namespace zelvane::script {
namespace {

// The id defaults to "1"; the writer does not write ids, so tests that don't care leave it out.
ActionRow row(std::string action, std::string content, std::string id = "1") {
    return ActionRow{std::move(id), std::move(action), std::move(content)};
}

TEST(ScriptWriter, EmptyListIsEmptyArray) {
    EXPECT_EQ(ReadListViewToJson({}), "[]");
    EXPECT_TRUE(isEmptyScript(ReadListViewToJson({})));
    EXPECT_FALSE(isEmptyScript(ReadListViewToJson({row("END", "")})));
}

// Elements are written with no white space, "content" before "type". The row's id is left out, and
// a slash in a string is escaped as \/.
TEST(ScriptWriter, ElementIsCompactWithContentBeforeType) {
    EXPECT_EQ(ReadListViewToJson({row("FindElementByID", "sb_form_q", "3")}), R"([{"content":"sb_form_q","type":4}])");
    EXPECT_EQ(ReadListViewToJson({row("Open web address", "https://example.test/"), row("Forced waiting", "1000")}),
              R"([{"content":"https:\/\/example.test\/","type":0},{"content":"1000","type":3}])");
}

TEST(ScriptWriter, ChineseAndEnglishNamesGiveTheSameCode) {
    EXPECT_EQ(ReadListViewToJson({row("点击", "")}), R"([{"content":"","type":7}])");
    EXPECT_EQ(ReadListViewToJson({row("Click", "")}), R"([{"content":"","type":7}])");
}

// For every catalogue code, rows named in English, in Chinese and alternately in each must write
// the same bytes. The check for code 17 shows the loop reached the last code.
TEST(ScriptWriter, MixedLanguageListWritesTheSameScript) {
    std::vector<ActionRow> english, chinese, mixed;
    for (int code = 0; code < kActionTypeCount; ++code) {
        const std::string content = "c" + std::to_string(code);
        english.push_back(row(*ActionTypeName(ActionType{code}, Language::English), content));
        chinese.push_back(row(*ActionTypeName(ActionType{code}, Language::SimplifiedChinese), content));
        mixed.push_back(row(*ActionTypeName(ActionType{code}, code % 2 ? Language::English : Language::SimplifiedChinese), content));
    }
    const std::string script = ReadListViewToJson(english);
    EXPECT_EQ(ReadListViewToJson(chinese), script);
    EXPECT_EQ(ReadListViewToJson(mixed), script);
    EXPECT_NE(script.find(R"({"content":"c17","type":17})"), std::string::npos);
}

TEST(ScriptWriter, FlowStepsGoThroughTheListInEitherLanguage) {
    // Flow steps 101, 105 and 107 import under either language, with 105 named If or 如果. The rows
    // then write back the exact text.
    const std::string text =
        R"([{"content":"b=${a}","type":101},{"content":"${b} == 1","type":105},{"content":"","type":107}])";
    for (Language language : {Language::English, Language::SimplifiedChinese}) {
        std::vector<ActionRow> rows;
        ASSERT_EQ(ImportJsonConfig(rows, text, language), 3u);
        EXPECT_EQ(rows[1].action, language == Language::English ? "If" : "如果");
        EXPECT_EQ(ReadListViewToJson(rows), text);
    }
    // Inside the flow steps' range, only names count, as in the catalogue's.
    EXPECT_EQ(ReadListViewToJson({row("105", "x")}), R"([{"content":"x"}])");
    EXPECT_EQ(ReadListViewToJson({row("113", "x")}), R"([{"content":"x","type":113}])");
}

TEST(ScriptWriter, IdColumnIsNeverWritten) {
    EXPECT_EQ(ReadListViewToJson({row("END", "2", "99")}), ReadListViewToJson({row("END", "2", "")}));
}

// Blanks, tab and CR LF around the action are stripped before the name is looked up; the content
// keeps its blanks.
TEST(ScriptWriter, ContentIsWrittenUnstrippedAndActionStripped) {
    EXPECT_EQ(ReadListViewToJson({row(" \tSendKey\r\n", "  two words  ")}),
              R"([{"content":"  two words  ","type":6}])");
}

// A name that matches nothing, such as lower-case "click" or empty text, writes no "type". A whole
// number outside the catalogue is written trimmed, so " 1000 " becomes 1000; "18x" and "1.5" are
// not whole numbers.
TEST(ScriptWriter, TypeMemberFollowsTheActionText) {
    struct Case {
        const char* action;
        const char* element;
    };
    const Case cases[] = {
        {"click", R"({"content":"x"})"}, // no action name: no "type"
        {"", R"({"content":"x"})"},
        {"18", R"({"content":"x","type":18})"}, // a code outside the catalogue survives
        {"-1", R"({"content":"x","type":-1})"},
        {" 1000 ", R"({"content":"x","type":1000})"},
        {"5", R"({"content":"x"})"}, // inside the catalogue only names count
        {"18x", R"({"content":"x"})"},
        {"1.5", R"({"content":"x"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        EXPECT_EQ(ReadListViewToJson({row(c.action, "x")}), std::string("[") + c.element + "]");
    }
}

TEST(ScriptWriter, ContentEscapesMakePlainAscii) {
    const std::string content = "say \"hi\" a/b\\c\r\n中\t😀";
    const std::string script = ReadListViewToJson({row("SendKey", content)});
    EXPECT_EQ(script, R"([{"content":"say \"hi\" a\/b\\c\r\n\u4e2d\t\ud83d\ude00","type":6}])");
    for (unsigned char c : script)
        EXPECT_TRUE(c >= 0x20 && c < 0x80) << int(c);
}

} // namespace
} // namespace zelvane::script
