/*
 * Runs JSON scripts of {content, type} steps through `ScriptHarness` and checks what the
 * interpreter did. It compares the lines logged to the observer, the requests sent to the fake
 * WebDriver, DevTools and local API servers, the pauses recorded by the sleeper, each step's
 * outcome, and whether the run threw. A table of `StepCase` entries drives one parameterized test
 * with a case per step type and edge case. The tests after it cover typing, scrolling,
 * screenshots, opening an address, exiting the browser, the stop flag, element lifetime, step
 * records, a missing session and screenshots on failure.
 */
#include "script_harness.h"

#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

using namespace zelvane;
using test::ScriptHarness;
using Lines = std::vector<std::string>;
using Pauses = std::vector<long long>;

namespace {

// `lines` are the expected observer lines and `requests` are the driver requests as "METHOD path".
// `pauses` are the sleeper's durations in order, `outcomes` are the steps' outcomes joined by
// commas, and `endsProfile` says whether the run is expected to throw.
struct StepCase {
    const char* name;
    const char* script;
    Lines lines;
    Lines requests;
    Pauses pauses;
    const char* outcomes;
    bool endsProfile = false;
};

// The session path the fake WebDriver serves, which every expected session request starts with.
const std::string kS = "/session/s1";

// The pauses in this table follow one pattern: each step that completes is followed by a 100 ms
// pause, and the script ends with a 500 ms pause, even for an empty array or a non-array. A step
// that ends the script (bad window size, entry without content or type, an unguarded raise) stops
// before both its own 100 ms pause and the closing 500 ms, and later steps are marked skipped.
std::vector<StepCase> stepCases() {
    // A short local copy keeps the many request strings in the table compact.
    const std::string s = kS;
    // Among the forced-wait cases, "$10" pauses 16 ms, text pauses 4000 ms and a negative value
    // pauses not at all. Sending keys makes one value request per character, each followed by 100,
    // 10 and 50 ms pauses. Page down pauses 500 ms first and 800 ms between scrolls, and runs once
    // even for 0. Reading an attribute navigates to the value and pauses 1000 ms. A type that does
    // not fit in 32 bits is skipped.
    return {
        {"window_size_x",
         R"J([{"content":"1280x800","type":1}])J",
         {},
         {"POST " + s + "/window/rect"},
         {100, 500},
         "ok"},
        {"window_size_blank_after_comma",
         R"J([{"content":"1280, 800","type":1},{"content":"1","type":3}])J",
         {"Sleep (ms) :1"},
         {"POST " + s + "/window/rect"},
         {100, 1, 100, 500},
         "ok,ok"},
        {"window_size_one_part", R"J([{"content":"800","type":1}])J", {}, {}, {100, 500}, "skipped"},
        {"window_size_not_a_number_ends_script",
         R"J([{"content":"12a,800","type":1},{"content":"5","type":3}])J",
         {},
         {},
         {},
         "failed,skipped",
         true},
        {"implicit_wait",
         R"J([{"content":"250","type":2}])J",
         {"Implicitly Wait :250"},
         {"POST " + s + "/timeouts"},
         {100, 500},
         "ok"},
        {"forced_wait", R"J([{"content":"5000","type":3}])J", {"Sleep (ms) :5000"}, {}, {5000, 100, 500}, "ok"},
        {"forced_wait_leading_blanks",
         R"J([{"content":" 5000","type":3}])J",
         {"Sleep (ms) : 5000"},
         {},
         {5000, 100, 500},
         "ok"},
        {"forced_wait_hex", R"J([{"content":"$10","type":3}])J", {"Sleep (ms) :$10"}, {}, {16, 100, 500}, "ok"},
        {"type_beyond_32_bits_is_skipped",
         R"J([{"content":"1","type":4294967299},{"content":"1","type":3}])J",
         {"Sleep (ms) :1"},
         {},
         {100, 1, 100, 500},
         "skipped,ok"},
        {"forced_wait_text_is_4000",
         R"J([{"content":"abc","type":3}])J",
         {"Sleep (ms) :abc"},
         {},
         {4000, 100, 500},
         "ok"},
        {"forced_wait_negative_does_not_pause",
         R"J([{"content":"-5","type":3}])J",
         {"Sleep (ms) :-5"},
         {},
         {100, 500},
         "ok"},
        {"find_by_id",
         R"J([{"content":"kw","type":4}])J",
         {"FindElementByID :kw"},
         {"POST " + s + "/element"},
         {100, 500},
         "ok"},
        {"find_by_id_missing",
         R"J([{"content":"missing","type":4},{"content":"abc","type":6}])J",
         {"FindElementByID :missing", "Can't find :missing"},
         {"POST " + s + "/element"},
         {100, 100, 500},
         "not-found,skipped"},
        {"find_by_xpath_missing",
         R"J([{"content":"//missing","type":5}])J",
         {"FindElementByXPath :"
          "//missing",
          "Can't find :"
          "//missing"},
         {"POST " + s + "/element"},
         {100, 500},
         "not-found"},
        {"find_by_link_text",
         R"J([{"content":"News","type":15}])J",
         {"FindElementByLinkText :News"},
         {"POST " + s + "/element"},
         {100, 500},
         "ok"},
        {"send_key_without_element_does_nothing", R"J([{"content":"abc","type":6}])J", {}, {}, {100, 500}, "skipped"},
        {"send_key_one_request_per_character",
         "[{\"content\":\"kw\",\"type\":4},{\"content\":\"a\\r\\n\\u00e9\",\"type\":6}]",
         {"FindElementByID :kw", "SendKey :a\r\n\xc3\xa9"},
         {"POST " + s + "/element", "POST " + s + "/element/E-kw/value", "POST " + s + "/element/E-kw/value",
          "POST " + s + "/element/E-kw/value"},
         {100, 100, 10, 50, 100, 10, 50, 100, 10, 50, 100, 500},
         "ok,ok"},
        {"click_empty_content_at_start_does_nothing", R"J([{"content":"","type":7}])J", {}, {}, {100, 500}, "skipped"},
        {"click_found_by_id",
         R"J([{"content":"btn","type":7}])J",
         {"Click :btn"},
         {"POST " + s + "/element", "POST " + s + "/element/E-btn/click"},
         {100, 500},
         "ok"},
        {"click_missing_clicks_the_earlier_element",
         R"J([{"content":"kw","type":4},{"content":"missing","type":7}])J",
         {"FindElementByID :kw", "Can't find :missing", "Click :missing"},
         {"POST " + s + "/element", "POST " + s + "/element", "POST " + s + "/element",
          "POST " + s + "/element/E-kw/click"},
         {100, 100, 500},
         "ok,not-found"},
        {"switch_frame_empty", R"J([{"content":"","type":9}])J", {}, {}, {100, 500}, "skipped"},
        {"switch_frame",
         R"J([{"content":"f1","type":9}])J",
         {"SwitchToFrame :f1"},
         {"POST " + s + "/element", "POST " + s + "/frame"},
         {100, 500},
         "ok"},
        {"execute_script",
         R"J([{"content":"return 1","type":10}])J",
         {"ExecuteScript :return 1"},
         {"POST " + s + "/execute/sync"},
         {100, 500},
         "ok"},
        {"execute_script_error_answer_fails_and_goes_on",
         R"J([{"content":"fail()","type":10},{"content":"1","type":3}])J",
         {"ExecuteScript :fail()", "Sleep (ms) :1"},
         {"POST " + s + "/execute/sync"},
         {100, 1, 100, 500},
         "failed,ok"},
        {"execute_script_raising_is_guarded",
         R"J([{"content":"raise()","type":10},{"content":"1","type":3}])J",
         {"ExecuteScript :raise()", "Sleep (ms) :1"},
         {"POST " + s + "/execute/sync"},
         {100, 1, 100, 500},
         "failed,ok"},
        {"execute_async",
         R"J([{"content":"go()","type":11}])J",
         {"ExecuteScriptByASync :go()"},
         {"POST " + s + "/execute/async"},
         {100, 500},
         "ok"},
        {"page_down_three",
         R"J([{"content":"3","type":12}])J",
         {"PAGE_DOWN :3"},
         {"POST " + s + "/execute/sync", "POST " + s + "/execute/sync", "POST " + s + "/execute/sync"},
         {500, 800, 800, 100, 500},
         "ok"},
        {"page_down_zero_runs_once",
         R"J([{"content":"0","type":12}])J",
         {"PAGE_DOWN :0"},
         {"POST " + s + "/execute/sync"},
         {500, 100, 500},
         "ok"},
        {"page_down_text_is_guarded_after_one_scroll",
         R"J([{"content":"abc","type":12},{"content":"1","type":3}])J",
         {"PAGE_DOWN :abc", "Sleep (ms) :1"},
         {"POST " + s + "/execute/sync"},
         {500, 100, 1, 100, 500},
         "failed,ok"},
        {"end_key_twice",
         R"J([{"content":"2","type":13}])J",
         {"KEY END :2"},
         {"GET " + s + "/element/active", "POST " + s + "/element/ACTIVE/value", "POST " + s + "/element/ACTIVE/value"},
         {500, 800, 100, 500},
         "ok"},
        {"end_key_empty", R"J([{"content":"","type":13}])J", {}, {}, {100, 500}, "skipped"},
        {"refresh_without_content",
         R"J([{"type":14}])J",
         {"Refresh ..."},
         {"POST " + s + "/refresh"},
         {100, 500},
         "ok"},
        {"attribute_without_element", R"J([{"content":"href","type":16}])J", {}, {}, {100, 500}, "skipped"},
        {"attribute_opens_the_value",
         R"J([{"content":"a","type":15},{"content":"href","type":16}])J",
         {"FindElementByLinkText :a", "Attribute :http://example.test/href"},
         {"POST " + s + "/element", "GET " + s + "/element/E-a/attribute/href", "POST " + s + "/url",
          "POST " + s + "/execute/sync"},
         {100, 1000, 100, 500},
         "ok,ok"},
        {"exit_browser",
         R"J([{"type":17}])J",
         {"stopped"},
         {"GET /sessions", "DELETE " + s + "/window", "DELETE " + s},
         {500, 100, 500},
         "ok"},
        {"unknown_types_only_pause",
         R"J([{"content":"x","type":18},{"content":"x","type":-1}])J",
         {},
         {},
         {100, 100, 500},
         "skipped,skipped"},
        {"entry_without_content_ends_script",
         R"J([{"content":"1","type":3},{"type":4},{"content":"1","type":3}])J",
         {"Sleep (ms) :1"},
         {},
         {1, 100},
         "ok,failed,skipped",
         true},
        {"entry_without_type_ends_script", R"J([{"content":"1"}])J", {}, {}, {}, "failed", true},
        {"empty_array_still_pauses", "[]", {}, {}, {500}, ""},
        {"not_an_array_runs_nothing", R"J({"type":3})J", {}, {}, {500}, ""},
        {"unguarded_raise_ends_script",
         R"J([{"content":"kw","type":4},{"content":"raise","type":16},{"type":14}])J",
         {"FindElementByID :kw"},
         {"POST " + s + "/element", "GET " + s + "/element/E-kw/attribute/raise"},
         {100},
         "ok,failed,skipped",
         true},
    };
}

// A parameterized fixture with no state of its own; each case brings its script and expectations.
class ActionStep : public ::testing::TestWithParam<StepCase> {};

} // namespace

