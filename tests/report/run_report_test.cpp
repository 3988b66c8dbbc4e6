/*
 * Checks how a run report is judged, written and read back. It covers the profile and run
 * verdicts, the JSON form with its totals, the JUnit XML form with its escaping, and loading
 * report files within a size bound with errors in English and Simplified Chinese. `sampleReport`
 * builds three profiles that most tests share: one that passes, one with a not-found and a failed
 * step whose id and error hold XML specials and a control byte, and one that never started. The
 * last test hands the JUnit text to the host's python3 XML parser to prove it is well-formed.
 */
#include "report/run_report.h"
#include "report/report_merge.h"

#include "platform/atomic_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#ifndef _WIN32
#include <unistd.h>
#endif

using namespace zelvane::report;
using namespace zelvane::runner;

namespace {

// Builds a step whose content is "c" plus its index and whose time is a fixed 250 ms, so report
// times can be counted: two steps give a testcase time of 0.500 and four give a suite time of
// 1.000.
StepResult step(std::size_t index, int type, const char* name, StepOutcome outcome, const char* error = "") {
    StepResult s;
    s.index = index;
    s.type = type;
    s.name = name;
    s.content = "c" + std::to_string(index);
    s.outcome = outcome;
    s.error = error;
    s.milliseconds = 250;
    return s;
}

// The passing profile has an ok and a skipped step; the bad one has a not-found step and a failed
// step; the refused one has no steps and only an error. That gives 3 profiles, 2 started, 2 failed
// and 4 steps, one of each outcome.
RunReport sampleReport() {
    RunReport report;
    ProfileResult good;
    good.profileId = "good";
    good.started = true;
    good.driverPath = "/opt/chromedriver104";
    good.sessionOpened = true;
    good.steps = {step(0, 4, "FindElementByID", StepOutcome::Ok), step(1, 6, "SendKey", StepOutcome::Skipped)};
    // The screenshot file is set empty on purpose, so the JSON must still write the key with an
    // empty string.
    good.steps[0].screenshotFile = "";
    ProfileResult bad;
    // The id holds &, ", < and >, so the JUnit test can check that each of them is escaped inside
    // the name attribute.
    bad.profileId = "b&d\"<x>";
    bad.started = true;
    bad.steps = {step(0, 4, "FindElementByID", StepOutcome::NotFound),
                 step(1, 10, "ExecuteScript", StepOutcome::Failed, "javascript error: x\x01")};
    ProfileResult refused;
    refused.profileId = "r";
    refused.error = "the profile was not started: status busy";
    report.profiles = {good, bad, refused};
    return report;
}

} // namespace

// Going by these checks, a profile fails when it never started or has a not-found or failed step,
// but not for a skipped step. A run succeeds only when no profile failed and the profile list did
// not fail.
TEST(RunReport, SuccessNeedsEveryProfileStartedAndNoFailedStep) {
    RunReport report = sampleReport();
    EXPECT_FALSE(profileFailed(report.profiles[0]));
    EXPECT_TRUE(profileFailed(report.profiles[1]));
    EXPECT_TRUE(profileFailed(report.profiles[2]));
    EXPECT_FALSE(runSucceeded(report));
    // Keeping only the first profile leaves an ok and a skipped step, which shows a skipped step
    // does not fail the run.
    report.profiles.resize(1);
    EXPECT_TRUE(runSucceeded(report));
    report.profileListFailed = true;
    EXPECT_FALSE(runSucceeded(report));
    // A report with no profiles at all still counts as a success.
    EXPECT_TRUE(runSucceeded(RunReport{}));
}

TEST(RunReport, JsonHoldsEveryProfileStepAndTotals) {
    auto json = nlohmann::json::parse(reportJson(sampleReport()));
    EXPECT_FALSE(json["succeeded"].get<bool>());
    ASSERT_EQ(json["profiles"].size(), 3u);
    const auto& good = json["profiles"][0];
    EXPECT_EQ(good["id"], "good");
    EXPECT_EQ(good["driverPath"], "/opt/chromedriver104");
    EXPECT_TRUE(good["sessionOpened"].get<bool>());
    // Each step is written with all eight fields, including the empty error and screenshot file.
    // The outcome appears as lower-case text.
    EXPECT_EQ(good["steps"][1], (nlohmann::json{{"index", 1},
                                                {"type", 6},
                                                {"name", "SendKey"},
                                                {"content", "c1"},
                                                {"outcome", "skipped"},
                                                {"error", ""},
                                                {"milliseconds", 250},
                                                {"screenshotFile", ""}}));
    // The JSON keeps the \x01 control byte as it is, while the JUnit form replaces it.
    EXPECT_EQ(json["profiles"][1]["steps"][1]["error"], "javascript error: x\x01");
    // "started" is 2 because the refused profile never started, and "failedProfiles" counts both
    // the bad and the refused profile.
    EXPECT_EQ(json["totals"], (nlohmann::json{{"profiles", 3},
                                              {"started", 2},
                                              {"failedProfiles", 2},
                                              {"steps", 4},
                                              {"ok", 1},
                                              {"notFound", 1},
                                              {"failed", 1},
                                              {"skipped", 1}}));
}

