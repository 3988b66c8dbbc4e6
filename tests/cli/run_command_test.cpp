// zelvanetool-run run, as a real process against fake local and online APIs on 127.0.0.1.
#include "platform/atomic_file.h"
#include "platform/process.h"
#include "report/report_merge.h"
#include "support/environment.h"
#include "support/fake_http_server.h"
#include "tool_process.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zelvane::platform::Process;
using zelvane::test::FakeHttpServer;
using zelvane::test::FakeResponse;
using zelvane::test::RecordedRequest;
using Lines = std::vector<std::string>;

using Outcome = zelvane::test::ToolOutcome;

// Runs zelvanetool-run run and report html as child processes in one temporary directory per test.
// FakeHttpServer stands in for the local profile API, a browser's debugging endpoint and the
// online profile list. The fixture writes scripts, tables and token files, and start, finish and
// run pass arguments through startTool and finishTool, with standard input read from a chosen
// file. Tests check exit statuses, the exact log and summary text, and the JSON, JUnit, HTML and
// CSV outputs. They also check that tokens and secret values never appear. stamped matches log
// lines that carry a date-and-time prefix before the expected text.
bool stamped(const std::string& line, const std::string& text) {
    static const std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d )");
    // The prefix is 20 characters: a 19-character date and time and one blank. For the text "done"
    // the line must be exactly 24 characters, and nothing may follow the text.
    return line.size() == 20 + text.size() && std::regex_match(line.substr(0, 20), stamp) &&
           line.compare(20, std::string::npos, text) == 0;
}

class RunCommandTest : public ::testing::Test {
protected:
    // A failed write is reported, but the path is still returned.
    fs::path file(const std::string& name, std::string_view bytes) {
        const fs::path p = dir_ / name;
        EXPECT_TRUE(zelvane::platform::writeFileAtomically(p, bytes));
        return p;
    }

    // "run" is put in front of args. Standard input comes from /dev/null unless a file is given,
    // so reading it ends at once.
    Process start(const std::vector<std::string>& args, const fs::path& stdinFile = "/dev/null") {
        std::vector<std::string> withCommand{"run"};
        withCommand.insert(withCommand.end(), args.begin(), args.end());
        return zelvane::test::startTool(dir_, withCommand, stdinFile);
    }

    // start and finish are separate so a test can act on the running process between them.
    Outcome finish(Process& p) { return zelvane::test::finishTool(p, dir_); }

    Outcome run(const std::vector<std::string>& args, const fs::path& stdinFile = "/dev/null") {
        Process p = start(args, stdinFile);
        return finish(p);
    }

    // Each call rewrites script.json, so a later call replaces the script an earlier one wrote.
    std::string scriptFile(const std::string& text = R"([{"content":"0","type":3}])") {
        return file("script.json", text).string();
    }

    zelvane::test::TempDir tempDir_{"zelvane-run"};
    fs::path dir_ = tempDir_.path();
};

std::string portOf(const FakeHttpServer& server) {
    return std::to_string(server.port());
}

} // namespace

// Every case must fail with status 2 before any work is done. The cases are: missing --script or
// --profiles; both a list and --all-profiles; --all-profiles with no token; --token or
// --token-file with --profiles; an unknown --lang or option; --profiles with no value; a stray
// argument; a missing or blank token file; and an encoding that is unknown or given without
// --data.
TEST_F(RunCommandTest, UsageErrorsGiveStatusTwoTheReasonAndWhereTheHelpIs) {
    const std::string s = scriptFile();
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--profiles", "a"},
        {"--script", s},
        {"--script", s, "--profiles", "a", "--all-profiles", "--token", "t"},
        {"--script", s, "--all-profiles"},
        {"--script", s, "--profiles", "a", "--token", "t"},
        {"--script", s, "--profiles", "a", "--lang", "fr"},
        {"--script", s, "--profiles", "a", "--colour"},
        {"--script", s, "--profiles"},
        {"--script", s, "--all-profiles", "SECRET-9"},
        {"--script", s, "--profiles", "a", "--token-file", s},
        {"--script", s, "--all-profiles", "--token-file", (dir_ / "no-such-file").string()},
        {"--script", s, "--all-profiles", "--token-file", file("empty-token", "\n").string()},
        {"--script", s, "--profiles", "a", "--data", s, "--data-encoding", "latin1"},
        {"--script", s, "--profiles", "a", "--data-encoding", "gbk"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(::testing::PrintToString(args));
        Outcome o = run(args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        // The stray argument after --all-profiles looks like a token, and it must never be echoed.
        EXPECT_EQ(o.err.find("SECRET-9"), std::string::npos);
        EXPECT_EQ(o.err.rfind("zelvanetool-run run: ", 0), 0u) << o.err;
        // The reason on one line, then where the usage is; the usage line itself is not repeated.
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 2) << o.err;
        EXPECT_TRUE(o.err.ends_with("\nTry 'zelvanetool-run run --help' for more information.\n")) << o.err;
        EXPECT_EQ(o.err.find("--script FILE|-"), std::string::npos) << o.err;
    }
}