// Each case runs in a fresh harness, so no element, pause or request carries over from another
// case.
TEST_P(ActionStep, LinesRequestsPausesAndOutcome) {
    const auto& c = GetParam();
    ScriptHarness h;
    h.run(c.script);
    EXPECT_EQ(h.observer.lines, c.lines);
    EXPECT_EQ(h.driverRequests(), c.requests);
    EXPECT_EQ(h.sleeper.pauses(), c.pauses);
    EXPECT_EQ(h.outcomes(), c.outcomes);
    EXPECT_EQ(h.threw, c.endsProfile);
}

// Each instance is named after its case's `name` field, so those names must be unique valid
// test-name text.
INSTANTIATE_TEST_SUITE_P(Types, ActionStep, ::testing::ValuesIn(stepCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A line break is sent as U+E007, the WebDriver Enter key (bytes EE 80 87). A quote, a Chinese
// character and é each go in their own request. Each of the five characters is followed by a
// single 179 ms pause.
TEST(ActionInterpreter, TypingSendsOneCharacterPerRequestWithEnterForLineBreaks) {
    ScriptHarness h;
    h.random = [](int n) { return n - 1; }; // the longest base pause, never an extra one
    h.run("[{\"content\":\"kw\",\"type\":4},{\"content\":\"a\\n\\\"\\u6d4f\u00e9\",\"type\":6}]");
    std::vector<std::string> texts;
    for (const auto& r : h.webDriver.requests())
        if (r.path.ends_with("/value"))
            texts.push_back(nlohmann::json::parse(r.body).at("text").get<std::string>());
    EXPECT_EQ(texts, (Lines{"a", "\xee\x80\x87", "\"", "浏", "é"}));
    EXPECT_EQ(h.sleeper.pauses(), (Pauses{100, 179, 179, 179, 179, 179, 100, 500}));
}

// Both scroll requests carry the same scrollBy(0,300) body, so the distance covered grows only
// with the number of repeats.
TEST(ActionInterpreter, PageDownScrollsFurtherEveryTime) {
    ScriptHarness h;
    h.run(R"J([{"content":"2","type":12}])J");
    auto requests = h.webDriver.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests)
        EXPECT_EQ(r.body, R"J({"script":"window.scrollBy(0,300)","args":[]})J");
}

// An empty screenshot content saves to the program folder's ScreenShot/<id>.bmp. The id is
// percent-encoded for '.', '/' and '\', and the first letter of the name CON is encoded too, while
// '_' is kept. The bytes written are a PNG despite the .bmp name.
TEST(ActionInterpreter, DefaultScreenshotGoesToTheProgramFolderUnderASafeName) {
    struct Case {
        const char* profileId;
        const char* fileName;
    } cases[] = {{"p1", "p1.bmp"},
                 {"../../etc/x", "%2E%2E%2F%2E%2E%2Fetc%2Fx.bmp"},
                 {"a\\b", "a%5Cb.bmp"},
                 {"a_b", "a_b.bmp"},
                 {"CON", "%43ON.bmp"}};
    // A new harness for each case keeps the ScreenShot folder to the single file this case writes,
    // which the count at the end relies on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profileId);
        ScriptHarness h;
        h.run(R"J([{"content":"","type":8}])J", c.profileId);
        auto expected = h.programDir / "ScreenShot" / c.fileName;
        EXPECT_EQ(h.observer.lines, (Lines{"ScreenShot :" + expected.string()}));
        std::ifstream file(expected, std::ios::binary);
        std::string head(8, '\0');
        ASSERT_TRUE(file.read(head.data(), 8));
        EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
        ASSERT_EQ(h.result.steps.size(), 1u);
        EXPECT_EQ(h.result.steps[0].screenshotFile, expected.string());
        EXPECT_EQ(h.outcomes(), "ok");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(h.programDir / "ScreenShot"), {}), 1);
    }
}

