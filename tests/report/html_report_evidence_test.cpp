// The report's parts for a night's run: the failed profiles first with the reasons to filter by, the step
// tables of later cards carried as data, the timeline, and the failing step's panel with what the page showed.
#include "report/html_report.h"
#include "report/report_merge.h"
#include "report_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>

using namespace zelvane::report;
using namespace zelvane::runner;
using zelvane::report::testing::occurrences;
using zelvane::report::testing::profile;

namespace {

// A startMs of -1 marks a step as not measured: the JSON then omits startMs, and the timeline
// draws no bar for it.
StepResult step(std::size_t index, StepOutcome outcome, long long startMs, long long ms, long long pauseMs = 0) {
    StepResult s;
    s.index = index;
    s.type = 4;
    s.name = "FindElementByID";
    s.content = "c" + std::to_string(index);
    s.outcome = outcome;
    s.milliseconds = ms;
    s.startMs = startMs;
    s.pauseMs = pauseMs;
    return s;
}

// The address and title hold markup characters so the panel's escaping shows, and the saved page
// sits under /run so it can be linked relative to a report folder there.
FailureEvidence sampleEvidence() {
    FailureEvidence evidence;
    evidence.url = "https://shop.example/pay?x=1&y=<b>";
    evidence.title = "Pay <now>";
    evidence.pageFile = "/run/ScreenShot/p1-step2-failed.html";
    evidence.console = {"error: Uncaught Error: boom", "    at https://shop.example/app.js:3:9"};
    return evidence;
}

} // namespace

TEST(ReportEvidence, JsonCarriesTimelineAndEvidenceOnlyWhenMeasuredAndReadsThemBack) {
    RunReport report;
    report.profiles = {profile("p1", true, {step(0, StepOutcome::Ok, -1, 100), step(1, StepOutcome::NotFound, -1, 50)})};
    // With nothing measured and no evidence, none of the three optional keys may appear anywhere
    // in the text.
    const std::string plain = reportJson(report);
    for (const char* member : {"startMs", "pauseMs", "evidence"})
        EXPECT_EQ(plain.find(member), std::string::npos) << member;

    // Now the steps are measured: step 0 ran from 0 with 30 ms of pauses, step 1 from 200, and
    // step 1 carries evidence with a cut console and a page error.
    report.profiles[0].steps[0].startMs = 0;
    report.profiles[0].steps[0].pauseMs = 30;
    report.profiles[0].steps[1].startMs = 200;
    FailureEvidence evidence = sampleEvidence();
    evidence.consoleCut = true;
    evidence.pageError = Reason::verbatim("cut at 5 MiB");
    report.profiles[0].steps[1].evidence = evidence;
    const std::string json = reportJson(report);
    const auto parsed = nlohmann::json::parse(json);
    EXPECT_EQ(parsed["profiles"][0]["steps"][1]["startMs"], 200);
    EXPECT_EQ(parsed["profiles"][0]["steps"][0]["pauseMs"], 30);
    EXPECT_EQ(parsed["profiles"][0]["steps"][1]["evidence"]["title"], "Pay <now>");
    EXPECT_EQ(parsed["profiles"][0]["steps"][1]["evidence"]["console"][1], "    at https://shop.example/app.js:3:9");
    EXPECT_FALSE(parsed["profiles"][0]["steps"][0].contains("evidence"));

    // report merge keeps every reference as it was.
    const auto back = reportFromJson(json);
    ASSERT_TRUE(back);
    // Merging two read-back copies yields two profiles; the second one's step keeps the evidence
    // fields, the cut flag and the page error's text.
    const RunReport merged = mergeReports({*back, *back});
    ASSERT_EQ(merged.profiles.size(), 2u);
    const auto& read = merged.profiles[1].steps[1];
    ASSERT_TRUE(read.evidence);
    EXPECT_EQ(read.evidence->pageFile, evidence.pageFile);
    EXPECT_EQ(read.evidence->url, evidence.url);
    EXPECT_EQ(read.evidence->console, evidence.console);
    EXPECT_TRUE(read.evidence->consoleCut);
    EXPECT_EQ(read.evidence->pageError.english(), "cut at 5 MiB");
    EXPECT_EQ(read.startMs, 200);
    // Writing the read-back report again gives the same text, so the round trip loses nothing.
    EXPECT_EQ(reportJson(*back), json);
}

