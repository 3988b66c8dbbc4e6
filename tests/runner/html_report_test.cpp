/*
 * Tests the HTML report built from a RunReport: its counts by profile status and step outcome,
 * escaping of every outside text, embedding or linking of screenshots under size limits, and
 * failure screenshots. A last test checks that the JSON report round-trips and that the JUnit
 * output carries failure screenshots. The helpers `step` and `profile` build results with a fixed
 * type and name and 120 ms per step. `occurrences` counts matches. `Pictures` serves file contents
 * by path through a PictureReader, so no disk is read.
 */
#include "runner/html_report.h"
#include "runner/report_merge.h"

#include <gtest/gtest.h>

#include <map>

using namespace zelvane::runner;

namespace {

// The eight-byte PNG signature plus 40 filler bytes, 48 bytes in all; the picture test sizes its
// limits against this length.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'p');

// Every step takes 120 ms, so a report without a wall time sums to n × 120; content "c" plus the
// index keeps steps apart.
StepResult step(std::size_t index, StepOutcome outcome, const std::string& error = "") {
    StepResult s;
    s.index = index;
    s.type = 4;
    s.name = "FindElementByID";
    s.content = "c" + std::to_string(index);
    s.outcome = outcome;
    s.error = error;
    s.milliseconds = 120;
    return s;
}

ProfileResult profile(const std::string& id, bool started, std::vector<StepResult> steps) {
    ProfileResult p;
    p.profileId = id;
    p.started = started;
    p.steps = std::move(steps);
    return p;
}

// Each search restarts one past the previous match's start, so overlapping matches each count.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The pictures a test names, by path.
struct Pictures {
    std::map<std::string, std::string> files;
    // The lambda captures this, so the Pictures object must outlive every use of the reader; an
    // unknown path gives nullopt, which the report shows as "(not found)".
    PictureReader reader() const {
        return [this](const std::string& path) -> std::optional<std::string> {
            auto it = files.find(path);
            return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
    }
};

} // namespace

// a (Ok, Skipped) and e (Ok) count as ok, b (NotFound) and c (Failed) as failed, and d as not
// started; steps are 6 = 3 ok + 2 failed (NotFound counts as failed) + 1 skipped.
TEST(HtmlReport, CountsProfilesByStatusAndStepsByOutcome) {
    RunReport report;
    report.profiles = {profile("a", true, {step(0, StepOutcome::Ok), step(1, StepOutcome::Skipped)}),
                       profile("b", true, {step(0, StepOutcome::Ok), step(1, StepOutcome::NotFound)}),
                       profile("c", true, {step(0, StepOutcome::Failed, "boom")}), profile("d", false, {}),
                       profile("e", true, {step(0, StepOutcome::Ok)})};
    // Index 3 is profile "d", the one not started; its error text must reach the page.
    report.profiles[3].error = "the profile was not started: status busy";
    const std::string html = htmlReport(report, {});
    for (const auto& [id, value] : std::vector<std::pair<std::string, int>>{{"count-profiles", 5},
                                                                            {"count-ok", 2},
                                                                            {"count-failed", 2},
                                                                            {"count-not-started", 1},
                                                                            {"count-steps", 6},
                                                                            {"count-steps-ok", 3},
                                                                            {"count-steps-failed", 2},
                                                                            {"count-steps-skipped", 1}}) {
        SCOPED_TRACE(id);
        // The closing "<" keeps a count of 5 from matching 50 or 56.
        EXPECT_NE(html.find("id=\"" + id + "\">" + std::to_string(value) + "<"), std::string::npos);
    }
    EXPECT_EQ(occurrences(html, "<section class=\"card ok\""), 2u);
    EXPECT_EQ(occurrences(html, "<section class=\"card failed\""), 2u);
    EXPECT_EQ(occurrences(html, "<section class=\"card not-started\""), 1u);
    // Steps are numbered from one in the page: index 0 shows as step 1.
    EXPECT_NE(html.find("step 1 (FindElementByID) failed</b>: boom"), std::string::npos);
    EXPECT_NE(html.find("step 2 (FindElementByID) not-found</b>"), std::string::npos);
    EXPECT_NE(html.find("status busy"), std::string::npos);
    // Without a wall time the steps' sum stands in for it: 6 steps of 120 ms.
    EXPECT_NE(html.find("steps took <b id=\"wall\">0.7 s</b>"), std::string::npos);
}

TEST(HtmlReport, EveryTextFromOutsideIsEscaped) {
    // The string mixes tags, both quote kinds and an entity, so finding it verbatim anywhere means
    // some field went out unescaped; "&amp;" checks that an existing entity is escaped again.
    const std::string attack = "<script>alert(1)</script>\"'><img src=x onerror=alert(2)>&amp;";
    RunReport report;
    ProfileResult p = profile(attack, true, {step(0, StepOutcome::Failed, attack)});
    p.error = attack;
    p.steps[0].content = attack;
    p.steps[0].name = attack;
    p.steps[0].screenshotFile = attack;
    p.steps[0].failureScreenshotError = attack;
    report.profiles = {p};
    HtmlReportOptions options;
    options.scriptName = attack;
    options.startedAt = attack;
    const std::string html = htmlReport(report, options);
    EXPECT_EQ(html.find(attack), std::string::npos);
    EXPECT_EQ(html.find("<img src=x"), std::string::npos);
    EXPECT_EQ(occurrences(html, "<script"), 1u); // the report's own
    // The screenshot path is linked, percent-encoded by segment: no quote or bracket reaches the markup.
    EXPECT_NE(html.find("src=\"%3Cscript%3Ealert%281%29%3C/script%3E%22%27%3E%3Cimg%20src%3Dx%20onerror%3Dalert%282%"
                        "29%3E%26amp%3B\""),
              std::string::npos);
}

// With kPng at 48 bytes, the 248-byte pictures exceed the 100-byte per-picture limit. The total
// limit of 58 admits small.bmp, but adding the second small one would reach 96. "hello" fails the
// content check even though its name ends in .png, while small.bmp is embedded as image/png
// despite its extension.
TEST(HtmlReport, PicturesAreEmbeddedUpToTheLimitsAndLinkedRelativeToTheReportBeyond) {
    Pictures pictures;
    pictures.files["/r/out/ScreenShot/small.bmp"] = kPng;
    pictures.files["/r/out/ScreenShot/big one.png"] = kPng + std::string(200, 'x');
    pictures.files["/r/other/second small.png"] = kPng;
    pictures.files["/r/out/not-a-picture.png"] = "hello";
    pictures.files["/r/out/javascript:alert(1)"] = kPng + std::string(200, 'x');
    std::vector<StepResult> steps;
    for (const char* file :
         {"/r/out/ScreenShot/small.bmp", "/r/out/ScreenShot/big one.png", "/r/other/second small.png",
          "/r/out/not-a-picture.png", "/r/out/gone.png", "/r/out/javascript:alert(1)"}) {
        steps.push_back(step(steps.size(), StepOutcome::Ok));
        steps.back().screenshotFile = file;
    }
    RunReport report;
    report.profiles = {profile("p", true, steps)};
    HtmlReportOptions options;
    // Linked paths are written relative to this folder, so /r/other/... becomes ../other/....
    options.reportFolder = "/r/out";
    options.embedPictureLimit = 100;            // the big ones are linked
    options.embedTotalLimit = kPng.size() + 10; // only the first small one fits
    options.readPicture = pictures.reader();
    const std::string html = htmlReport(report, options);

    // Only small.bmp is embedded.
    EXPECT_EQ(occurrences(html, "src=\"data:image/png;base64,"), 1u);
    struct Link {
        const char* what;
        const char* src;
    } links[] = {{"over the picture limit", "src=\"ScreenShot/big%20one.png\""},
                 {"over the total limit, another folder", "src=\"../other/second%20small.png\""},
                 {"not a known picture format", "src=\"not-a-picture.png\""},
                 {"a scheme in the name stays a path", "src=\"javascript%3Aalert%281%29\""}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.what);
        EXPECT_EQ(occurrences(html, link.src), 1u);
    }
    EXPECT_NE(html.find("/r/out/gone.png (not found)"), std::string::npos);
    // Six steps, less gone.png, which has no picture to show.
    EXPECT_EQ(occurrences(html, "<img class=\"thumb\""), 5u);
}