// A plain file named ScreenShot blocks creating the folder. The line is still logged first, the
// step fails without ending the script, and no driver request is sent.
TEST(ActionInterpreter, AScreenshotFolderThatCannotBeCreatedFailsTheStepAfterItsLine) {
    ScriptHarness h;
    ASSERT_TRUE(platform::writeFileAtomically(h.programDir / "ScreenShot", "a file, not a folder"));
    h.run(R"J([{"content":"","type":8},{"content":"1","type":3}])J");
    const auto expected = h.programDir / "ScreenShot" / "p1.bmp";
    EXPECT_EQ(h.observer.lines, (Lines{"ScreenShot :" + expected.string(), "Sleep (ms) :1"}));
    EXPECT_EQ(h.outcomes(), "failed,ok");
    EXPECT_FALSE(h.threw);
    EXPECT_EQ(
        h.result.steps.at(0).error.english().rfind("cannot create the folder " + (h.programDir / "ScreenShot").string() +
                                                       static_cast<char>(std::filesystem::path::preferred_separator),
                                                   0),
        0u)
        << h.result.steps.at(0).error;
    EXPECT_TRUE(h.webDriver.requests().empty());
}

// A content path is used as given. A path into a missing folder fails only its own step, and the
// script goes on to the wait.
TEST(ActionInterpreter, NamedScreenshotAndAFailingOneIsGuarded) {
    ScriptHarness h;
    auto named = (h.programDir / "shot.png").string();
    auto unwritable = (h.programDir / "no-such-folder" / "x.png").string();
    // Through JSON strings: a Windows path's backslashes are escaped.
    h.run(nlohmann::json::array({{{"content", named}, {"type", 8}},
                                 {{"content", unwritable}, {"type", 8}},
                                 {{"content", "1"}, {"type", 3}}})
              .dump());
    EXPECT_EQ(h.observer.lines, (Lines{"ScreenShot :" + named, "ScreenShot :" + unwritable, "Sleep (ms) :1"}));
    EXPECT_TRUE(std::filesystem::exists(named));
    EXPECT_EQ(h.outcomes(), "ok,failed,ok");
    EXPECT_FALSE(h.result.steps.at(1).error.empty());
}