// The step at index 1 is shown as step 2, so the panel's data-step is 2; the panel is open and
// also holds the failure screenshot.
TEST(ReportEvidence, PanelShowsTheAddressAsTextAndLinksTheSavedPage) {
    RunReport report;
    ProfileResult p = profile("p1", true, {step(0, StepOutcome::Ok, 0, 100), step(1, StepOutcome::Failed, 200, 50)});
    p.steps[1].failureScreenshotFile = "/run/ScreenShot/p1-step2-failed.png";
    p.steps[1].evidence = sampleEvidence();
    // The address gets a javascript: scheme, a closing quote and a script tag, to check that it
    // ends up only as escaped text.
    p.steps[1].evidence->url = "javascript:alert(1)//\"><script>x()</script>";
    report.profiles = {p};
    HtmlReportOptions options;
    options.reportFolder = "/run";
    const std::string html = htmlReport(report, options);

    EXPECT_NE(html.find("<details class=\"evidence\" open data-step=\"2\"><summary>step 2: the page at the failure"),
              std::string::npos);
    // The address is text: no link anywhere leads to it, and its markup is escaped.
    EXPECT_NE(html.find("<dd class=\"url\">javascript:alert(1)//&quot;&gt;&lt;script&gt;x()&lt;/script&gt;</dd>"),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find("href=\"javascript"), std::string::npos);
    // The one script tag is the report's own.
    EXPECT_EQ(occurrences(html, "<script"), 1u);
    EXPECT_NE(html.find("<dd class=\"page-title\">Pay &lt;now&gt;</dd>"), std::string::npos);
    // The saved page's absolute path loses the /run report folder prefix and becomes a relative
    // link.
    EXPECT_NE(html.find("<a class=\"saved-page\" href=\"ScreenShot/p1-step2-failed.html\">"), std::string::npos);
    EXPECT_NE(html.find("<pre class=\"console\">error: Uncaught Error: boom\n    at https://shop.example/app.js:3:9\n"),
              std::string::npos);
    // The failure picture is in the panel, once.
    EXPECT_EQ(occurrences(html, "alt=\"step 2 failed\""), 1u);
    const auto panel = html.find("class=\"evidence\"");
    // The picture's alt text falls after the panel opens and before that panel's closing details
    // tag.
    EXPECT_GT(html.find("alt=\"step 2 failed\""), panel);
    EXPECT_LT(html.find("alt=\"step 2 failed\""), html.find("</details>", panel));
}

// Bars start and end where the steps did, as parts of the script's span; the runner's pauses are hatched.
TEST(ReportEvidence, TimelineBarsFollowTheSteps) {
    RunReport report;
    // The script's span runs from 0 to 4000 ms, the end of step 1. Step 0 gives 0/4000 = 0% margin
    // and 1000/4000 = 25% width; step 1 gives 1100/4000 = 27.5% and 2900/4000 = 72.5%. Its 725 ms
    // of pauses are 725/2900 = 25% of its own bar.
    report.profiles = {profile("p1", true, {step(0, StepOutcome::Ok, 0, 1000), step(1, StepOutcome::Ok, 1100, 2900, 725),
                                      step(2, StepOutcome::Skipped, -1, 0)})};
    const std::string html = htmlReport(report, HtmlReportOptions{});
    EXPECT_NE(html.find("<th>timeline</th>"), std::string::npos);
    EXPECT_NE(html.find("style=\"margin-left:0.00%;width:25.00%\""), std::string::npos) << html;
    EXPECT_NE(html.find("style=\"margin-left:27.50%;width:72.50%\""), std::string::npos);
    EXPECT_NE(html.find("<i class=\"pause\" style=\"width:25.00%\"></i>"), std::string::npos);
    // The bar's title spells out the start, the duration and the pauses, with the apostrophe
    // escaped as an entity.
    EXPECT_NE(html.find("title=\"step 2 (FindElementByID): from 1100 ms, 2900 ms, of which 725 ms the runner&apos;s "
                        "pauses\""),
              std::string::npos);
    EXPECT_EQ(occurrences(html, "class=\"bar\""), 2u); // a step not measured has no bar

    // Without measured steps there is no timeline at all.
    report.profiles[0].steps = {step(0, StepOutcome::Ok, -1, 1000)};
    EXPECT_EQ(htmlReport(report, HtmlReportOptions{}).find("timeline</th>"), std::string::npos);
}