TEST_F(RunCommandTest, UnreadableOrEmptyScriptIsRefused) {
    // The system's reason follows the name (no permission likewise; this test may run as root, which
    // reads every file).
    struct Unreadable {
        std::string script, err;
    } unreadable[] = {
        {(dir_ / "nope.json").string(),
         "zelvanetool-run run: cannot read script file " + (dir_ / "nope.json").string() +
             ": No such file or directory\n"},
        {dir_.string(), "zelvanetool-run run: cannot read script file " + dir_.string() + ": Is a directory\n"},
    };
    for (const Unreadable& u : unreadable) {
        SCOPED_TRACE(u.script);
        Outcome o = run({"--script", u.script, "--profiles", "a"});
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, u.err);
    }
    const auto big = dir_ / "big.json";
    // A one-byte file grown to one byte past kMaxScriptFileBytes, so it is refused by size; the
    // message gives the bound as 64 MiB.
    std::ofstream(big).put('[');
    fs::resize_file(big, zelvane::platform::kMaxScriptFileBytes + 1);
    Outcome tooLarge = run({"--script", big.string(), "--profiles", "a"});
    EXPECT_EQ(tooLarge.status, 2);
    EXPECT_EQ(tooLarge.err,
              "zelvanetool-run run: cannot read script file " + big.string() + ": larger than 64 MiB\n");

    // An empty array, an empty file and text that is not JSON all get the same message.
    for (const char* text : {"[]", "", "not json"}) {
        SCOPED_TRACE(text);
        Outcome empty = run({"--script", scriptFile(text), "--profiles", "a"});
        EXPECT_EQ(empty.status, 2);
        EXPECT_EQ(empty.out, "");
        EXPECT_EQ(empty.err, "zelvanetool-run run: the script has no steps\n");
    }
}

// --log-file holds exactly what the log printed, with Chinese text as UTF-8; a second run appends to it,
// so an earlier run's log is never written over. A log file that cannot be opened stops the run before it
// starts, and without the option no file is made.
TEST_F(RunCommandTest, TheLogFileHoldsThePrintedLogAndIsAppendedTo) {
    // Each answer has a stray x before its JSON and holds Chinese text, and still counts as a
    // refusal. The log file must hold the same bytes as standard output.
    FakeHttpServer localApi([](const RecordedRequest&) { return FakeResponse{200, R"(x{"status":"忙"})"}; });
    const auto log = dir_ / "night.log";
    const std::vector<std::string> args{"--script", scriptFile(), "--profiles", "a;b", "--port", portOf(localApi),
                                        "--parallel", "2", "--start-spacing", "0", "--log-file", log.string()};
    const Outcome first = run(args);
    EXPECT_EQ(first.status, 1);
    // Ten lines for two profiles: the start line, the two echoed IDs, two three-line blocks and
    // the closing line.
    ASSERT_EQ(first.lines().size(), 10u) << first.out;
    EXPECT_EQ(zelvane::platform::readWholeFile(log).valueOr(""), first.out);
    const Outcome second = run(args);
    // The second run's output follows the first in the same file.
    EXPECT_EQ(zelvane::platform::readWholeFile(log).valueOr(""), first.out + second.out);

    // A directory cannot be opened as the log file, so the run stops with status 2 and prints
    // nothing.
    const Outcome refused = run({"--script", scriptFile(), "--profiles", "a", "--port", portOf(localApi),
                                 "--log-file", dir_.string()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.rfind("zelvanetool-run run: cannot write log file: cannot open " + dir_.string(), 0), 0u)
        << refused.err;
    // Two runs of two profiles made four requests; a fifth would mean the refused run reached the
    // service.
    EXPECT_EQ(localApi.requests().size(), 4u) << "the refused run asked nothing";

    // Counting directory entries before and after a run without --log-file shows that no file is
    // created. script.json already exists, so rewriting it adds no entry.
    const auto before = std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
    run({"--script", scriptFile(), "--profiles", "a", "--port", portOf(localApi)});
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), before);
}

