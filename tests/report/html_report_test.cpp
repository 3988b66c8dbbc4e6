/*
 * Checks htmlReport against hand-built RunReports: its profile and step counters and status cards,
 * the escaping of every text that comes from outside, and whether screenshots are embedded as
 * base64 or linked relative to the report folder. It also covers how failure screenshots and their
 * errors are shown, and the wording in Chinese and English. Pictures serves file contents from a
 * map through the PictureReader option, so embedding depends only on the bytes a test registers.
 * One test also checks that failure-screenshot fields and run metadata survive reportJson and
 * reportFromJson and show up in junitXml.
 */
#include "report/html_report.h"
#include "report/report_merge.h"
#include "report_test_support.h"

#include <gtest/gtest.h>

#include <map>

using namespace zelvane::report;
using namespace zelvane::runner;
using zelvane::report::testing::occurrences;
using zelvane::report::testing::profile;

namespace {

// The PNG signature, with an explicit length of 8, plus 40 filler bytes makes 48 bytes that the
// report recognises as a picture by content.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'p');

// Every step takes 120 ms, which the wall-time fallback below relies on.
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

// The pictures a test names, by path.
struct Pictures {
    std::map<std::string, std::string> files;
    // The lambda captures this, so the Pictures object must outlive the reader; a path not in the
    // map gives nullopt, which the report shows as not found.
    PictureReader reader() const {
        return [this](const std::string& path) -> std::optional<std::string> {
            auto it = files.find(path);
            return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
    }
};

} // namespace

TEST(HtmlReport, CountsProfilesByStatusAndStepsByOutcome) {
    RunReport report;
    // Profiles a (ok and skipped) and e count as ok; b's not-found step and c's failure make them
    // failed; d did not start. There are 6 steps in total: 3 ok, 2 failed (not-found included) and
    // 1 skipped.
    report.profiles = {profile("a", true, {step(0, StepOutcome::Ok), step(1, StepOutcome::Skipped)}),
                       profile("b", true, {step(0, StepOutcome::Ok), step(1, StepOutcome::NotFound)}),
                       profile("c", true, {step(0, StepOutcome::Failed, "boom")}), profile("d", false, {}),
                       profile("e", true, {step(0, StepOutcome::Ok)})};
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
        EXPECT_NE(html.find("id=\"" + id + "\">" + std::to_string(value) + "<"), std::string::npos);
    }
    EXPECT_EQ(occurrences(html, "<section class=\"card ok\""), 2u);
    EXPECT_EQ(occurrences(html, "<section class=\"card failed\""), 2u);
    EXPECT_EQ(occurrences(html, "<section class=\"card not-started\""), 1u);
    // Step index 0 is shown as step 1, with the error after the bold label.
    EXPECT_NE(html.find("step 1 (FindElementByID) failed</b>: boom"), std::string::npos);
    EXPECT_NE(html.find("step 2 (FindElementByID) not-found</b>"), std::string::npos);
    EXPECT_NE(html.find("status busy"), std::string::npos);
    // Without a wall time the steps' sum stands in for it: 6 steps of 120 ms.
    EXPECT_NE(html.find("steps took <b id=\"wall\">0.7 s</b>"), std::string::npos);
}

TEST(HtmlReport, EveryTextFromOutsideIsEscaped) {
    // Tags, both quote kinds, an event attribute and an already-escaped entity; the string is
    // placed in every text field the report prints, including the script name and the start time.
    const std::string attack = "<script>alert(1)</script>\"'><img src=x onerror=alert(2)>&amp;";
    RunReport report;
    ProfileResult p = profile(attack, true, {step(0, StepOutcome::Failed, attack)});
    p.error = attack;
    p.steps[0].content = attack;
    p.steps[0].name = attack;
    // As a screenshot path it becomes a link, since no reader is set. Each segment is
    // percent-encoded, the entity included as %26amp%3B, and the slashes are kept.
    p.steps[0].screenshotFile = attack;
    p.steps[0].failureScreenshotError = attack;
    report.profiles = {p};
    HtmlReportOptions options;
    options.scriptName = attack;
    options.startedAt = attack;
    const std::string html = htmlReport(report, options);
    // No copy of the string survives unescaped, and no injected image tag appears.
    EXPECT_EQ(html.find(attack), std::string::npos);
    EXPECT_EQ(html.find("<img src=x"), std::string::npos);
    EXPECT_EQ(occurrences(html, "<script"), 1u); // the report's own
    // The screenshot path is linked, percent-encoded by segment: no quote or bracket reaches the markup.
    EXPECT_NE(html.find("src=\"%3Cscript%3Ealert%281%29%3C/script%3E%22%27%3E%3Cimg%20src%3Dx%20onerror%3Dalert%282%"
                        "29%3E%26amp%3B\""),
              std::string::npos);
}