TEST(ReportEvidence, FailedProfilesComeFirstWithTheirReasonsToFilterBy) {
    RunReport report;
    // There are six profiles: p1 and p4 end with a not-found step and p5 did not start, so three
    // fail.
    for (int i = 0; i < 6; ++i) {
        ProfileResult p = profile("p" + std::to_string(i), true, {step(0, StepOutcome::Ok, -1, 10)});
        if (i % 3 == 1)
            p.steps[0].outcome = StepOutcome::NotFound;
        if (i == 5) {
            p.started = false;
            p.steps.clear();
            p.error = Reason(ReasonId::ProfileNotStarted, {"busy"});
        }
        report.profiles.push_back(p);
    }
    const std::string html = htmlReport(report, HtmlReportOptions{});
    const auto list = html.find("<section id=\"failures\"><h2>Failed profiles (3)</h2>");
    ASSERT_NE(list, std::string::npos);
    EXPECT_LT(list, html.find("<section class=\"card"));
    // Cards are numbered from 1 in list order, so p1 links to card-2 and p5 to card-6; the reason
    // names the step one-based.
    EXPECT_NE(html.find("<a href=\"#card-2\">p1</a></td><td>failed</td><td>step 1 (FindElementByID) not-found</td>"),
              std::string::npos);
    EXPECT_NE(html.find("<a href=\"#card-6\">p5</a></td><td>not started</td><td>not started: the profile was not "
                        "started: status busy</td>"),
              std::string::npos);
    // The reasons, most frequent first, and each card names its own.
    EXPECT_NE(html.find("<option value=\"1\">step 1 (FindElementByID) not-found (2)</option><option value=\"2\">not "
                        "started: the profile was not started: status busy (1)</option>"),
              std::string::npos)
        << html;
    // Each failed card's data-reason is the value of its reason's option; an ok card has an empty
    // one.
    EXPECT_NE(html.find("id=\"card-5\" data-status=\"failed\" data-id=\"p4\" data-reason=\"1\""), std::string::npos);
    EXPECT_NE(html.find("id=\"card-1\" data-status=\"ok\" data-id=\"p0\" data-reason=\"\""), std::string::npos);
    // The filter controls exist, and at first every profile is counted as shown.
    for (const char* control : {"id=\"only-failures\"", "id=\"id-filter\"", "id=\"search\"",
                                "<b id=\"shown-count\">6</b> of 6 profiles shown"})
        EXPECT_NE(html.find(control), std::string::npos) << control;
}

// Past the first 200 cards a card's steps are data for the page's script: escaped like every other text,
// with the same numbers the table would show.
TEST(ReportEvidence, LaterCardsCarryTheirStepsAsData) {
    // Markup, both quote kinds and an ampersand go into the content of profile 201, the only card
    // past the 200 that get a table.
    const std::string attack = "</div><script>alert(1)</script>\"'&";
    RunReport report;
    for (int i = 0; i < 201; ++i)
        report.profiles.push_back(profile("p" + std::to_string(i), true, {step(0, StepOutcome::Ok, 0, 40, 10)}));
    report.profiles.back().steps[0].content = attack;
    const std::string html = htmlReport(report, HtmlReportOptions{});
    EXPECT_EQ(occurrences(html, "<table><thead>"), 200u);
    // So 200 cards have a rendered table, and exactly one carries data-steps instead.
    EXPECT_EQ(occurrences(html, "<div class=\"steps\" data-steps=\""), 1u);
    EXPECT_EQ(html.find(attack), std::string::npos);
    EXPECT_EQ(occurrences(html, "<script"), 1u);
    std::smatch data;
    ASSERT_TRUE(std::regex_search(html, data, std::regex("data-steps=\"([^\"]*)\"")));
    std::string json = data[1];
    // Entities are undone with &amp; last, so an escaped &amp;lt; becomes &lt; and is not turned
    // into < twice. The search resumes after the inserted text for the same reason.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
        for (auto at = json.find(from); at != std::string::npos; at = json.find(from, at + to.size()))
            json.replace(at, from.size(), to);
    }
    const auto steps = nlohmann::json::parse(json);
    // There is one row per step: the one-based number as text, the name, then the content back
    // unchanged. Further fields follow, where 40, 0 and 10 are the helper's milliseconds, start
    // and pause.
    EXPECT_EQ(steps, nlohmann::json::array({nlohmann::json::array({"1", "FindElementByID", attack, "ok", "ok", "", 40, 0, 10})}));
}