TEST_F(RunCommandTest, RefusedProfilesPrintTheLogAndFailWithReports) {
    FakeHttpServer localApi([](const RecordedRequest&) { return FakeResponse{200, R"(x{"status":"busy"})"}; });
    const auto report = dir_ / "report.json", junit = dir_ / "junit.xml";
    // The blank middle entry is echoed as its own line but not run, so two profiles are counted.
    // The angle brackets in a<1> must come out escaped in the XML.
    Outcome o = run({"--script", scriptFile(), "--profiles", "a<1>; ;b", "--port", portOf(localApi), "--report",
                     report.string(), "--junit", junit.string()});
    EXPECT_EQ(o.status, 1);
    // Standard error closes the run: the summary with the first failure's reason, then each report's place.
    EXPECT_EQ(o.err, "zelvanetool-run run: 2 profiles: 0 ok, 0 failed, 2 not started; first failure: a<1>: not "
                     "started: the profile was not started: status busy\n"
                     "zelvanetool-run run: JSON report written to " +
                         report.string() + "\nzelvanetool-run run: JUnit report written to " + junit.string() + "\n");
    auto lines = o.lines();
    // Eleven lines: the start line, three echoed entries including the blank one, two three-line
    // blocks and the closing line.
    ASSERT_EQ(lines.size(), 11u) << o.out;
    EXPECT_TRUE(stamped(lines[0], "Start automated test task..."));
    EXPECT_EQ(Lines(lines.begin() + 1, lines.end() - 1),
              (Lines{"a<1>", " ", "b", "a<1>", "profileid=a<1>", R"({"status":"busy"})", "b", "profileid=b",
                     R"({"status":"busy"})"}));
    EXPECT_TRUE(stamped(lines[10], "Automated testing has been completed."));

    std::string text;
    {
        auto read = zelvane::platform::readWholeFile(report);
        ASSERT_TRUE(read.ok()) << read.message();
        text = read.valueOr(std::string());
    }
    auto json = nlohmann::json::parse(text);
    EXPECT_FALSE(json["succeeded"].get<bool>());
    ASSERT_EQ(json["profiles"].size(), 2u);
    EXPECT_EQ(json["profiles"][0]["id"], "a<1>");
    EXPECT_FALSE(json["profiles"][0]["started"].get<bool>());
    EXPECT_EQ(json["totals"]["failedProfiles"], 2);

    {
        auto read = zelvane::platform::readWholeFile(junit);
        ASSERT_TRUE(read.ok()) << read.message();
        text = read.valueOr(std::string());
    }
    EXPECT_NE(text.find(R"(<testsuite name="zelvanetool-run" tests="2" failures="2")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(<testcase classname="zelvanetool-run" name="a&lt;1&gt;")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(<failure message="not started: the profile was not started: status busy"/>)"),
              std::string::npos)
        << text;
}

