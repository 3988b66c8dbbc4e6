// The steps that store, decide, repeat and clean up, run through the interpreter against the fake
// WebDriver: their log lines, the requests they cost, their outcomes and the values they leave.
#include "script_harness.h"

#include "runner/step_condition.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zelvane;
using test::ScriptHarness;
using Lines = std::vector<std::string>;
using Pauses = std::vector<long long>;
using Values = std::vector<std::pair<std::string, std::string>>;

namespace {

// Path prefix of the fake WebDriver's one session "s1"; every expected request path and every
// registered answer path is built on it, so a changed session id needs a change only here.
const std::string kS = "/session/s1";

// One script step as the interpreter reads it: a numeric step type and its content text, both
// written unchanged into the JSON step list.
struct Entry {
    int type;
    std::string content;
};

// Builds the JSON array the harness runs, one {"content","type"} object per entry in the given
// order; an empty vector gives "[]".
std::string scriptOf(const std::vector<Entry>& entries) {
    auto array = nlohmann::json::array();
    for (const auto& e : entries)
        array.push_back({{"content", e.content}, {"type", e.type}});
    return array.dump();
}

// A few WebDriver answers beside the fake browser's own.
struct Answer {
    // The method and exact path an answer is registered for with h.webDriver.on before the run,
    // and the raw JSON body returned for it in place of the fake's own answer.
    std::string method;
    std::string path;
    std::string body;
};

// One parameterized case: the steps to run, extra answers, and what the run must leave: observer
// lines in order, driver requests as "METHOD path", outcomes, stored values in storing order, and
// whether the profile ended by throwing.
struct FlowCase {
    const char* name;
    std::vector<Entry> steps;
    std::vector<Answer> answers;
    Lines lines;
    Lines requests;
    // Comma-joined outcome words compared with h.outcomes(); there need not be one per step, as
    // six steps in "if_found_after_a_miss_takes_else_without_asking_again" give three words.
    const char* outcomes;
    Values values;
    // Defaults to false; only the cases whose failure is not guarded, or whose block structure is
    // wrong, set it and list it last.
    bool endsProfile = false;
};

// The fake names a found element "E-" plus the searched value, so finding "kw" gives element E-kw,
// and this answer replaces the text the fake would give for it.
const Answer kText{"GET", kS + "/element/E-kw/text", R"({"value":"Balance 42"})"};
// Current-address answer shared by the cases that store the address and then use ${u}.
const Answer kUrl{"GET", kS + "/url", R"({"value":"http://x.test/home"})"};

// Each case's name becomes its test name through the INSTANTIATE lambda, so names must stay unique
// and hold only letters, digits and underscores.
std::vector<FlowCase> flowCases() {
    const std::string s = kS;
    // The request every element search costs: a POST to the session's element endpoint, whatever
    // the searched value.
    const std::string element = "POST " + s + "/element";
    return {
        {"store_text",
         {{4, "kw"}, {100, " t "}},
         {kText},
         {"FindElementByID :kw", "Store text : t "},
         {element, "GET " + s + "/element/E-kw/text"},
         "ok,ok",
         {{"t", "Balance 42"}}},
        {"store_text_without_element_stores_empty",
         {{100, "t"}, {3, "[${t}]"}},
         {},
         {"Store text :t", "Can't find :t", "Sleep (ms) :[]"},
         {},
         "not-found,ok",
         {{"t", ""}}},
        {"store_attribute_expands_the_attribute",
         {{4, "kw"}, {103, "a"}, {101, "h=${a}"}},
         {{"GET", s + "/url", R"({"value":"href"})"}},
         {"FindElementByID :kw", "Store address :a", "Store attribute :h=href"},
         {element, "GET " + s + "/url", "GET " + s + "/element/E-kw/attribute/href"},
         "ok,ok,ok",
         {{"a", "href"}, {"h", "http://example.test/href"}}},
        {"store_script_result_as_json_text",
         {{102, "r=return {a:1}"}, {102, "n=return null"}},
         {{"POST", s + "/execute/sync", R"({"value":{"a":1}})"}},
         {"Store script result :r=return {a:1}", "Store script result :n=return null"},
         {"POST " + s + "/execute/sync", "POST " + s + "/execute/sync"},
         "ok,ok",
         {{"r", R"({"a":1})"}, {"n", R"({"a":1})"}}},
        {"store_script_result_failing_is_guarded_and_stores_empty",
         {{102, "r=fail()"}, {3, "[${r}]"}},
         {},
         {"Store script result :r=fail()", "Sleep (ms) :[]"},
         {"POST " + s + "/execute/sync"},
         "failed,ok",
         {{"r", ""}}},
        {"stored_value_reaches_described_steps",
         {{103, "u"}, {10, "go('${u}')"}},
         {kUrl},
         {"Store address :u", "ExecuteScript :go('http://x.test/home')"},
         {"GET " + s + "/url", "POST " + s + "/execute/sync"},
         "ok,ok",
         {{"u", "http://x.test/home"}}},
        {"if_found_after_a_miss_takes_else_without_asking_again",
         {{4, "missing"}, {104, ""}, {3, "1"}, {106, ""}, {3, "2"}, {107, ""}},
         {},
         {"FindElementByID :missing", "Can't find :missing", "If found :", "Sleep (ms) :2"},
         {element},
         "not-found,ok,ok",
         {}},
        {"if_found_runs_its_block",
         {{4, "kw"}, {104, ""}, {3, "1"}, {106, ""}, {3, "2"}, {107, ""}},
         {},
         {"FindElementByID :kw", "If found :", "Sleep (ms) :1"},
         {element},
         "ok,ok,ok",
         {}},
        {"false_condition_skips_finds_and_pauses",
         {{105, "a == b"}, {4, "kw"}, {3, "5000"}, {7, ""}, {107, ""}, {3, "1"}},
         {},
         {"If :a == b", "Sleep (ms) :1"},
         {},
         "ok,ok",
         {}},
        {"condition_on_a_stored_value",
         {{103, "u"}, {105, "${u} contains x.test"}, {3, "1"}, {107, ""}},
         {kUrl},
         {"Store address :u", "If :${u} contains x.test", "Sleep (ms) :1"},
         {"GET " + s + "/url"},
         "ok,ok,ok",
         {{"u", "http://x.test/home"}}},
        {"value_holding_an_operator_is_compared_whole",
         {{102, "v=x"}, {105, "${v} == \"a == b\""}, {3, "1"}, {106, ""}, {3, "2"}, {107, ""}},
         {{"POST", s + "/execute/sync", R"({"value":"a == b"})"}},
         {"Store script result :v=x", "If :${v} == \"a == b\"", "Sleep (ms) :1"},
         {"POST " + s + "/execute/sync"},
         "ok,ok,ok",
         {{"v", "a == b"}}},
        {"numbers_compare_as_numbers",
         {{105, "10 > 9"}, {3, "1"}, {107, ""}, {105, "abc !contains b"}, {3, "2"}, {107, ""}},
         {},
         {"If :10 > 9", "Sleep (ms) :1", "If :abc !contains b"},
         {},
         "ok,ok,ok",
         {}},
        {"ordering_text_fails_unguarded",
         {{105, "abc < 5"}, {3, "1"}, {107, ""}},
         {},
         {"If :abc < 5"},
         {},
         "failed,skipped,skipped",
         {},
         true},
        {"condition_without_operator_fails",
         {{105, "abc"}, {107, ""}},
         {},
         {"If :abc"},
         {},
         "failed,skipped",
         {},
         true},
        {"repeat_counts_from_one",
         {{108, "3"}, {3, "${repeat_index}"}, {107, ""}},
         {},
         {"Repeat :3", "Sleep (ms) :1", "Sleep (ms) :2", "Sleep (ms) :3"},
         {},
         "ok,ok,ok,ok",
         {}},
        {"repeat_zero_runs_nothing",
         {{108, "0"}, {4, "kw"}, {107, ""}, {3, "1"}},
         {},
         {"Repeat :0", "Sleep (ms) :1"},
         {},
         "ok,ok",
         {}},
        {"repeat_count_not_a_number",
         {{103, "u"}, {108, "${u}"}, {107, ""}},
         {kUrl},
         {"Store address :u", "Repeat :http://x.test/home"},
         {"GET " + s + "/url"},
         "ok,failed,skipped",
         {{"u", "http://x.test/home"}},
         true},
        {"if_ending_just_before_its_repeats_end",
         {{108, "2"}, {105, "${repeat_index} == 2"}, {3, "9"}, {107, ""}, {107, ""}, {3, "1"}},
         {},
         {"Repeat :2", "If :${repeat_index} == 2", "If :${repeat_index} == 2", "Sleep (ms) :9", "Sleep (ms) :1"},
         {},
         "ok,ok,ok,ok,ok",
         {}},
        {"else_inside_repeat_inside_if",
         {{105, "a == a"},
          {108, "2"},
          {105, "${repeat_index} == 1"},
          {3, "1"},
          {106, ""},
          {3, "2"},
          {107, ""},
          {107, ""},
          {106, ""},
          {3, "7"},
          {107, ""}},
         {},
         {"If :a == a", "Repeat :2", "If :${repeat_index} == 1", "Sleep (ms) :1", "If :${repeat_index} == 1",
          "Sleep (ms) :2"},
         {},
         "ok,ok,ok,ok,ok,ok",
         {}},
        {"exit_loop_from_inside_an_if",
         {{108, "5"},
          {3, "${repeat_index}"},
          {105, "${repeat_index} == 2"},
          {109, ""},
          {107, ""},
          {107, ""},
          {3, "99"}},
         {},
         {"Repeat :5", "Sleep (ms) :1", "If :${repeat_index} == 2", "Sleep (ms) :2", "If :${repeat_index} == 2",
          "Exit loop", "Sleep (ms) :99"},
         {},
         "ok,ok,ok,ok,ok,ok,ok",
         {}},
        {"repeat_index_is_the_innermost_loops",
         {{108, "2"}, {108, "2"}, {3, "${repeat_index}"}, {107, ""}, {3, "${repeat_index}0"}, {107, ""}},
         {},
         {"Repeat :2", "Repeat :2", "Sleep (ms) :1", "Sleep (ms) :2", "Sleep (ms) :10", "Repeat :2", "Sleep (ms) :1",
          "Sleep (ms) :2", "Sleep (ms) :20"},
         {},
         "ok,ok,ok,ok,ok,ok,ok,ok,ok",
         {}},
        {"end_script_ends_cleanly",
         {{3, "1"}, {110, ""}, {3, "2"}, {112, ""}, {3, "3"}, {107, ""}},
         {},
         {"Sleep (ms) :1", "End script"},
         {},
         "ok,ok",
         {}},
        {"fail_profile_runs_on_failure",
         {{103, "u"}, {111, "no balance at ${u}"}, {3, "2"}, {112, ""}, {3, "3"}, {107, ""}},
         {kUrl},
         {"Store address :u", "Fail profile :no balance at http://x.test/home", "On failure", "Sleep (ms) :3"},
         {"GET " + s + "/url"},
         "ok,failed,skipped,ok,ok",
         {{"u", "http://x.test/home"}},
         true},
        {"unguarded_failure_runs_on_failure",
         {{112, ""}, {17, ""}, {107, ""}, {1, "12a,800"}, {3, "2"}},
         {},
         {"On failure", "stopped"},
         {"GET /sessions", "DELETE " + s + "/window", "DELETE " + s},
         "failed,skipped,ok,ok",
         {},
         true},
        {"guarded_failure_does_not_run_on_failure",
         {{10, "fail()"}, {112, ""}, {3, "3"}, {107, ""}, {3, "4"}},
         {},
         {"ExecuteScript :fail()", "Sleep (ms) :4"},
         {"POST " + s + "/execute/sync"},
         "failed,ok",
         {}},
        {"failure_inside_on_failure_ends_the_block",
         {{111, "first"}, {112, ""}, {1, "x,1"}, {3, "3"}, {107, ""}},
         {},
         {"Fail profile :first", "On failure"},
         {},
         "failed,ok,failed",
         {},
         true},
        {"blocks_that_do_not_match_run_nothing",
         {{3, "1"}, {107, ""}, {3, "2"}},
         {},
         {},
         {},
         "skipped,failed,skipped",
         {},
         true},
        {"loop_bound_counts_every_pass_of_a_nested_loop",
         {{108, "200"}, {108, "100"}, {107, ""}, {107, ""}},
         {},
         {},
         {},
         "",
         {},
         true},
    };
}

// Carries no state of its own; each case builds a fresh ScriptHarness, so no stored value or
// registered answer leaks between cases.
class FlowStep : public ::testing::TestWithParam<FlowCase> {};

} // namespace

// Answers are registered before the run because the harness's requests happen inside h.run; then
// the log, requests, outcomes and values are compared as a whole.
TEST_P(FlowStep, LinesRequestsOutcomesAndValues) {
    const auto& c = GetParam();
    ScriptHarness h;
    for (const auto& a : c.answers)
        h.webDriver.on(a.method, a.path, a.body);
    h.run(scriptOf(c.steps));
    // threw is the harness's record that the profile ended with a failure rather than running to
    // the end or being stopped.
    EXPECT_EQ(h.threw, c.endsProfile);
    // This case's log has thousands of lines, so its expected fields stay empty and only the
    // failing step, its reason and the count of inner Repeat lines are checked.
    if (std::string(c.name) == "loop_bound_counts_every_pass_of_a_nested_loop") {
        // 200 outer passes of 100 inner ones: the inner Repeat passes 10,000 times, then fails.
        const auto failed = std::find_if(h.result.steps.begin(), h.result.steps.end(),
                                         [](const auto& step) { return step.outcome == runner::StepOutcome::Failed; });
        ASSERT_NE(failed, h.result.steps.end());
        EXPECT_EQ(failed->error, "a loop ran more than 10000 times in this profile");
        // Index 1 is the inner Repeat, the second step, so the bound fails the loop that makes the
        // pass, not the outer one.
        EXPECT_EQ(failed->index, 1u);
        // 100 inner Repeats of 100 passes make exactly 10,000 passes; the 101st inner Repeat still
        // logs its line, and its first pass would be the 10,001st, so it fails.
        EXPECT_EQ(std::count(h.observer.lines.begin(), h.observer.lines.end(), "Repeat :100"), 101);
        return;
    }
    EXPECT_EQ(h.observer.lines, c.lines);
    EXPECT_EQ(h.driverRequests(), c.requests);
    EXPECT_EQ(h.outcomes(), c.outcomes);
    EXPECT_EQ(h.result.values, c.values);
}

// The third argument turns each case's name into its test name, so a failing case is reported by
// name and not by index.
INSTANTIATE_TEST_SUITE_P(Types, FlowStep, ::testing::ValuesIn(flowCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the 1 ms pause after the block appears among the pauses; the skipped 5000 ms pause and the
// skipped find cost nothing, and evaluating the condition sends no request.
TEST(FlowSteps, AFalseBranchCostsNoPauseAndAConditionNoRequest) {
    ScriptHarness h;
    h.run(scriptOf({{105, "1 >= 2"}, {3, "5000"}, {4, "kw"}, {107, ""}, {3, "1"}}));
    EXPECT_EQ(h.sleeper.pauses(), (Pauses{100, 1, 100, 500}));
    EXPECT_TRUE(h.driverRequests().empty());
}

// An empty Fail profile message falls back to the runner's own reason; a given message becomes a
// verbatim reason, kept as written in every language.
TEST(FlowSteps, FailProfileGivesItsMessageAsTheReason) {
    ScriptHarness h;
    h.run(scriptOf({{111, ""}, {111, "x"}}));
    ASSERT_FALSE(h.result.steps.empty());
    EXPECT_EQ(h.result.steps[0].error, "the script failed the profile");
    ScriptHarness named;
    named.run(scriptOf({{111, "balance missing"}}));
    EXPECT_EQ(named.result.steps.at(0).error, runner::Reason::verbatim("balance missing"));
}

// 32 nested Ifs run to the inner Sleep; a 33rd fails, at zero-based step 32, which is the 33rd If
// itself.
TEST(FlowSteps, BlocksNestAtMost32Deep) {
    for (int depth : {32, 33}) {
        SCOPED_TRACE(depth);
        // depth Ifs with an always-true condition, one Sleep, then depth End markers, so the
        // blocks nest exactly depth deep and always match.
        std::vector<Entry> steps(depth, Entry{105, "a == a"});
        steps.push_back({3, "1"});
        steps.insert(steps.end(), depth, Entry{107, ""});
        ScriptHarness h;
        h.run(scriptOf(steps));
        EXPECT_EQ(h.threw, depth > 32);
        if (depth > 32)
            EXPECT_EQ(h.result.steps.at(32).error, "blocks nest deeper than 32");
        else
            EXPECT_EQ(h.observer.lines.back(), "Sleep (ms) :1");
    }
}

// Exactly 1,048,576 bytes are stored; one byte more fails the store step but is guarded, so the
// next step still runs and nothing is stored.
TEST(FlowSteps, AStoredValueIsAtMostOneMebibyte) {
    for (std::size_t size : {std::size_t{1024 * 1024}, std::size_t{1024 * 1024 + 1}}) {
        SCOPED_TRACE(size);
        ScriptHarness h;
        // The script answer is a JSON string of size letters, so the stored value's length equals
        // size with no quoting added.
        h.webDriver.on("POST", kS + "/execute/sync", nlohmann::json{{"value", std::string(size, 'a')}}.dump());
        h.run(scriptOf({{102, "big=x"}, {3, "1"}}));
        EXPECT_FALSE(h.threw);
        if (size > 1024 * 1024) {
            EXPECT_EQ(h.outcomes(), "failed,ok");
            EXPECT_EQ(h.result.steps[0].error, "the value to store in ${big} is larger than 1 MiB");
            EXPECT_TRUE(h.result.values.empty());
        } else {
            EXPECT_EQ(h.outcomes(), "ok,ok");
            ASSERT_EQ(h.result.values.size(), 1u);
            EXPECT_EQ(h.result.values[0].second.size(), size);
        }
    }
}

// Setting terminated when the second pass logs its Sleep means the third pass never starts; a stop
// is not a failure, so threw stays false.
TEST(FlowSteps, StopIsReadBeforeEveryPass) {
    ScriptHarness h;
    h.observer.onLine = [&](const std::string& line) {
        if (line == "Sleep (ms) :2")
            h.terminated = true;
    };
    h.run(scriptOf({{108, "1000"}, {3, "${repeat_index}"}, {107, ""}}));
    EXPECT_EQ(h.observer.lines, (Lines{"Repeat :1000", "Sleep (ms) :1", "Sleep (ms) :2"}));
    EXPECT_FALSE(h.threw);
}

// Splitting before expansion keeps operators inside ${...} or quotes whole; quotes are removed,
// backslash escapes inside them undone, outer spaces trimmed; a missing operator or unclosed quote
// gives nullopt, and an empty left side is allowed.
TEST(StepCondition, SplitsAtTheOperatorBeforeExpanding) {
    using runner::ConditionOp;
    struct Case {
        const char* content;
        std::optional<runner::Condition> condition;
    } cases[] = {
        {"a == b", runner::Condition{"a", ConditionOp::Equal, "b"}},
        {"${x} != ${y}", runner::Condition{"${x}", ConditionOp::NotEqual, "${y}"}},
        {"${a==b} == c", runner::Condition{"${a==b}", ConditionOp::Equal, "c"}},
        {"\"a < b\" contains \"<\"", runner::Condition{"a < b", ConditionOp::Contains, "<"}},
        {"\"say \\\"hi\\\"\" == x", runner::Condition{"say \"hi\"", ConditionOp::Equal, "x"}},
        {"x !contains y", runner::Condition{"x", ConditionOp::NotContains, "y"}},
        {"1<=2", runner::Condition{"1", ConditionOp::LessOrEqual, "2"}},
        {" 3 >= 2 ", runner::Condition{"3", ConditionOp::GreaterOrEqual, "2"}},
        {"== b", runner::Condition{"", ConditionOp::Equal, "b"}},
        {"containsx", std::nullopt},
        {"abc", std::nullopt},
        {"\"open == b", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(runner::parseCondition(c.content), c.condition);
    }
}

// Ordering operators take only plain decimals with optional sign and leading spaces, so 1.50 <=
// 1.5 holds; exponents, hex, inf, nan, separators, empty text or a bare sign give nullopt, which
// makes the If step fail.
TEST(StepCondition, OrderingComparesNumbersOnly) {
    using runner::ConditionOp;
    EXPECT_EQ(runner::conditionHolds("10", ConditionOp::Greater, "9"), true);
    EXPECT_EQ(runner::conditionHolds(" 1.50", ConditionOp::LessOrEqual, "1.5"), true);
    EXPECT_EQ(runner::conditionHolds("-2", ConditionOp::Less, "+1"), true);
    // == compares the texts, so "10" and "10.0" differ even though they are equal as numbers.
    EXPECT_EQ(runner::conditionHolds("10", ConditionOp::Equal, "10.0"), false); // == compares text
    for (const char* notNumber : {"", "1e3", "0x10", "inf", "nan", "1,000", "1.2.3", "-"}) {
        SCOPED_TRACE(notNumber);
        EXPECT_EQ(runner::conditionHolds(notNumber, ConditionOp::Less, "5"), std::nullopt);
    }
}