// Type 0 logs the content unchanged and goes through the DevTools fake rather than the WebDriver
// session.
TEST(ActionInterpreter, OpenWebAddressLogsTheContentAndAsksTheDebuggersHost) {
    ScriptHarness h;
    h.run(R"J([{"content":"127.0.0.1:8080/start.html","type":0}])J");
    EXPECT_EQ(h.observer.lines, (Lines{"127.0.0.1:8080/start.html"}));
    // No page target: GET and PUT of the target list, a 1500 ms pause, both again; the connection to no
    // address fails after its 10 ms pause and nothing is sent.
    Lines asked;
    for (const auto& r : h.devTools.requests())
        asked.push_back(r.method + " " + r.target);
    EXPECT_EQ(asked, (Lines{"GET /json/list", "PUT /json/list", "GET /json/list", "PUT /json/list"}));
    EXPECT_EQ(h.sleeper.pauses(), (Pauses{1500, 10, 100, 500}));
    EXPECT_TRUE(h.driverRequests().empty());
    // Nothing was sent: the step failed, and says why.
    EXPECT_EQ(h.outcomes(), "failed");
    EXPECT_EQ(h.result.steps.at(0).error, "the browser has no page target");
}

// The stop request goes through the local API with the profile id percent-encoded: the space
// becomes %20 and & becomes %26.
TEST(ActionInterpreter, ExitBrowserClearsThenStopsTheProfile) {
    ScriptHarness h;
    h.run(R"J([{"type":17},{"content":"1","type":3}])J", "p 1&x");
    ASSERT_EQ(h.localApi.requests().size(), 1u);
    EXPECT_EQ(h.localApi.requests()[0].target, "/api/v1/profile/stop?profileId=p%201%26x");
    EXPECT_EQ(h.observer.lines, (Lines{"stopped", "Sleep (ms) :1"}));
    EXPECT_EQ(h.outcomes(), "ok,ok");

    ScriptHarness down;
    // When stop is answered with a 500, no "stopped" line is logged and three 50 ms pauses are
    // added after the opening 500 ms. The step fails but the run does not throw.
    down.localApi.onStop(test::FakeResponse{500, "no"});
    down.run(R"J([{"type":17}])J");
    EXPECT_TRUE(down.observer.lines.empty());
    EXPECT_EQ(down.sleeper.pauses(), (Pauses{500, 50, 50, 50, 100, 500}));
    EXPECT_EQ(down.outcomes(), "failed");
    EXPECT_EQ(down.result.steps.at(0).error, "the profile stop request failed");
    EXPECT_FALSE(down.threw);
}