TEST(HtmlReport, PicturesAreEmbeddedUpToTheLimitsAndLinkedRelativeToTheReportBeyond) {
    Pictures pictures;
    pictures.files["/r/out/ScreenShot/small.bmp"] = kPng;
    pictures.files["/r/out/ScreenShot/big one.png"] = kPng + std::string(200, 'x');
    pictures.files["/r/other/second small.png"] = kPng;
    pictures.files["/r/out/not-a-picture.png"] = "hello";
    pictures.files["/r/out/javascript:alert(1)"] = kPng + std::string(200, 'x');
    // There is one step per file, in this order; the order matters because the total limit is
    // spent on the first picture that fits.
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
    options.reportFolder = "/r/out";
    options.embedPictureLimit = 100;            // the big ones are linked
    options.embedTotalLimit = kPng.size() + 10; // only the first small one fits
    options.readPicture = pictures.reader();
    const std::string html = htmlReport(report, options);

    // small.bmp is 48 bytes, under both limits, and is embedded as png because of its content
    // despite its name. second small.png is also 48 bytes, but 48 + 48 = 96 passes the total of
    // 58, so it is linked.
    EXPECT_EQ(occurrences(html, "src=\"data:image/png;base64,"), 1u);
    struct Link {
        const char* what;
        const char* src;
    } links[] = {{"over the picture limit", "src=\"ScreenShot/big%20one.png\""},
                 {"over the total limit, another folder", "src=\"../other/second%20small.png\""},
                 {"not a known picture format", "src=\"not-a-picture.png\""},
                 {"a scheme in the name stays a path", "src=\"javascript%3Aalert%281%29\""}};
    // Linked paths are relative to /r/out, with spaces, the colon and the parentheses
    // percent-encoded, so the javascript: name stays a relative path.
    for (const auto& link : links) {
        SCOPED_TRACE(link.what);
        EXPECT_EQ(occurrences(html, link.src), 1u);
    }
    // A file the reader cannot find is named by its full path and gets no image, which leaves five
    // thumbnails for six steps.
    EXPECT_NE(html.find("/r/out/gone.png (not found)"), std::string::npos);
    EXPECT_EQ(occurrences(html, "<img class=\"thumb\""), 5u);
}

#ifdef _WIN32
// On Windows a picture on another drive or share than the report has no relative link: it gets a file
// address, never a "D%3A/..." path that would point inside the report's folder.
TEST(HtmlReport, APictureOnAnotherDriveIsLinkedByItsFileAddress) {
    // A different drive, a network share, and a file under the report's own folder on drive C.
    const char* files[] = {"D:\\shots\\big one.png", "\\\\server\\share\\big.png", "C:\\r\\out\\ScreenShot\\big.png"};
    Pictures pictures;
    std::vector<StepResult> steps;
    for (const char* file : files) {
        pictures.files[file] = kPng + std::string(200, 'x');
        steps.push_back(step(steps.size(), StepOutcome::Ok));
        steps.back().screenshotFile = file;
    }
    RunReport report;
    report.profiles = {profile("p", true, steps)};
    HtmlReportOptions options;
    options.reportFolder = "C:\\r\\out";
    options.embedPictureLimit = 100; // every picture is linked
    options.readPicture = pictures.reader();
    const std::string html = htmlReport(report, options);
    // Backslashes become slashes in file addresses, and the space is still encoded.
    EXPECT_EQ(occurrences(html, "src=\"file:///D:/shots/big%20one.png\""), 1u) << html;
    EXPECT_EQ(occurrences(html, "src=\"file://server/share/big.png\""), 1u);
    EXPECT_EQ(occurrences(html, "src=\"ScreenShot/big.png\""), 1u);
}
#endif

TEST(HtmlReport, FailureScreenshotsAndTheirFailuresAreShown) {
    Pictures pictures;
    pictures.files["/o/ScreenShot/p-step1-failed.png"] = kPng;
    RunReport report;
    // Step 1 (not found) has a failure screenshot that the reader can supply; step 2 only has the
    // error from trying to take one.
    report.profiles = {profile("p", true, {step(0, StepOutcome::NotFound), step(1, StepOutcome::Failed, "x")})};
    report.profiles[0].steps[0].failureScreenshotFile = "/o/ScreenShot/p-step1-failed.png";
    report.profiles[0].steps[1].failureScreenshotError = "no page";
    HtmlReportOptions options;
    options.reportFolder = "/o";
    options.readPicture = pictures.reader();
    const std::string html = htmlReport(report, options);
    EXPECT_NE(html.find("alt=\"step 1 failed\""), std::string::npos);
    // The error appears in parentheses after the fixed text.
    EXPECT_NE(html.find("step 2 failed: no screenshot taken (no page)"), std::string::npos);
}