TEST(RunReport, JunitNamesTheFailedStepsEscaped) {
    std::string xml = junitXml(sampleReport());
    // Using rfind with position 0 checks that the text starts with this prefix. The suite has one
    // test per profile (3), two failures, and a time of 4 steps × 250 ms = 1.000 s.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuite name=\"zelvanetool-run\" tests=\"3\" "
                        "failures=\"2\" errors=\"0\" time=\"1.000\">\n",
                        0),
              0u)
        << xml;
    // A passing profile's testcase has no failure child, and its time of 0.500 comes from its two
    // 250 ms steps.
    EXPECT_NE(xml.find("<testcase classname=\"zelvanetool-run\" name=\"good\" time=\"0.500\">\n  </testcase>"),
              std::string::npos);
    EXPECT_NE(xml.find("name=\"b&amp;d&quot;&lt;x&gt;\""), std::string::npos);
    // Failing steps are joined with "; ", numbered from 1 (index 0 becomes "step 1"), and each
    // names its outcome and any error after a colon. The \x01 byte has become U+FFFD (EF BF BD).
    EXPECT_NE(xml.find("<failure message=\"step 1 (FindElementByID) not-found; step 2 (ExecuteScript) failed: "
                       "javascript error: x\xEF\xBF\xBD\"/>"),
              std::string::npos)
        << xml;
    // A profile that never started gets a failure whose message is "not started: " followed by its
    // error.
    EXPECT_NE(xml.find("<failure message=\"not started: the profile was not started: status busy\"/>"),
              std::string::npos);

    RunReport listFailed;
    listFailed.profileListFailed = true;
    // A failed profile list shows up as a testcase of its own named "online profile list".
    EXPECT_NE(junitXml(listFailed).find("name=\"online profile list\""), std::string::npos);
    // When no reason is set, the JSON leaves the profileListError key out entirely.
    EXPECT_EQ(reportJson(listFailed).find("profileListError"), std::string::npos);

    // Why the list failed: in the JUnit message and the JSON report, and read back from it.
    listFailed.profileListError = Reason(ReasonId::ListAnswerUnreadable, {"invalid <token>"});
    // The reason is written inside a fixed lead-in, and its argument's < and > are escaped.
    EXPECT_NE(junitXml(listFailed).find("<failure message=\"the online profile list could not be read: the profile "
                                        "list answer could not be read: invalid &lt;token&gt;\"/>"),
              std::string::npos)
        << junitXml(listFailed);
    // The reason survives a trip through JSON and back, and merging with an empty report keeps it.
    const auto back = reportFromJson(reportJson(listFailed));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->profileListError, listFailed.profileListError);
    EXPECT_EQ(mergeReports({RunReport{}, *back}).profileListError, listFailed.profileListError);
}

// A report file is read back up to its bound; past it, it is refused by its size and named.
TEST(RunReport, ReportFileIsReadUpToItsBound) {
    zelvane::test::TempDir dir{"zelvane-report-file"};
    RunReport report;
    ProfileResult profile;
    profile.profileId = "p1";
    report.profiles.push_back(profile);
    std::string json = reportJson(report);
    const std::string path = (dir.path() / "report.json").string();
    // JSON allows trailing whitespace, so padding with blanks to exactly kMaxReportFileBytes still
    // parses as the same report.
    json.resize(kMaxReportFileBytes, ' '); // blanks after the JSON: exactly at the bound
    ASSERT_TRUE(zelvane::platform::writeFileAtomically(path, json));
    // Asks to release the padded buffer before the file is read back, so two copies of the bound's
    // size are not held at once.
    json.clear();
    json.shrink_to_fit();
    const auto atBound = readReportFile(path);
    ASSERT_TRUE(atBound) << atBound.message();
    ASSERT_EQ(atBound->profiles.size(), 1u);
    EXPECT_EQ(atBound->profiles[0].profileId, "p1");

    // Growing the file by one byte past the bound makes it refused on size alone; the message
    // names the path and the 64 MiB limit.
    std::filesystem::resize_file(path, kMaxReportFileBytes + 1);
    const auto over = readReportFile(path);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.message(), "cannot read " + path + ": larger than 64 MiB");

    // A file that cannot be read says the system's reason; one that holds no report says so.
    const std::string missing = (dir.path() / "missing.json").string();
    const std::string notReport = (dir.path() / "list.json").string();
    ASSERT_TRUE(zelvane::platform::writeFileAtomically(notReport, "[1, 2]"));
    // Three cases: a missing file, a directory, and valid JSON that is not a report. The Chinese
    // text wraps the system's reason, which stays in English, with a full-width colon.
    const struct {
        std::string path, english, chinese;
    } unreadable[] = {
        {missing, "cannot read " + missing + ": No such file or directory",
         "无法读取 " + missing + "：No such file or directory"},
        {dir.path().string(), "cannot read " + dir.path().string() + ": Is a directory",
         "无法读取 " + dir.path().string() + "：Is a directory"},
        {notReport, "cannot read " + notReport + " as a report", "无法将 " + notReport + " 作为报告读取"},
    };
    for (const auto& c : unreadable) {
        const auto unread = readReportFile(c.path);
        ASSERT_FALSE(unread) << c.path;
        EXPECT_EQ(unread.message(), c.english);
        EXPECT_EQ(unread.error().text(zelvane::base::Language::SimplifiedChinese), c.chinese);
    }
}