// Setting the stop flag while the first step is logging does not cut that step short. The two
// remaining steps are marked skipped without being started, and the closing 500 ms pause still
// happens.
TEST(ActionInterpreter, StopIsReadBeforeEachStepOnly) {
    ScriptHarness h;
    h.observer.onLine = [&](const std::string& line) {
        if (line == "Sleep (ms) :60000")
            h.terminated = true;
    };
    h.run(R"J([{"content":"60000","type":3},{"content":"kw","type":4},{"content":"1","type":3}])J");
    EXPECT_EQ(h.observer.lines, (Lines{"Sleep (ms) :60000"}));
    EXPECT_EQ(h.sleeper.pauses(), (Pauses{60000, 100, 500}));
    EXPECT_EQ(h.outcomes(), "ok,skipped,skipped");
    EXPECT_TRUE(h.driverRequests().empty());
    // A step start is recorded as "<index>/<step count> <type>", and only the first step got one.
    EXPECT_EQ(h.observer.stepStarts, (Lines{"0/3 3"}));
}

// The element found in the first run is gone in the second, so sending keys and clicking both do
// nothing and no request follows the first find.
TEST(ActionInterpreter, CurrentElementDoesNotOutliveItsScript) {
    ScriptHarness h;
    h.run(R"J([{"content":"kw","type":4}])J");
    h.run(R"J([{"content":"abc","type":6},{"content":"","type":7}])J");
    EXPECT_EQ(h.observer.lines, (Lines{"FindElementByID :kw"}));
    EXPECT_EQ(h.driverRequests(), (Lines{"POST /session/s1/element"}));
}