TEST(RunReportFailureScreenshots, JsonCarriesThemOnlyWhenTakenOrTriedAndReadsThemBack) {
    RunReport report;
    // A report without failure screenshots, script name, start time or wall time writes none of
    // those keys and no run object, and its JUnit output has no system-out.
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
    // The round trip keeps each field and rewrites the same JSON text.
    const auto back = reportFromJson(reportJson(report));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->profiles[0].steps[0].failureScreenshotFile, "/o/ScreenShot/p-step1-failed.png");
    EXPECT_EQ(back->profiles[0].steps[1].failureScreenshotError, "no page");
    EXPECT_EQ(back->scriptName, "demo.json");
    EXPECT_EQ(back->startedAt, "2026-01-02 03:04:05");
    EXPECT_EQ(back->wallMilliseconds, 4321);
    EXPECT_EQ(reportJson(*back), reportJson(report));
    const std::string junit = junitXml(report);
    // JUnit gets one system-out with an attachment line for the screenshot file and a line for the
    // error, with the newlines written as &#10;.
    EXPECT_NE(junit.find("<system-out>[[ATTACHMENT|/o/ScreenShot/p-step1-failed.png]]&#10;step 2: no failure "
                         "screenshot: no page&#10;</system-out>"),
              std::string::npos)
        << junit;
}

// A Chinese run's report: captions, action names and the tool's own reasons in Chinese, the driver's text
// as written, the markup (classes, ids, data) as in English.
TEST(HtmlReport, IsWrittenInTheRunsLanguage) {
    RunReport report;
    // Step 2 becomes a Click of type 7 whose error is the driver's verbatim text, which stays in
    // English; its screenshot error is a reason with two arguments.
    ProfileResult clicked = profile("a", true, {step(0, StepOutcome::Ok), step(1, StepOutcome::Failed)});
    clicked.steps[1].type = 7;
    clicked.steps[1].name = "Click";
    clicked.steps[1].error = Reason::verbatim("element not interactable");
    clicked.steps[1].failureScreenshotError = Reason(ReasonId::CannotCreateFolder, {"/o/ScreenShot/", "Not a directory"});
    ProfileResult refused = profile("b", false, {});
    refused.error = Reason(ReasonId::ProfileNotStarted, {"busy"});
    ProfileResult stopped = profile("c", false, {});
    stopped.error = Reason(ReasonId::StoppedBeforeProfile);
    // Both b and c did not start, so the not-started counter is 2; the failed profile list read
    // adds a message of its own.
    report.profiles = {clicked, refused, stopped};
    report.profileListFailed = true;
    HtmlReportOptions options;
    options.language = Language::SimplifiedChinese;
    options.scriptName = "demo.json";
    // The wall time comes from the options: 2500 ms is shown as 2.5 seconds.
    options.wallMilliseconds = 2500;
    const std::string html = htmlReport(report, options);

    for (const char* text :
         {"<html lang=\"zh-CN\">", "<h1>zelvanetool-run 运行报告</h1>", "<span>脚本 <b id=\"script\">demo.json</b>",
          "总用时 <b id=\"wall\">2.5 秒</b>", "id=\"count-not-started\">2</b>未启动</div>",
          "id=\"count-steps-failed\">1</b>步骤失败</div>", "<span class=\"badge\">失败</span>",
          "<div class=\"why profile-error\">配置文件未启动：状态为 busy</div>",
          "<div class=\"why profile-error\">运行在此配置文件开始前已停止</div>",
          "<b>第 2 步（点击）失败</b>：element not interactable", "<th>操作</th><th>内容</th><th>结果</th>",
          "<tr class=\"failed\"><td>2</td><td>点击</td>", "<td>失败</td><td>element not interactable</td>",
          "第 2 步失败：未能截图（无法创建文件夹 /o/ScreenShot/：Not a directory）", "无法读取线上配置文件列表。",
          "> 只显示失败</label>", "alt=\"原始大小\""}) {
        SCOPED_TRACE(text);
        EXPECT_NE(html.find(text), std::string::npos);
    }
    // None of the English captions or names may leak into the Chinese page.
    for (const char* english : {"not started", "the profile was not started", "steps failed", "failures only",
                                "wall time", "step 2", "Click"})
        EXPECT_EQ(html.find(english), std::string::npos) << english;

    // English by default, and in English the reasons are their stored texts.
    options.language = Language::English;
    const std::string english = htmlReport(report, options);
    // A copy that takes the language of default-constructed options renders the same page as
    // English, which shows that English is the default.
    EXPECT_EQ(htmlReport(report, [&] {
                  HtmlReportOptions plain = options;
                  plain.language = HtmlReportOptions{}.language;
                  return plain;
              }()),
              english);
    for (const char* text : {"<html lang=\"en\">", "the profile was not started: status busy",
                             "<b>step 2 (Click) failed</b>: element not interactable",
                             "step 2 failed: no screenshot taken (cannot create the folder /o/ScreenShot/: Not a "
                             "directory)"})
        EXPECT_NE(english.find(text), std::string::npos) << text;
}
