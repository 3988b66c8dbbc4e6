// Notices: values go in as they are (the texts themselves keep the catalogue rules: tests/runner/
// catalogues_test.cpp), and the importers' and the recorder's notices read in Chinese as well as in their English.
#include "script/action_catalogue.h"
#include "script/foreign_import.h"
#include "script/notice.h"
#include "script/recording_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvane::script {
namespace {

TEST(Notice, ValuesGoInAsTheyAreAndOwnNoticesInTheSameLanguage) {
    // A value that looks like a placeholder is not filled again.
    const Notice css{NoticeId::CssNotConverted, {"a[title='%2']", Notice{NoticeId::CssPseudo}}};
    // The argument's own '%2' is printed as it stands, and the nested notice is rendered inside
    // the outer one.
    EXPECT_EQ(css.text(),
              "CSS 'a[title='%2']' not converted: pseudo-classes and pseudo-elements (':') are not converted");
    // In Chinese the nested pseudo-class notice also comes out in Chinese, and the quotes around
    // the value become “ and ”.
    EXPECT_EQ(css.text(Language::SimplifiedChinese), "CSS “a[title='%2']”未能转换：不转换伪类和伪元素（“:”）");

    // A vector of notices given as one argument is joined with "; " inside the outer notice's
    // parentheses.
    const Notice list{NoticeId::NoUsableSelector,
                      {std::vector<Notice>{{NoticeId::AriaNoFind}, {NoticeId::ShadowRootPaths}}}};
    EXPECT_EQ(list.text(), "no usable selector (ARIA selectors have no find step; selector paths through shadow "
                           "roots have no find step)");
    EXPECT_EQ(list.text(Language::SimplifiedChinese),
              "没有可用的选择器（ARIA 选择器没有对应的查找步骤；穿过 shadow root 的选择器路径没有对应的查找步骤）");
}

TEST(Notice, AnImportReadsInChinese) {
    // One step per warning: a hover, which no action can replay; a change whose ARIA and CSS
    // selectors both fail, so two reasons are listed; and a double click on a text selector.
    const ImportResult result = importForeign(R"J({"title":"t","steps":[
        {"type":"hover","selectors":[["#a"]]},
        {"type":"change","value":"x","selectors":[["aria/Search"],["li:nth-child(2)"]]},
        {"type":"doubleClick","selectors":[["text/Next"]]}]})J",
                                              ImportFormat::Auto);
    // Exactly one warning per step, in step order.
    ASSERT_EQ(result.warnings.size(), 3u);
    const std::string english[] = {
        "step 1 (hover): no action moves the mouse",
        "step 2 (change): no usable selector (ARIA selectors have no find step; CSS 'li:nth-child(2)' not "
        "converted: pseudo-classes and pseudo-elements (':') are not converted)",
        "step 3 (doubleClick): text selector matched as an element whose own text is that text; replayed as a "
        "single click",
    };
    const std::string chinese[] = {
        "第 1 步（hover）：没有移动鼠标的动作",
        "第 2 步（change）：没有可用的选择器（ARIA 选择器没有对应的查找步骤；CSS “li:nth-child(2)”未能转换："
        "不转换伪类和伪元素（“:”））",
        "第 3 步（doubleClick）：文本选择器按“自身文本即为该文本的元素”匹配；按单击回放",
    };
    // text() with no language gives the same English as asking for English.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(result.warnings[i].text(), english[i]);
        EXPECT_EQ(result.warnings[i].text(Language::English), english[i]);
        EXPECT_EQ(result.warnings[i].text(Language::SimplifiedChinese), chinese[i]);
    }

    // Forcing the Selenium IDE format on a DevTools recording is an error that names both formats.
    const ImportResult wrong = importForeign(R"({"title":"t","steps":[]})", ImportFormat::SeleniumIde);
    // The error field holds the English text.
    EXPECT_EQ(wrong.errorText(Language::English), wrong.error);
    EXPECT_EQ(wrong.errorText(Language::SimplifiedChinese), "不是Selenium IDE 项目，而是DevTools Recorder 录制");
    // A test without a commands member is an error naming that test.
    EXPECT_EQ(importForeign(R"({"tests":[{"name":"a"}]})", ImportFormat::Auto).errorText(Language::SimplifiedChinese),
              "测试“a”没有命令");
}

TEST(Notice, ARecordingNoteReadsInChineseWithTheCataloguesActionName) {
    RecordingRules rules;
    const RecordedBatch batch = rules.newTab("http://127.0.0.1:9/demo/links");
    ASSERT_EQ(batch.notes.size(), 1u);
    const std::string chinese = batch.notes[0].text(Language::SimplifiedChinese);
    // The note quotes the catalogue's name of the open-web-address action, so renaming that action
    // in the catalogue changes this text.
    EXPECT_EQ(chinese, "页面打开了新的标签页或窗口（http://127.0.0.1:9/demo/links）；脚本只在一个标签页中操作，"
                       "所以在那里的操作不会录制：要接着操作那个页面，请把它的地址填进“打开网址”步骤");
    // The action name is looked up in both languages, and each note must contain the name in its
    // own language.
    EXPECT_NE(chinese.find(*ActionTypeName(ActionType::atOpenWebAddress, Language::SimplifiedChinese)),
              std::string::npos);
    EXPECT_NE(batch.notes[0].text().find(*ActionTypeName(ActionType::atOpenWebAddress, Language::English)),
              std::string::npos);
}

} // namespace
} // namespace zelvane::script
