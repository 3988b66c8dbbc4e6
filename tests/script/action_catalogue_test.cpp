/*
 * Pins the action catalogue against two expected tables: the 18 base codes and the 13 flow steps,
 * each with an English and a Chinese name. Parameterized tests check each row in both directions,
 * name from code and code from name. Plain tests check that no name is used twice, that codes
 * outside the tables have no name, how ActionTypeFromName treats blanks, control characters and
 * case, and how language names and codes are read.
 */
#include "script/action_catalogue.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zelvane::script {
namespace {

using enum ActionType;

// Builds an ActionType from any integer, so the tests can also ask about codes with no entry, such
// as -1 or 113.
constexpr ActionType type(long long code) {
    return ActionType{code};
}

struct CatalogueEntry {
    int code;
    const char* english;
    const char* chinese;
};

// Codes 0 to 17 in order; for most of them the Chinese name is the English text.
const CatalogueEntry kCatalogue[] = {
    {0, "Open web address", "打开网址"},
    {1, "Set window size", "设置窗口大小"},
    {2, "Implicit waiting", "隐式等待"},
    {3, "Forced waiting", "强制等待"},
    {4, "FindElementByID", "FindElementByID"},
    {5, "FindElementByXPath", "FindElementByXPath"},
    {6, "SendKey", "SendKey"},
    {7, "Click", "点击"},
    {8, "Screenshot", "截图"},
    {9, "SwitchToFrame", "SwitchToFrame"},
    {10, "ExecuteScript", "ExecuteScript"},
    {11, "ExecuteScriptByASync", "ExecuteScriptByASync"},
    {12, "PAGE_DOWN", "PAGE_DOWN"},
    {13, "END", "END"},
    {14, "Refresh", "Refresh"},
    {15, "FindElementByLinkText", "FindElementByLinkText"},
    {16, "getAttributeToOpen", "getAttributeToOpen"},
    {17, "ExitBrowser", "ExitBrowser"},
};

// The flow steps, from 100 up: a script of the described program never holds them.
const CatalogueEntry kFlowSteps[] = {
    {100, "Store text", "存储文本"},
    {101, "Store attribute", "存储属性"},
    {102, "Store script result", "存储脚本结果"},
    {103, "Store address", "存储网址"},
    {104, "If found", "如果找到"},
    {105, "If", "如果"},
    {106, "Else", "否则"},
    {107, "End", "结束块"},
    {108, "Repeat", "重复"},
    {109, "Exit loop", "退出循环"},
    {110, "End script", "结束脚本"},
    {111, "Fail profile", "判定失败"},
    {112, "On failure", "失败时"},
};

class CatalogueTest : public ::testing::TestWithParam<CatalogueEntry> {};

TEST_P(CatalogueTest, NamesInBothLanguagesAndBack) {
    const CatalogueEntry& e = GetParam();
    EXPECT_EQ(ActionTypeName(type(e.code), Language::English), e.english);
    EXPECT_EQ(ActionTypeName(type(e.code), Language::SimplifiedChinese), e.chinese);
    EXPECT_EQ(ActionTypeFromName(e.english), type(e.code));
    EXPECT_EQ(ActionTypeFromName(e.chinese), type(e.code));
}

// Each table gets its own instantiation, and each case name combines the row's index with its
// English name.
INSTANTIATE_TEST_SUITE_P(AllCodes, CatalogueTest, ::testing::ValuesIn(kCatalogue),
                         [](const auto& info) { return zelvane::test::caseName(info.index, info.param.english); });
INSTANTIATE_TEST_SUITE_P(FlowSteps, CatalogueTest, ::testing::ValuesIn(kFlowSteps),
                         [](const auto& info) { return zelvane::test::caseName(info.index, info.param.english); });

TEST(ActionCatalogue, EveryNameNamesOneType) {
    std::set<std::string> names;
    std::size_t count = 0;
    // A row whose two names are equal adds one name and any other row adds two, so the set size
    // equals count only when no name appears twice across both tables.
    for (const auto* table : {std::begin(kCatalogue), std::begin(kFlowSteps)}) {
        const auto* end = table == std::begin(kCatalogue) ? std::end(kCatalogue) : std::end(kFlowSteps);
        for (const auto* e = table; e != end; ++e) {
            names.insert(e->english);
            names.insert(e->chinese);
            count += std::string(e->english) == e->chinese ? 1 : 2;
        }
    }
    EXPECT_EQ(names.size(), count); // "End" (107) is not "END" (13)
    EXPECT_EQ(ActionTypeFromName("End"), atBlockEnd);
    EXPECT_EQ(ActionTypeFromName("END"), atEnd);
}

TEST(ActionCatalogue, CodeEnumMatchesTable) {
    // kActionTypeCount counts only the 18 base codes, not the flow steps.
    EXPECT_EQ(kActionTypeCount, static_cast<int>(std::size(kCatalogue)));
    EXPECT_EQ(ActionTypeName(atPageDown, Language::English), "PAGE_DOWN");
    EXPECT_EQ(ActionTypeName(atExitBrowser, Language::SimplifiedChinese), "ExitBrowser");
    EXPECT_EQ(ActionTypeName(atClick, Language::SimplifiedChinese), "点击");
}

TEST(ActionCatalogue, OnlySixCodesHaveDistinctChineseNames) {
    std::set<int> distinct;
    for (int code = 0; code < kActionTypeCount; ++code)
        if (ActionTypeName(type(code), Language::English) != ActionTypeName(type(code), Language::SimplifiedChinese))
            distinct.insert(code);
    EXPECT_EQ(distinct, (std::set<int>{0, 1, 2, 3, 7, 8}));
}

TEST(Languages, OnlyTheExactNameOrCodeNamesALanguage) {
    EXPECT_EQ(languageFromName("English"), Language::English);
    EXPECT_EQ(languageFromName("Simplified Chinese"), Language::SimplifiedChinese);
    EXPECT_EQ(languageFromCode("en"), Language::English);
    EXPECT_EQ(languageFromCode("zh"), Language::SimplifiedChinese);
    for (const char* text : {"", "simplified chinese", "Simplified Chinese ", "Chinese", "zh-CN", "EN", "english"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(languageFromName(text), std::nullopt);
        EXPECT_EQ(languageFromCode(text), std::nullopt);
    }
    // The box index is the table index, which config.ini keeps.
    EXPECT_EQ(kLanguages[0].language, Language::English);
    EXPECT_EQ(kLanguages[1].language, Language::SimplifiedChinese);
    EXPECT_EQ(languageName(Language::SimplifiedChinese), "Simplified Chinese");
}

TEST(ActionCatalogue, CodesOutsideTheCatalogueHaveNoName) {
    // -1, 18, 99 and 113 lie just outside either end of the two ranges, and the 32-bit extremes
    // are the farthest values possible.
    for (int code : {-1, 18, 99, 113, 1000, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(ActionTypeName(type(code), Language::English), std::nullopt);
        EXPECT_EQ(ActionTypeName(type(code), Language::SimplifiedChinese), std::nullopt);
    }
}

TEST(ActionCatalogue, FromNameStripsBlanksAndControlCharacters) {
    EXPECT_EQ(ActionTypeFromName("  Screenshot  "), atScreenshot);
    EXPECT_EQ(ActionTypeFromName("\t\r\nScreenshot\r\n"), atScreenshot);
    EXPECT_EQ(ActionTypeFromName(std::string("\x01\x1f 截图 \x7f", 11)), std::nullopt); // DEL is not stripped
    // The leading \x01 and \x1f and the blanks are stripped, leaving the bare name.
    EXPECT_EQ(ActionTypeFromName(std::string("\x01\x1f 截图 ", 10)), atScreenshot);
}

TEST(ActionCatalogue, FromNameIsExactAndCaseSensitive) {
    for (const char* name :
         {"click", "CLICK", "Click me", "Cli ck", "page_down", "Open  web address", "", "   ", "7", "点 击"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ActionTypeFromName(name), std::nullopt);
    }
}

} // namespace
} // namespace zelvane::script