TEST_F(RunCommandTest, HtmlReportIsWrittenWithTheRunAndAgainFromItsJsonReport) {
    FakeHttpServer localApi([](const RecordedRequest&) { return FakeResponse{200, R"({"status":"busy"})"}; });
    const auto report = dir_ / "report.json", html = dir_ / "report.html";
    // An ID that looks like a script tag may appear in the page only escaped.
    Outcome o = run({"--script", scriptFile(), "--profiles", "<script>x</script>;b", "--port", portOf(localApi),
                     "--report", report.string(), "--html", html.string()});
    EXPECT_EQ(o.status, 1) << o.err;
    std::string page, text;
    {
        auto read = zelvane::platform::readWholeFile(html);
        ASSERT_TRUE(read.ok()) << read.message();
        page = read.valueOr(std::string());
    }
    EXPECT_NE(page.find("id=\"count-not-started\">2<"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;x&lt;/script&gt;"), std::string::npos);
    EXPECT_EQ(page.find("<script>x"), std::string::npos);
    // The script is named by its file name alone, both in the page and in the JSON report's run
    // member.
    EXPECT_NE(page.find("<b id=\"script\">script.json</b>"), std::string::npos);
    {
        auto read = zelvane::platform::readWholeFile(report);
        ASSERT_TRUE(read.ok()) << read.message();
        text = read.valueOr(std::string());
    }
    const auto json = nlohmann::json::parse(text);
    EXPECT_EQ(json["run"]["script"], "script.json");
    // Appending " x" lets stamped check the timestamp. It passes only when startedAt is exactly
    // the 19-character date and time, because the appended blank becomes the prefix's twentieth
    // character.
    EXPECT_TRUE(stamped(json["run"]["startedAt"].get<std::string>() + " x", "x"));

    // The JSON report alone gives the same page.
    Outcome again = [&] {
        // report html is its own subcommand, so startTool is called directly; run would put "run"
        // in front.
        auto p =
            zelvane::test::startTool(dir_, {"report", "html", report.string(), "-o", (dir_ / "again.html").string()});
        return finish(p);
    }();
    EXPECT_EQ(again.status, 0) << again.err;
    std::string regenerated;
    {
        auto read = zelvane::platform::readWholeFile(dir_ / "again.html");
        ASSERT_TRUE(read.ok()) << read.message();
        regenerated = read.valueOr(std::string());
    }
    // Rebuilding from the JSON report gives a byte-identical page, so everything the page shows is
    // in that report.
    EXPECT_EQ(regenerated, page);

    // Without --html the JSON report holds no run times (no "run" member).
    Outcome plain =
        run({"--script", scriptFile(), "--profiles", "b", "--port", portOf(localApi), "--report", report.string()});
    EXPECT_EQ(plain.status, 1);
    {
        auto read = zelvane::platform::readWholeFile(report);
        ASSERT_TRUE(read.ok()) << read.message();
        text = read.valueOr(std::string());
    }
    EXPECT_FALSE(nlohmann::json::parse(text).contains("run"));
}

// --lang zh writes the HTML report in Chinese, the reasons included; the JSON report keeps the stored English
// reason, and report html --lang zh draws the same page from it.
TEST_F(RunCommandTest, HtmlReportIsWrittenInTheRunsLanguage) {
    FakeHttpServer localApi([](const RecordedRequest&) { return FakeResponse{200, R"({"status":"busy"})"}; });
    const auto report = dir_ / "report.json", html = dir_ / "report.html";
    Outcome o = run({"--script", scriptFile(), "--profiles", "a", "--port", portOf(localApi), "--lang", "zh",
                     "--report", report.string(), "--html", html.string()});
    EXPECT_EQ(o.status, 1) << o.err;
    const auto pageRead = zelvane::platform::readWholeFile(html);
    ASSERT_TRUE(pageRead);
    const std::string& page = *pageRead;
    for (const char* part : {"<html lang=\"zh-CN\">", "<span class=\"badge\">未启动</span>",
                             "<div class=\"why profile-error\">配置文件未启动：状态为 busy</div>"})
        EXPECT_NE(page.find(part), std::string::npos) << part;
    const auto text = zelvane::platform::readWholeFile(report);
    ASSERT_TRUE(text);
    // The report stores the English reason whatever the run's language.
    EXPECT_EQ(nlohmann::json::parse(*text)["profiles"][0]["error"], "the profile was not started: status busy");

    // Rebuilt in zh, the page matches the run's own page. In en it shows the stored English
    // reason.
    for (const char* language : {"zh", "en"}) {
        auto p = zelvane::test::startTool(dir_, {"report", "html", report.string(), "--lang", language, "-o",
                                                 (dir_ / "again.html").string()});
        Outcome again = finish(p);
        EXPECT_EQ(again.status, 0) << again.err;
        const std::string regenerated = zelvane::platform::readWholeFile(dir_ / "again.html").valueOr(std::string());
        ASSERT_FALSE(regenerated.empty());
        if (std::string(language) == "zh")
            EXPECT_EQ(regenerated, page);
        else
            EXPECT_NE(regenerated.find("<div class=\"why profile-error\">the profile was not started: status busy</div>"),
                      std::string::npos);
    }
}

// Each case gives its expected status and a part of the standard error message. Usage errors give
// 2. A file that is not a report, a missing one and an oversized one give 1.
TEST_F(RunCommandTest, ReportHtmlRefusesBadUsageAndUnreadableReports) {
    const std::string notAReport = file("x.json", "{}").string();
    const std::string tooLarge = file("huge.json", "{").string();
    std::filesystem::resize_file(tooLarge, zelvane::report::kMaxReportFileBytes + 1); // sparse: never read
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* error;
    } cases[] = {{{"html"}, 2, "give one report"},
                 {{"html", notAReport, notAReport}, 2, "give one report"},
                 {{"html", notAReport, "--colour"}, 2, "unknown option --colour"},
                 {{"html", notAReport, "-o"}, 2, "-o needs a value"},
                 {{"html", notAReport, "--embed-limit", "-1"}, 2, "--embed-limit takes a number of bytes"},
                 {{"html", notAReport, "--lang", "fr"}, 2, "--lang takes en or zh"},
                 {{"html", notAReport, "--lang"}, 2, "--lang needs a value"},
                 {{"html", notAReport}, 1, "cannot read"},
                 {{"html", (dir_ / "missing.json").string()}, 1, "cannot read"},
                 {{"html", tooLarge}, 1, ": larger than 64 MiB"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args{"report"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto p = zelvane::test::startTool(dir_, args);
        Outcome o = finish(p);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find(c.error), std::string::npos) << o.err;
    }
}

TEST_F(RunCommandTest, NoProfileLeftAfterTrimmingFails) {
    // An empty list, only blanks and separators, or a lone separator leaves no profile. That is a
    // failed run with status 1, not a usage error, and the log still closes with its stamped last
    // line.
    for (const char* profiles : {"", " ; ;\t", ";"}) {
        SCOPED_TRACE(profiles);
        Outcome o = run({"--script", scriptFile(), "--profiles", profiles});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, "zelvanetool-run run: no profile to run\n");
        auto lines = o.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(stamped(lines.back(), "Automated testing has been completed.")) << o.out;
    }
}

// An ID typed with a CR, a blank or a tab after it (a list pasted from a Windows file) takes its own row of
// --data, not the defaults row: a variable that row lacks stops the run before any profile starts, and a
// run that starts waits its own row's time.
TEST_F(RunCommandTest, ATypedIdWithBlanksAroundItTakesItsOwnRow) {
    FakeHttpServer browser([](const RecordedRequest&) { return FakeResponse{200, R"({"Browser":"Chrome/1.0"})"}; });
    FakeHttpServer localApi([&](const RecordedRequest&) {
        return FakeResponse{200, R"({"status":"OK","value":")" + browser.baseUrl() + "\"}"};
    });
    const std::string lacking = file("lacking.csv", "profile_id,wait\n,5\nP2\n").string();
    const std::string own = file("own.csv", "profile_id,wait\n,5\nP2,7\n").string();
    const std::string script = scriptFile(R"([{"content":"${wait}","type":3}])");
    // Each form has one trailing CR, blank or tab.
    for (const char* typed : {"P2\r", "P2 ", "P2\t"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(typed)));
        localApi.clearRequests();
        const Outcome refused =
            run({"--script", script, "--profiles", typed, "--data", lacking, "--port", portOf(localApi)});
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.out, "");
        EXPECT_NE(refused.err.find("step 1 uses ${wait}, which row 2 (line 3, profile P2) does not have"),
                  std::string::npos)
            << refused.err;
        // The check comes before the first request, so the service saw nothing.
        EXPECT_TRUE(localApi.requests().empty());

        const Outcome ran = run({"--script", script, "--profiles", typed, "--data", own, "--port", portOf(localApi),
                                 "--program-dir", dir_.string()});
        EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
        EXPECT_NE(ran.out.find("\nprofileid=P2\n"), std::string::npos) << ran.out;
        // A wait of 7 is P2's own; 5 would mean the defaults row was used.
        EXPECT_NE(ran.out.find("\nSleep (ms) :7\n"), std::string::npos) << ran.out;
        ASSERT_EQ(localApi.requests().size(), 1u);
        // The ID reaches the service trimmed: P2 followed directly by the next query parameter.
        EXPECT_NE(localApi.requests()[0].target.find("profileId=P2&"), std::string::npos)
            << localApi.requests()[0].target;
    }
}