// An unknown type such as 99 gets an empty name, and content that is not a string is stored as its
// compact JSON text.
TEST(ActionInterpreter, StepResultsNameTheStep) {
    ScriptHarness h;
    h.run(R"J([{"content":"missing","type":4},{"content":"x","type":99},{"content":{"a":1},"type":10}])J");
    ASSERT_EQ(h.observer.steps.size(), 3u);
    const auto& first = h.observer.steps[0];
    EXPECT_EQ(first.index, 0u);
    EXPECT_EQ(first.type, 4);
    EXPECT_EQ(first.name, "FindElementByID");
    EXPECT_EQ(first.content, "missing");
    EXPECT_EQ(first.outcome, runner::StepOutcome::NotFound);
    EXPECT_EQ(h.observer.steps[1].name, "");
    EXPECT_EQ(h.observer.steps[2].content, R"J({"a":1})J");
    EXPECT_EQ(h.observer.stepStarts, (Lines{"0/3 4", "1/3 99", "2/3 10"}));
    EXPECT_EQ(h.result.steps.size(), 3u);
}

// The lines are still logged without a session. The wait and the script fail with "http request
// error", and the find reports not-found instead of failing.
TEST(ActionInterpreter, WithoutASessionStepsLogAndFail) {
    ScriptHarness h;
    h.driver.SetPort(1); // nothing listens there
    h.run(R"J([{"content":"250","type":2},{"content":"return 1","type":10},{"content":"kw","type":4}])J");
    EXPECT_EQ(h.observer.lines,
              (Lines{"Implicitly Wait :250", "ExecuteScript :return 1", "FindElementByID :kw", "Can't find :kw"}));
    EXPECT_EQ(h.outcomes(), "failed,failed,not-found");
    EXPECT_EQ(h.result.steps[0].error, "http request error");
}

