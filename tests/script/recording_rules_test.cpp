/*
 * Tests RecordingRules, which turns what the browser reports while recording into script steps and
 * notes: the first page, top-level navigations, new tabs, and JSON messages from the in-page
 * recorder. The parameterised tables feed one message or navigation to rules already past their
 * first step, then compare the exact steps and the number of notes. The plain tests cover state
 * kept across calls: the implicit wait that comes only before the first step, and the frame that
 * is switched into once until a top navigation. Each call returns a RecordedBatch whose steps are
 * appended to the script and whose notes are shown to the user.
 */
#include "script/recording_rules.h"

#include "step_printer.h"
#include "support/case_name.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace zelvane::script {

namespace {

using nlohmann::json;
using enum ActionType;

// Rules past their first step, so the tables show only the steps of the message itself.
RecordingRules begun() {
    RecordingRules rules;
    // The typed navigation gives the first step and so uses up the implicit wait; a "link"
    // transition here would record nothing and begin nothing.
    rules.topNavigation("http://h/", "typed");
    return rules;
}

// A recorder message as the in-page script sends it, with the members a case changes.
std::string message(json changes) {
    // The defaults are a click on a button whose id is not usable, so it can be found only by its
    // xpath; an empty frames array means the top document.
    json m = {{"kind", "click"},
              {"tag", "button"},
              {"type", ""},
              {"id", ""},
              {"idUnique", false},
              {"xpath", "//*[@id='box']/button[2]"},
              {"frames", json::array()}};
    // update replaces the top-level members a case names and adds new ones such as linkText.
    m.update(changes);
    return m.dump();
}

// One entry in the chain of frames from the top document down to the element.
json frame(const std::string& id, bool unique = true) {
    return {{"id", id}, {"idUnique", unique}};
}

struct MessageCase {
    std::string label;
    std::string payload;
    std::vector<Step> steps;
    // Only the number of notes is checked, not their text.
    std::size_t notes;
};

class RecorderMessageTable : public ::testing::TestWithParam<MessageCase> {};

TEST_P(RecorderMessageTable, GivesTheSteps) {
    const auto& c = GetParam();
    // Each case starts from fresh rules, so no frame switched into by an earlier case carries
    // over.
    RecordingRules rules = begun();
    const RecordedBatch batch = rules.recorderMessage(c.payload);
    EXPECT_EQ(batch.steps, c.steps);
    EXPECT_EQ(batch.notes.size(), c.notes);
}

// Locator choice: a unique id comes first; link text is used only for an a tag and only when
// unique; otherwise the xpath is used. With no unique id and an empty xpath, no step is made and a
// note is added.
INSTANTIATE_TEST_SUITE_P(
    Selectors, RecorderMessageTable,
    ::testing::ValuesIn(std::vector<MessageCase>{
        {"unique id", message({{"id", "go"}, {"idUnique", true}}), {{atFindElementByID, "go"}, {atClick, ""}}, 0},
        {"repeated id takes the xpath",
         message({{"id", "go"}, {"idUnique", false}}),
         {{atFindElementByXPath, "//*[@id='box']/button[2]"}, {atClick, ""}},
         0},
        {"link with unique text",
         message({{"tag", "a"}, {"linkText", "Next page"}, {"linkTextUnique", true}}),
         {{atFindElementByLinkText, "Next page"}, {atClick, ""}},
         0},
        {"id before link text",
         message({{"tag", "a"}, {"id", "n"}, {"idUnique", true}, {"linkText", "Next"}, {"linkTextUnique", true}}),
         {{atFindElementByID, "n"}, {atClick, ""}},
         0},
        {"repeated link text takes the xpath",
         message({{"tag", "a"}, {"linkText", "More"}, {"linkTextUnique", false}, {"xpath", "//ul/li[2]/a"}}),
         {{atFindElementByXPath, "//ul/li[2]/a"}, {atClick, ""}},
         0},
        {"link text only for links",
         message({{"tag", "span"}, {"linkText", "More"}, {"linkTextUnique", true}, {"xpath", "/html/body/span"}}),
         {{atFindElementByXPath, "/html/body/span"}, {atClick, ""}},
         0},
        {"no locator at all", message({{"xpath", ""}}), {}, 1},
    }),
    [](const auto& info) { return test::caseName(info.index, info.param.label); });

// Change and enter both type the value; enter appends "\n". A password field never keeps its
// value, even when one is sent, and always adds one note.
INSTANTIATE_TEST_SUITE_P(
    Typing, RecorderMessageTable,
    ::testing::ValuesIn(std::vector<MessageCase>{
        {"change",
         message({{"kind", "change"}, {"tag", "input"}, {"id", "q"}, {"idUnique", true}, {"value", "two words"}}),
         {{atFindElementByID, "q"}, {atSendKey, "two words"}},
         0},
        {"enter ends with a line break",
         message({{"kind", "enter"}, {"tag", "input"}, {"id", "q"}, {"idUnique", true}, {"value", "abc"}}),
         {{atFindElementByID, "q"}, {atSendKey, "abc\n"}},
         0},
        {"empty value",
         message({{"kind", "change"}, {"tag", "textarea"}, {"xpath", "//textarea[@name='t']"}, {"value", ""}}),
         {{atFindElementByXPath, "//textarea[@name='t']"}, {atSendKey, ""}},
         0},
        {"password change",
         message({{"kind", "change"}, {"tag", "input"}, {"id", "pw"}, {"idUnique", true}, {"password", true}}),
         {{atFindElementByID, "pw"}, {atSendKey, ""}},
         1},
        {"password enter keeps no value even if one came",
         message({{"kind", "enter"},
                  {"tag", "input"},
                  {"id", "pw"},
                  {"idUnique", true},
                  {"password", true},
                  {"value", "secret"}}),
         {{atFindElementByID, "pw"}, {atSendKey, ""}},
         1},
    }),
    [](const auto& info) { return test::caseName(info.index, info.param.label); });

// One switch per frame, outermost first. A frame without a unique id, or a frames member that is
// not an array, drops the whole step with a note; focus moving into another site's frame gives
// only a note.
INSTANTIATE_TEST_SUITE_P(
    Frames, RecorderMessageTable,
    ::testing::ValuesIn(std::vector<MessageCase>{
        {"click in a frame switches first",
         message({{"id", "inner_go"}, {"idUnique", true}, {"frames", {frame("outer")}}}),
         {{atSwitchToFrame, "outer"}, {atFindElementByID, "inner_go"}, {atClick, ""}},
         0},
        {"nested frames one switch each",
         message({{"id", "b"}, {"idUnique", true}, {"frames", {frame("f1"), frame("f2")}}}),
         {{atSwitchToFrame, "f1"}, {atSwitchToFrame, "f2"}, {atFindElementByID, "b"}, {atClick, ""}},
         0},
        {"frame without id is left out", message({{"frames", {frame("")}}}), {}, 1},
        {"frame with repeated id is left out", message({{"frames", {frame("f", false)}}}), {}, 1},
        {"frame out of reach is left out", message({{"frames", nullptr}}), {}, 1},
        {"focus into a frame of another site is only noted",
         message({{"kind", "otherSiteFrame"}, {"tag", "iframe"}, {"id", "pay"}, {"idUnique", true}}),
         {},
         1},
    }),
    [](const auto& info) { return test::caseName(info.index, info.param.label); });

// Each unreadable payload, including an empty one and an unknown kind, gives no step and exactly
// one note.
INSTANTIATE_TEST_SUITE_P(Unreadable, RecorderMessageTable,
                         ::testing::ValuesIn(std::vector<MessageCase>{
                             {"not json", "{\"kind\":", {}, 1},
                             {"unknown kind", message({{"kind", "focus"}}), {}, 1},
                             {"not an object", "[\"click\"]", {}, 1},
                             {"empty", "", {}, 1},
                         }),
                         [](const auto& info) { return test::caseName(info.index, info.param.label); });

TEST(RecordingRules, SwitchesIntoAFrameOnceAndSaysWhenAStepLeavesIt) {
    RecordingRules rules = begun();
    const std::string inFrame = message({{"id", "inner_q"}, {"idUnique", true}, {"frames", {frame("f")}}});
    // The first message in the frame starts with the switch into it.
    EXPECT_EQ(rules.recorderMessage(inFrame).steps.front(), (Step{atSwitchToFrame, "f"}));
    const auto again = rules.recorderMessage(inFrame);
    // The same frame again needs no switch and adds no note.
    EXPECT_EQ(again.steps, (std::vector<Step>{{atFindElementByID, "inner_q"}, {atClick, ""}}));
    EXPECT_TRUE(again.notes.empty());

    // A click in the top document after the frame is still recorded, but a note says the script
    // cannot switch back.
    const auto outside = rules.recorderMessage(message({{"id", "top"}, {"idUnique", true}}));
    EXPECT_EQ(outside.steps, (std::vector<Step>{{atFindElementByID, "top"}, {atClick, ""}}));
    ASSERT_EQ(outside.notes.size(), 1u);
    EXPECT_NE(outside.notes[0].text().find("cannot switch back"), std::string::npos) << outside.notes[0].text();

    // A navigation of the top document ends the frame context: the next frame step switches again.
    EXPECT_TRUE(rules.topNavigation("http://h/next", "link").steps.empty());
    EXPECT_EQ(rules.recorderMessage(inFrame).steps.front(), (Step{atSwitchToFrame, "f"}));
}

struct NavigationCase {
    std::string url, transition;
    std::vector<Step> steps;
};

class TopNavigationTable : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(TopNavigationTable, RecordsOnlyWhatTheUserAskedTheBrowserFor) {
    RecordingRules rules = begun();
    const auto batch = rules.topNavigation(GetParam().url, GetParam().transition);
    EXPECT_EQ(batch.steps, GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(Transitions, TopNavigationTable,
                         ::testing::ValuesIn(std::vector<NavigationCase>{
                             {"http://a/x", "typed", {{atOpenWebAddress, "http://a/x"}}},
                             {"https://a/", "auto_bookmark", {{atOpenWebAddress, "https://a/"}}},
                             {"https://a/?q=w", "generated", {{atOpenWebAddress, "https://a/?q=w"}}},
                             {"http://a/x", "reload", {{atRefresh, ""}}},
                             {"http://a/y", "link", {}},
                             {"http://a/y", "form_submit", {}},
                             {"http://a/y", "auto_toplevel", {}},
                             {"http://a/y", "", {}},
                             {"chrome://newtab/", "typed", {}},
                         }),
                         [](const auto& info) {
                             // The transition goes first in the name because several cases share a
                             // URL.
                             return test::caseName(info.index, info.param.transition + "_" + info.param.url);
                         });

TEST(RecordingRules, StartsWithTheWaitAndTheCurrentWebAddress) {
    RecordingRules rules;
    // A real page gives the 10000 implicit wait followed by opening that page.
    EXPECT_EQ(
        rules.start("http://127.0.0.1:9/demo/").steps,
        (std::vector<Step>{{atImplicitWaiting, "10000"}, {atOpenWebAddress, "http://127.0.0.1:9/demo/"}}));
    for (const char* page : {"about:blank", "", "chrome://newtab/"}) {
        SCOPED_TRACE(page);
        // Fresh rules for each page, so each start is the first call.
        EXPECT_TRUE(RecordingRules().start(page).steps.empty());
    }
}

TEST(RecordingRules, PutsTheWaitBeforeTheFirstStepOnly) {
    RecordingRules rules;
    EXPECT_TRUE(rules.start("about:blank").steps.empty());
    // This unreadable message still yields its note, but the test checks only that no step comes.
    EXPECT_TRUE(rules.recorderMessage("not json").steps.empty()); // no step yet: no wait either
    const std::string click = message({{"id", "go"}, {"idUnique", true}});
    // The wait that start did not use comes with the first step actually recorded.
    EXPECT_EQ(rules.recorderMessage(click).steps,
              (std::vector<Step>{{atImplicitWaiting, "10000"}, {atFindElementByID, "go"}, {atClick, ""}}));
    // The same click again gets no second wait.
    EXPECT_EQ(rules.recorderMessage(click).steps,
              (std::vector<Step>{{atFindElementByID, "go"}, {atClick, ""}}));
}

TEST(RecordingRules, ANewTabIsANoteWithItsWebAddressWhenKnown) {
    RecordingRules rules = begun();
    const RecordedBatch known = rules.newTab("http://127.0.0.1:9/demo/links");
    EXPECT_TRUE(known.steps.empty());
    ASSERT_EQ(known.notes.size(), 1u);
    EXPECT_NE(known.notes[0].text().find("new tab or window (http://127.0.0.1:9/demo/links);"), std::string::npos);
    // An empty, about:blank or javascript: address counts as unknown, so the note leaves the
    // address out.
    for (const char* url : {"", "about:blank", "javascript:alert(1)"}) {
        SCOPED_TRACE(url);
        const RecordedBatch unknown = rules.newTab(url);
        EXPECT_TRUE(unknown.steps.empty());
        ASSERT_EQ(unknown.notes.size(), 1u);
        EXPECT_NE(unknown.notes[0].text().find("new tab or window;"), std::string::npos);
    }
}

} // namespace
} // namespace zelvane::script