// A data table Excel saved in GBK: refused as UTF-8 (the default, as before), read with --data-encoding gbk,
// its Chinese profile IDs sent to the local API as they are meant.
TEST_F(RunCommandTest, AGbkDataFileIsReadOnlyWhenAskedFor) {
    FakeHttpServer localApi([](const RecordedRequest&) { return FakeResponse{200, R"({"status":"busy"})"}; });
    const std::string table = std::string(ZELVANE_SOURCE_DIR) + "/tests/data/fixtures/excel-gbk.csv";
    const std::string script = scriptFile(R"([{"content":"${城市}","type":3}])");
    // No --profiles is given, so the IDs come from the table.
    const Outcome refused = run({"--script", script, "--data", table, "--port", portOf(localApi)});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("the table is not UTF-8 text"), std::string::npos) << refused.err;
    EXPECT_TRUE(localApi.requests().empty());

    const Outcome read = run({"--script", script, "--data", table, "--data-encoding", "gbk", "--port", portOf(localApi)});
    EXPECT_EQ(read.status, 1) << read.err; // the fake service is busy: no profile starts
    // One request per table row. Each ID is sent percent-encoded as UTF-8, after conversion from
    // GBK.
    ASSERT_EQ(localApi.requests().size(), 2u) << read.out << read.err;
    EXPECT_NE(localApi.requests()[0].target.find("profileId=%E7%8E%AF%E5%A2%83-1&"), std::string::npos) // 环境-1
        << localApi.requests()[0].target;
    EXPECT_NE(localApi.requests()[1].target.find("profileId=%E7%8E%AF%E5%A2%83-2&"), std::string::npos)
        << localApi.requests()[1].target;
}

// A script whose flow steps cannot run is a usage error naming its step: status 2, no profile started.
TEST_F(RunCommandTest, FlowStepsThatCannotRunStopTheRunBeforeItStarts) {
    FakeHttpServer localApi([&](const RecordedRequest&) { return FakeResponse{200, R"({"status":"ERROR"})"}; });
    // A type 108 step opens a block with no End after it, so step 1 is named and nothing is sent.
    const std::string script = scriptFile(R"([{"content":"2","type":108},{"content":"1","type":3}])");
    const Outcome o = run({"--script", script, "--profiles", "P1", "--port", portOf(localApi)});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err.rfind("zelvanetool-run run: step 1: this block has no End\n", 0), 0u) << o.err;
    EXPECT_TRUE(localApi.requests().empty());
}