TEST(ActionInterpreter, ScreenshotOnFailureFollowsEveryFailedOrMissedStepAndNothingElse) {
    // The fake's screenshot answer is either a one-pixel PNG or a WebDriver error object whose
    // message is "no page".
    const std::string shot = R"J({"value":")J" + std::string(test::kOnePixelPng) + R"J("})J";
    const std::string refused = R"J({"value":{"error":"unknown error","message":"no page"}})J";
    struct Case {
        const char* name;
        bool option;
        std::string profileId;
        std::string script;
        std::string screenshotAnswer;
        const char* outcomes;
        std::vector<std::string> files; // expected failure screenshots, by file name; "" for a step without one
        bool refusedShot = false;       // the picture could not be taken
        // Whether the run is expected to throw, which is true only for the case whose step ends
        // the script.
        bool threw = false;
    } cases[] = {
        {"off_takes_no_picture",
         false,
         "p1",
         R"J([{"content":"missing","type":4},{"content":"fail()","type":10},{"content":"1","type":3}])J",
         shot,
         "not-found,failed,ok",
         {"", "", ""}},
        {"not_found_and_failed",
         true,
         "p1",
         R"J([{"content":"missing","type":4},{"content":"fail()","type":10},{"content":"1","type":3}])J",
         shot,
         "not-found,failed,ok",
         {"p1-step1-failed.png", "p1-step2-failed.png", ""}},
        {"unsafe_profile_id",
         true,
         "../x",
         R"J([{"content":"1","type":3},{"content":"missing","type":4}])J",
         shot,
         "ok,not-found",
         {"", "%2E%2E%2Fx-step2-failed.png"}},
        {"step_ending_the_script",
         true,
         "p1",
         R"J([{"content":"12a,800","type":1},{"content":"1","type":3}])J",
         shot,
         "failed,skipped",
         {"p1-step1-failed.png", ""},
         false,
         true},
        {"picture_refused_changes_no_outcome",
         true,
         "p1",
         R"J([{"content":"missing","type":4},{"content":"1","type":3}])J",
         refused,
         "not-found,ok",
         {"", ""},
         true},
    };
    // Each case gets its own harness, with the option and the screenshot answer set before the
    // script runs.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptHarness h;
        h.screenshotOnFailure = c.option;
        h.webDriver.on("GET", kS + "/screenshot", c.screenshotAnswer);
        h.run(c.script, c.profileId);
        EXPECT_EQ(h.outcomes(), c.outcomes);
        EXPECT_EQ(h.threw, c.threw);
        ASSERT_EQ(h.result.steps.size(), c.files.size());
        std::size_t pictures = 0;
        for (std::size_t i = 0; i < c.files.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            const auto& step = h.result.steps[i];
            // An empty expected name means this step must have no failure screenshot path
            // recorded.
            if (c.files[i].empty()) {
                EXPECT_EQ(step.failureScreenshotFile, "");
                continue;
            }
            ++pictures;
            // Failure pictures are named <encoded profile id>-step<n>-failed.png, with n counting
            // steps from 1, in the ScreenShot folder.
            const auto expected = (h.programDir / "ScreenShot" / c.files[i]).string();
            EXPECT_EQ(step.failureScreenshotFile, expected);
            EXPECT_EQ(step.failureScreenshotError, "");
            std::string bytes;
            {
                auto read = platform::readWholeFile(expected);
                ASSERT_TRUE(read.ok()) << read.message();
                bytes = read.valueOr(std::string());
            }
            EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
            EXPECT_NE(std::find(h.observer.lines.begin(), h.observer.lines.end(), "Failure ScreenShot :" + expected),
                      h.observer.lines.end());
        }
        // Counts screenshot requests. Normally there is one per picture saved; a refused picture
        // still costs exactly one request but leaves no file and only an error naming the refusal.
        std::size_t requested = 0;
        for (const auto& request : h.driverRequests())
            requested += request == "GET " + kS + "/screenshot" ? 1 : 0;
        if (c.refusedShot) {
            EXPECT_EQ(requested, 1u);
            EXPECT_EQ(h.result.steps[0].failureScreenshotFile, "");
            EXPECT_NE(h.result.steps[0].failureScreenshotError.english().find("no page"), std::string::npos)
                << h.result.steps[0].failureScreenshotError;
            EXPECT_EQ(h.observer.lines.back(), "Sleep (ms) :1"); // the script went on
            EXPECT_FALSE(std::filesystem::exists(h.programDir / "ScreenShot" / "p1-step1-failed.png"));
        } else {
            EXPECT_EQ(requested, pictures);
        }
        // With the option off, not even the ScreenShot folder is created, and the log holds only
        // the steps' own lines.
        if (!c.option) {
            EXPECT_FALSE(std::filesystem::exists(h.programDir / "ScreenShot"));
            EXPECT_EQ(h.observer.lines, (Lines{"FindElementByID :missing", "Can't find :missing",
                                               "ExecuteScript :fail()", "Sleep (ms) :1"}));
        }
    }
}