// Beyond the five XML specials, tab and newline become numeric character references, so attribute
// values keep them.
TEST(RunReport, XmlEscape) {
    EXPECT_EQ(xmlEscape("a&b<c>d\"e'f\tg\nh"), "a&amp;b&lt;c&gt;d&quot;e&apos;f&#9;g&#10;h");
    // The control byte 0x1f becomes U+FFFD, while a valid Chinese character passes through
    // unchanged.
    EXPECT_EQ(xmlEscape("中\x1f"), "中\xEF\xBF\xBD");
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(xmlEscape("a\xff"
                        "b"),
              "a" + fffd + "b");                                          // a stray byte
    // Each byte of an overlong two-byte form is replaced on its own, giving two replacements.
    EXPECT_EQ(xmlEscape("\xC0\xAF"), fffd + fffd);                        // an overlong form
    // A surrogate written as three bytes gives three replacements, one per byte.
    EXPECT_EQ(xmlEscape("\xED\xA0\x80"), fffd + fffd + fffd);             // a surrogate
    // The non-characters U+FFFE and U+FFFF are each replaced whole by a single U+FFFD.
    EXPECT_EQ(xmlEscape("\xEF\xBF\xBE|\xEF\xBF\xBF"), fffd + "|" + fffd); // non-characters
    // A sequence cut short after two of its three bytes gives one replacement per byte present.
    EXPECT_EQ(xmlEscape("\xE4\xB8"), fffd + fffd);                        // a cut sequence
    // Valid four-byte and two-byte sequences are kept unchanged.
    EXPECT_EQ(xmlEscape("😀é"), "😀é");
}

// Puts invalid UTF-8, control bytes, a NUL, non-characters and XML specials into ids and errors,
// then asks python's minidom to parse the JUnit text. An exit status of 0 means the document is
// well-formed.
TEST(RunReport, JunitIsWellFormedWhateverTheTextsHold) {
#ifdef _WIN32
    GTEST_SKIP() << "the document is parsed by the host's python3, which a Windows program cannot count on";
#else
    // Skips rather than fails when python3 or its minidom module is missing.
    if (std::system("python3 -c 'import xml.dom.minidom' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no python3 with xml.dom.minidom to parse the document";
    RunReport report = sampleReport();
    report.profiles[0].profileId = "id\xff\xfe\x01\xEF\xBF\xBE<&>";
    // The literal holds an embedded NUL, so the string is built from the array's size minus only
    // the terminator, keeping the bytes after the NUL.
    static const char kError[] = "bad \xC0\xAF\xED\xA0\x80\x1b[0m\x00 end";
    report.profiles[1].steps[1].error = std::string(kError, sizeof kError - 1);
    report.profiles[2].error = "cut \xE4\xB8";
    const std::string xml = junitXml(report);
    // mkstemp writes a unique name over the XXXXXX in this buffer and opens the file, which is why
    // the path is a writable char array.
    char path[] = "/tmp/zelvane-junit-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, xml.data(), xml.size()), static_cast<ssize_t>(xml.size()));
    ::close(fd);
    const std::string command =
        std::string("python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' ") + path;
    // minidom raises on a malformed document, which makes python exit with a nonzero status.
    const int status = std::system(command.c_str());
    ::unlink(path);
    EXPECT_EQ(status, 0) << xml;
#endif
}