TEST_F(RunCommandTest, ScriptFromStandardInput) {
    FakeHttpServer localApi([](const RecordedRequest&) { return FakeResponse{200, R"({"status":"busy"})"}; });
    Outcome o = run({"--script", "-", "--profiles", "x", "--port", portOf(localApi)},
                    scriptFile(R"([{"content":"1","type":3}])"));
    EXPECT_EQ(o.status, 1);
    // Six lines for the one refused profile: the start line, the echoed ID, its three-line block
    // and the closing line.
    EXPECT_EQ(o.lines().size(), 6u) << o.out;
    EXPECT_EQ(localApi.requests().size(), 1u);
}

TEST_F(RunCommandTest, ScriptWithAByteOrderMarkRuns) {
    // The mark is dropped from a file and from standard input alike; the step then reaches the profile.
    const std::string bom = "\xEF\xBB\xBF";
    for (bool fromStdin : {false, true}) {
        SCOPED_TRACE(fromStdin ? "standard input" : "file");
        FakeHttpServer localApi([](const RecordedRequest&) { return FakeResponse{200, R"({"status":"busy"})"}; });
        const std::string script = scriptFile(bom + R"([{"content":"1","type":3}])");
        Outcome o = fromStdin ? run({"--script", "-", "--profiles", "x", "--port", portOf(localApi)}, script)
                              : run({"--script", script, "--profiles", "x", "--port", portOf(localApi)});
        EXPECT_EQ(o.status, 1) << o.err;
        EXPECT_EQ(o.err, "zelvanetool-run run: 1 profile: 0 ok, 0 failed, 1 not started; first failure: x: not "
                         "started: the profile was not started: status busy\n");
        EXPECT_EQ(o.lines().size(), 6u) << o.out;
        EXPECT_EQ(localApi.requests().size(), 1u);
    }
}

TEST_F(RunCommandTest, StartedProfileWithPassingStepsSucceeds) {
    FakeHttpServer browser([](const RecordedRequest&) { return FakeResponse{200, R"({"Browser":"Chrome/1.0"})"}; });
    // The local API answers OK with the fake browser's address as its value, so the profile
    // starts.
    FakeHttpServer localApi([&](const RecordedRequest&) {
        return FakeResponse{200, R"({"status":"OK","value":")" + browser.baseUrl() + "\"}"};
    });
    const auto report = dir_ / "report.json";
    // The run reaches the local API even with blanks around --host, so the host is trimmed.
    // --port=VALUE is accepted like the two-word form.
    Outcome o = run({"--script", scriptFile(), "--profiles", "p1", "--port=" + portOf(localApi),
                     "--host", " 127.0.0.1 ", "--program-dir", dir_.string(), "--report", report.string()});
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    auto lines = o.lines();
    ASSERT_EQ(lines.size(), 9u) << o.out;
    EXPECT_EQ(lines[5].rfind("port:", 0), 0u);
    EXPECT_EQ(lines[6], "\"debuggerAddress\":\"127.0.0.1:" + std::to_string(browser.port()) + "\",");
    EXPECT_EQ(lines[7], "Sleep (ms) :0");

    std::string text;
    {
        auto read = zelvane::platform::readWholeFile(report);
        ASSERT_TRUE(read.ok()) << read.message();
        text = read.valueOr(std::string());
    }
    auto json = nlohmann::json::parse(text);
    EXPECT_TRUE(json["succeeded"].get<bool>());
    const auto& step = json["profiles"][0]["steps"][0];
    EXPECT_EQ(step["type"], 3);
    EXPECT_EQ(step["name"], "Forced waiting");
    EXPECT_EQ(step["content"], "0");
    EXPECT_EQ(step["outcome"], "ok");
    // sessionOpened stays false, and the forced wait still passed.
    EXPECT_FALSE(json["profiles"][0]["sessionOpened"].get<bool>());
}