// Step 0 has a failure screenshot file, which gets alt text naming step 1; step 1 has only an
// error, which is shown as text.
TEST(HtmlReport, FailureScreenshotsAndTheirFailuresAreShown) {
    Pictures pictures;
    pictures.files["/o/ScreenShot/p-step1-failed.png"] = kPng;
    RunReport report;
    report.profiles = {profile("p", true, {step(0, StepOutcome::NotFound), step(1, StepOutcome::Failed, "x")})};
    report.profiles[0].steps[0].failureScreenshotFile = "/o/ScreenShot/p-step1-failed.png";
    report.profiles[0].steps[1].failureScreenshotError = "no page";
    HtmlReportOptions options;
    options.reportFolder = "/o";
    options.readPicture = pictures.reader();
    const std::string html = htmlReport(report, options);
    EXPECT_NE(html.find("alt=\"step 1 failed\""), std::string::npos);
    EXPECT_NE(html.find("step 2 failed: no screenshot taken (no page)"), std::string::npos);
}

// Unset failure-screenshot fields and unset run data leave no keys in the JSON and no system-out
// in the JUnit XML; once set, they survive the round trip.
TEST(RunReportFailureScreenshots, JsonCarriesThemOnlyWhenTakenOrTriedAndReadsThemBack) {
    RunReport report;
    report.profiles = {profile("p", true, {step(0, StepOutcome::NotFound), step(1, StepOutcome::Failed, "x")})};
    const std::string plain = reportJson(report);
    EXPECT_EQ(plain.find("failureScreenshot"), std::string::npos);
    EXPECT_EQ(plain.find("\"run\""), std::string::npos);
    EXPECT_EQ(junitXml(report).find("system-out"), std::string::npos);

    report.profiles[0].steps[0].failureScreenshotFile = "/o/ScreenShot/p-step1-failed.png";
    report.profiles[0].steps[1].failureScreenshotError = "no page";
    report.scriptName = "demo.json";
    report.startedAt = "2026-01-02 03:04:05";
    report.wallMilliseconds = 4321;
    const auto back = reportFromJson(reportJson(report));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->profiles[0].steps[0].failureScreenshotFile, "/o/ScreenShot/p-step1-failed.png");
    EXPECT_EQ(back->profiles[0].steps[1].failureScreenshotError, "no page");
    EXPECT_EQ(back->scriptName, "demo.json");
    EXPECT_EQ(back->startedAt, "2026-01-02 03:04:05");
    EXPECT_EQ(back->wallMilliseconds, 4321);
    // Writing the read-back report gives the same text, so reading loses or reorders no field.
    EXPECT_EQ(reportJson(*back), reportJson(report));
    const std::string junit = junitXml(report);
    // The attachment marker carries the screenshot path, and each line ends in the &#10; entity.
    EXPECT_NE(junit.find("<system-out>[[ATTACHMENT|/o/ScreenShot/p-step1-failed.png]]&#10;step 2: no failure "
                         "screenshot: no page&#10;</system-out>"),
              std::string::npos)
        << junit;
}