// --collect writes one CSV row per profile with what its Store steps stored; a secret that reaches a
// reason is masked there as everywhere.
TEST_F(RunCommandTest, CollectWritesOneRowPerProfile) {
    FakeHttpServer browser([](const RecordedRequest&) { return FakeResponse{200, R"({"Browser":"Chrome/1.0"})"}; });
    FakeHttpServer localApi([&](const RecordedRequest&) {
        return FakeResponse{200, R"({"status":"OK","value":")" + browser.baseUrl() + "\"}"};
    });
    const std::string table = file("data.csv", "profile_id,secret_pw\np1,hunter2\np2,pass9\n").string();
    // The first step stores r, which becomes the last CSV column. The failure reason for p2
    // includes ${secret_pw}.
    const std::string script = scriptFile(
        R"([{"content":"r=return 1","type":102},{"content":"${profile_id} == p2","type":105},)"
        R"({"content":"no balance for ${secret_pw}","type":111},{"content":"","type":107}])");
    const auto csv = dir_ / "values.csv";
    const Outcome o = run({"--script", script, "--data", table, "--port", portOf(localApi), "--program-dir",
                           dir_.string(), "--collect", csv.string()});
    // Both profiles fail, so the run's status is 1.
    EXPECT_EQ(o.status, 1) << o.out << o.err;
    // pass9 is p2's secret_pw, and it must stay masked even though the failure reason contains it.
    EXPECT_EQ(o.out.find("pass9"), std::string::npos) << o.out;
    const auto read = zelvane::platform::readWholeFile(csv);
    ASSERT_TRUE(read.ok()) << read.message();
    // Without a session the script step fails and stores an empty value.
    EXPECT_EQ(read.valueOr(std::string()), "\xEF\xBB\xBF"
                                           "profile_id,outcome,reason,r\r\n"
                                           "p1,failed,step 1 failed: http request error,\r\n"
                                           "p2,failed,no balance for ***,\r\n");
}

TEST_F(RunCommandTest, NotFoundStepFailsTheRun) {
    // The browser answers {} to every request, so the find step for kw finds nothing.
    FakeHttpServer browser([](const RecordedRequest&) { return FakeResponse{200, "{}"}; });
    FakeHttpServer localApi([&](const RecordedRequest&) {
        return FakeResponse{200, R"({"status":"OK","value":")" + browser.baseUrl() + "\"}"};
    });
    const auto junit = dir_ / "junit.xml";
    Outcome o = run({"--script", scriptFile(R"([{"content":"kw","type":4}])"), "--profiles", "p1", "--port",
                     portOf(localApi), "--junit", junit.string()});
    EXPECT_EQ(o.status, 1);
    auto lines = o.lines();
    ASSERT_GE(lines.size(), 3u);
    // The last line is the closing stamp, so the not-found message comes just before it.
    EXPECT_EQ(lines[lines.size() - 2], "Can't find :kw");
    std::string text;
    {
        auto read = zelvane::platform::readWholeFile(junit);
        ASSERT_TRUE(read.ok()) << read.message();
        text = read.valueOr(std::string());
    }
    // The JUnit failure names the step number, its type name and the not-found outcome.
    EXPECT_NE(text.find("step 1 (FindElementByID) not-found"), std::string::npos) << text;
}

TEST_F(RunCommandTest, UnreadableOnlineListFailsAndNeverShowsTheToken) {
    // The online list answers 401 to every request.
    FakeHttpServer online([](const RecordedRequest&) { return FakeResponse{401, "denied"}; });
    const auto report = dir_ / "report.json";
    Outcome o = run({"--script", scriptFile(), "--all-profiles", "--token", "SECRET-TOKEN-42", "--api-base",
                     online.baseUrl(), "--lang", "zh", "--report", report.string()});
    EXPECT_EQ(o.status, 1);
    auto lines = o.lines();
    // With --lang zh the log lines are Chinese, and the empty third line stands where the list
    // would be.
    ASSERT_EQ(lines.size(), 4u) << o.out;
    EXPECT_TRUE(stamped(lines[0], "开始自动化测试任务..."));
    EXPECT_TRUE(stamped(lines[1], "开始线上读取配置文件列表..."));
    EXPECT_EQ(lines[2], "");
    EXPECT_TRUE(stamped(lines[3], "自动化测试已经完成"));
    // The token goes out only in the request's query string.
    EXPECT_EQ(online.requests().at(0).target, "/v1/profile/list?token=SECRET-TOKEN-42");
    std::string text;
    {
        auto read = zelvane::platform::readWholeFile(report);
        ASSERT_TRUE(read.ok()) << read.message();
        text = read.valueOr(std::string());
    }
    // It appears in none of standard output, standard error or the report.
    for (const std::string& shown : {o.out, o.err, text})
        EXPECT_EQ(shown.find("SECRET-TOKEN-42"), std::string::npos);
    // The summary names the cause, in the run's language where the words are the program's own.
    EXPECT_EQ(o.err, "zelvanetool-run run: 0 profiles: 0 ok, 0 failed, 0 not started; first failure: the profile "
                     "list could not be read: 向 " +
                         online.baseUrl() +
                         "/v1/profile/list 发出的配置文件列表请求失败：HTTP status 401\n"
                         "zelvanetool-run run: JSON report written to " +
                         report.string() + "\nzelvanetool-run run: no profile to run\n");
    // The report keeps the English form of the reason even though the run was in zh.
    EXPECT_TRUE(nlohmann::json::parse(text)["profileListFailed"].get<bool>());
    EXPECT_EQ(nlohmann::json::parse(text)["profileListError"],
              "the profile list request to " + online.baseUrl() + "/v1/profile/list failed: HTTP status 401");
}

// Precedence, highest first: --token, then --token-file, then ZELVANE_TOKEN. Only the file's first
// line is used, without the surrounding blank and the CR, so " FILE-TOKEN-7\r" is sent as
// FILE-TOKEN-7.
TEST_F(RunCommandTest, TokenFromTheCommandLineThenAFileThenTheEnvironment) {
    FakeHttpServer online([](const RecordedRequest&) { return FakeResponse{401, "denied"}; });
    const std::string tokenFile = file("token", " FILE-TOKEN-7\r\nsecond line\n").string();
    struct Case {
        std::vector<std::string> options;
        const char* environment; // ZELVANE_TOKEN, or nullptr for none
        const char* sent;
    } cases[] = {
        {{"--token-file", tokenFile}, nullptr, "FILE-TOKEN-7"},
        {{}, "ENV-TOKEN-8", "ENV-TOKEN-8"},
        {{"--token-file", tokenFile}, "ENV-TOKEN-8", "FILE-TOKEN-7"},
        {{"--token", "ARG-TOKEN-9", "--token-file", tokenFile}, "ENV-TOKEN-8", "ARG-TOKEN-9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        if (c.environment)
            zelvane::test::setEnv("ZELVANE_TOKEN", c.environment);
        std::vector<std::string> args = {"--script", scriptFile(), "--all-profiles", "--api-base", online.baseUrl()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        online.clearRequests();
        Outcome o = run(args);
        // The variable is removed right after the run, before any ASSERT below can leave the loop,
        // so a failing case never passes it on to later cases.
        zelvane::test::unsetEnv("ZELVANE_TOKEN");
        EXPECT_EQ(o.status, 1);
        ASSERT_FALSE(online.requests().empty());
        EXPECT_EQ(online.requests()[0].target, std::string("/v1/profile/list?token=") + c.sent);
        for (const char* secret : {"FILE-TOKEN-7", "ENV-TOKEN-8", "ARG-TOKEN-9"}) {
            EXPECT_EQ(o.out.find(secret), std::string::npos);
            EXPECT_EQ(o.err.find(secret), std::string::npos);
        }
    }
    // A token in the environment does not make --profiles an error.
    zelvane::test::setEnv("ZELVANE_TOKEN", "ENV-TOKEN-8");
    FakeHttpServer localApi([](const RecordedRequest&) { return FakeResponse{200, R"({"status":"busy"})"}; });
    Outcome o = run({"--script", scriptFile(), "--profiles", "x", "--port", portOf(localApi)});
    zelvane::test::unsetEnv("ZELVANE_TOKEN");
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_EQ(localApi.requests().size(), 1u);
}

TEST_F(RunCommandTest, InterruptFinishesTheStepAndEndsWith130) {
#ifdef _WIN32
    GTEST_SKIP() << "Ctrl-C reaches a Windows program through the console it shares with the sender, which the "
                    "tool started here has not";
#else
    FakeHttpServer browser([](const RecordedRequest&) { return FakeResponse{200, "{}"}; });
    FakeHttpServer localApi([&](const RecordedRequest&) {
        return FakeResponse{200, R"({"status":"OK","value":")" + browser.baseUrl() + "\"}"};
    });
    // The first step waits 1500 ms, long enough to send SIGINT while it runs; p2 must never start.
    Process p = start({"--script", scriptFile(R"([{"content":"1500","type":3},{"content":"0","type":3}])"),
                       "--profiles", "p1;p2", "--port", portOf(localApi)});
    std::string out;
    // Polls the captured standard output every 10 ms, for at most about 10 seconds (1000 × 10 ms),
    // until the long wait is logged.
    for (int i = 0; i < 1000 && out.find("Sleep (ms) :1500") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        out = zelvane::platform::readWholeFile(dir_ / "stdout").valueOr(std::string());
    }
    ASSERT_NE(out.find("Sleep (ms) :1500"), std::string::npos);
    ::kill(p.pid(), SIGINT);
    Outcome o = finish(p);
    // 130 is 128 plus SIGINT's number 2, the usual status for a program stopped by an interrupt.
    EXPECT_EQ(o.status, 130);
    auto lines = o.lines();
    ASSERT_FALSE(lines.empty());
    // The wait already in progress is finished, so its line comes just before the closing stamp.
    // p1's second step and all of p2 are skipped.
    EXPECT_EQ(lines[lines.size() - 2], "Sleep (ms) :1500");
    EXPECT_TRUE(stamped(lines.back(), "Automated testing has been completed."));
    EXPECT_EQ(o.out.find("profileid=p2"), std::string::npos);
    // One request, since only p1 was asked to start.
    EXPECT_EQ(localApi.requests().size(), 1u);
#endif
}
