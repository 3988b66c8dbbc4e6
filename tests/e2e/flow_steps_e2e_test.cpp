// Scripts that read, decide and clean up, through the command-line host, profilehost and a real Chromium:
// a login done only when the profile is not logged in already, a list paged until there is no "Next", each
// profile's balance collected into a CSV file, and an On failure block that closes the browser of a profile
// whose step failed; a Selenium IDE project with such blocks, imported and run.
#include "profilehost_fixture.h"
#include "support/script_steps.h"
#include "tool_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace zelvane::test {
namespace {

// Counts every match of part in text, overlapping ones included, because each search restarts one
// character after the last match: in "aaa" the part "aa" is found at 0 and at 1, so the count is
// 2.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Each test gets its own ProfileHost. SetUp stops the test with the host's log when the host is
// not ready, then makes the run directory inside the host's directory. The scripts, reports and
// CSV files of the test go in that directory.
class FlowStepsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host_.ready()) << host_.log();
        std::filesystem::create_directories(work_);
    }
    // Overwrites script.json in work_ on every call, so a later run in the same test replaces the
    // earlier script. It then runs the tool's run command against this host's port, with work_ as
    // the program directory, and appends the extra arguments such as a report path.
    ToolRun run(const std::vector<ScriptStep>& steps, const std::string& profiles, std::vector<std::string> more = {}) {
        std::ofstream(work_ / "script.json", std::ios::binary) << scriptText(steps);
        std::vector<std::string> args{"run",         "--script", (work_ / "script.json").string(), "--profiles",
                                      profiles,      "--port",   std::to_string(host_.port()),     "--program-dir",
                                      work_.string()};
        args.insert(args.end(), more.begin(), more.end());
        return runTool(work_, args);
    }
    // Host and port without a scheme; the scripts put a path after it to reach the demo pages.
    std::string site() const { return "127.0.0.1:" + std::to_string(host_.port()); }

    ProfileHost host_;
    // Built from host_, so it must stay declared after host_, because members are initialised in
    // declaration order.
    std::filesystem::path work_ = host_.dir() / "run";
};

TEST_F(FlowStepsEndToEnd, TheSecondRunFindsTheProfilesLoggedInAndSkipsTheLogin) {
    const std::string welcome = "//p[@id='welcome' and not(@hidden)]";
    const std::vector<ScriptStep> script = {
        {0, site() + "/demo/login"}, {3, "1500"}, {5, welcome}, {104, ""},    {100, "state"}, {106, ""},
        {4, "login_button"},         {7, ""},     {3, "1500"},  {5, welcome}, {100, "state"}, {107, ""}};
    // The expected two clicks are one login for each of the two profiles, flow-a and flow-b.
    const auto first = run(script, "flow-a;flow-b", {"--report", (work_ / "first.json").string()});
    SCOPED_TRACE("first run:\n" + first.log);
    EXPECT_EQ(count(first.log, "Click :"), 2u);
    // The same profiles are run again, so the conditional step is expected to find the welcome
    // text and skip the login.
    auto second = run(script, "flow-a;flow-b", {"--report", (work_ / "second.json").string()});
    second.log.erase(0, first.log.size()); // the log file goes on from the first run's
    SCOPED_TRACE("second run:\n" + second.log + "\nprofilehost:\n" + host_.log());
    EXPECT_EQ(second.status, 0);
    EXPECT_NE(second.log.find("If found :"), std::string::npos);
    EXPECT_EQ(count(second.log, "Click :"), 0u);
    EXPECT_EQ(count(second.log, "FindElementByID :login_button"), 0u);
    // Both reports must hold Welcome back under state for both profiles: in the first run after
    // the login, in the second straight away.
    for (const char* file : {"first.json", "second.json"}) {
        const auto report = nlohmann::json::parse(readText(work_ / file));
        ASSERT_EQ(report["profiles"].size(), 2u) << file;
        for (const auto& profile : report["profiles"])
            EXPECT_EQ(profile["values"]["state"], "Welcome back") << file;
    }
}

TEST_F(FlowStepsEndToEnd, ThePagingLoopVisitsExactlyThreePages) {
    // The script reads the item into last, asks the page whether a next link exists, leaves the
    // loop when the answer is no, and otherwise clicks next and waits; the loop allows at most 10
    // passes.
    const auto paged = run({{0, site() + "/demo/list?q=1"},
                            {3, "1000"},
                            {108, "10"},
                            {4, "item"},
                            {100, "last"},
                            {102, "more=return document.getElementById('next') ? 'yes' : 'no'"},
                            {105, "${more} == no"},
                            {109, ""},
                            {107, ""},
                            {7, "next"},
                            {3, "1000"},
                            {107, ""}},
                           "flow-page", {"--report", (work_ / "report.json").string()});
    // Read once, so the trace and the checks below see the same text.
    const std::string hostLog = host_.log();
    SCOPED_TRACE("run:\n" + paged.log + "\nprofilehost:\n" + hostLog);
    EXPECT_EQ(paged.status, 0);
    // Exactly three list requests, one for each query value, show that the loop neither stopped
    // early nor loaded a page twice.
    EXPECT_EQ(count(hostLog, "page /demo/list"), 3u);
    for (const char* page : {"page /demo/list?q=1", "page /demo/list?q=2", "page /demo/list?q=3"})
        EXPECT_EQ(count(hostLog, page), 1u) << page;
    // The loop is entered once and left once, through its exit rather than by using up its 10
    // passes.
    EXPECT_EQ(count(paged.log, "Repeat :10"), 1u);
    EXPECT_EQ(count(paged.log, "Exit loop"), 1u);
    const auto report = nlohmann::json::parse(readText(work_ / "report.json"));
    // last holds the item read on the final page, because the read comes before the exit check on
    // every pass.
    EXPECT_EQ(report["profiles"][0]["values"]["last"], "item 3");
}

TEST_F(FlowStepsEndToEnd, CollectGivesEachProfilesBalance) {
    // The demo account page's balance of a profile (profilehost's demoBalance).
    auto balance = [](const std::string& id) {
        unsigned sum = 0;
        for (const unsigned char c : id)
            sum += c;
        // Worked example for flow-1: the bytes 102+108+111+119+45+49 sum to 534, 534 % 900 = 534,
        // and 100 + 534 gives "634.25". For flow-22 the sum is 585, which gives "685.25".
        return std::to_string(100 + sum % 900) + ".25";
    };
    // ${profile_id} in the address is filled in for each profile, so each page shows that
    // profile's own balance; --collect writes the stored balance as a column.
    const auto collected =
        run({{0, site() + "/demo/balance?q=${profile_id}"}, {3, "1000"}, {4, "balance"}, {100, "balance"}},
            "flow-1;flow-22", {"--collect", (work_ / "balances.csv").string()});
    SCOPED_TRACE("run:\n" + collected.log);
    EXPECT_EQ(collected.status, 0);
    // Expected file: the three leading bytes shown, a header of profile_id, outcome and reason
    // followed by one column for each stored value, CRLF line ends, and rows in the order the
    // profiles were given; an empty reason between two commas.
    EXPECT_EQ(readText(work_ / "balances.csv"), "\xEF\xBB\xBF"
                                                "profile_id,outcome,reason,balance\r\n"
                                                "flow-1,ok,," +
                                                    balance("flow-1") + "\r\nflow-22,ok,," + balance("flow-22") +
                                                    "\r\n");
}

TEST_F(FlowStepsEndToEnd, OnFailureClosesTheBrowserOfAProfileWhoseStepFailed) {
    // 12a,800 cannot be read as an integer, so that step fails and the On failure block runs.
    const auto failed =
        run({{0, site() + "/demo/search"}, {3, "1000"}, {1, "12a,800"}, {3, "1"}, {112, ""}, {17, ""}, {107, ""}},
            "flow-fail", {"--report", (work_ / "report.json").string()});
    const std::string hostLog = host_.log();
    SCOPED_TRACE("run:\n" + failed.log + "\nprofilehost:\n" + hostLog);
    // Status 1 marks a run with a failed profile, even though the failure block itself ran.
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.log.find("On failure"), std::string::npos);
    EXPECT_NE(hostLog.find("profile flow-fail: browser stopped"), std::string::npos);
    // The browser's pid is read from the host's "browser on" line for this profile.
    const auto at = hostLog.find("profile flow-fail: browser on");
    ASSERT_NE(at, std::string::npos);
    const auto pidAt = hostLog.find("(pid ", at);
    ASSERT_NE(pidAt, std::string::npos);
    // The pid is the text between "(pid " and the next ')'. For "(pid 4321)" at position p, substr
    // starts at p+5 and takes (p+9)-p-5 = 4 characters, giving "4321".
    const std::string pid = hostLog.substr(pidAt + 5, hostLog.find(')', pidAt) - pidAt - 5);
    // Polls for up to 10 seconds. The process counts as ended when its stat text is empty or its
    // state is Z (a zombie).
    EXPECT_TRUE(becomesTrue(
        [&] {
            const std::string stat = readText("/proc/" + pid + "/stat");
            // rfind finds the ')' that closes the command name even when the name itself holds a
            // ')'; the state character comes two places after it, past the space.
            const auto close = stat.rfind(')');
            return stat.empty() || (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z');
        },
        std::chrono::seconds(10)))
        << "the browser process " << pid << " is still running";
    const auto report = nlohmann::json::parse(readText(work_ / "report.json"));
    // The failing step's message becomes the profile's error in the report.
    EXPECT_EQ(report["profiles"][0]["error"], "'12a' is not a valid integer value");
}

// A Selenium IDE project that pages with do ... repeat if, stores what it reads and checks it, imported by
// `script import` and run as imported: the loop visits the three pages, the values are collected, and an
// assert whose text differs fails the profile with the difference as its reason.
TEST_F(FlowStepsEndToEnd, ASeleniumProjectWithLoopsStoresAndAssertsRunsAsImported) {
    // Builds the .side project JSON: one test, named pages, that pages through the list with do
    // ... repeatIf. The two projects differ only in the item text that the last assertText
    // expects.
    auto project = [&](const std::string& expectedItem) {
        nlohmann::json commands = nlohmann::json::array();
        auto command = [&](const char* name, const std::string& target, const std::string& value) {
            commands.push_back({{"command", name}, {"target", target}, {"value", value}});
        };
        command("open", "/demo/list?q=1", "");
        command("do", "", "");
        command("storeText", "id=item", "last");
        command("executeScript", "return document.getElementById('next') ? 'yes' : 'no'", "more");
        command("if", "${more} === 'yes'", "");
        command("click", "id=next", "");
        command("pause", "1000", "");
        command("end", "", "");
        command("repeatIf", "${more} === 'yes'", "10");
        command("assertTitle", "List", "");
        command("assertText", "id=item", expectedItem);
        // In a Selenium IDE project, url is the base address that relative open targets such as
        // /demo/list?q=1 are joined to.
        return nlohmann::json{{"url", "http://" + site()}, {"tests", {{{"name", "pages"}, {"commands", commands}}}}}
            .dump();
    };
    auto importAndRun = [&](const std::string& name, const std::string& expectedItem) {
        std::ofstream(work_ / (name + ".side"), std::ios::binary) << project(expectedItem);
        // The shell only parts the script (standard output) from the warnings (standard error).
        const std::string script = (work_ / (name + ".json")).string();
        const std::string warnings = (work_ / (name + "-import.txt")).string();
        // Through /bin/sh, $0 is the tool's path and $1 and $2 are the two output files. After
        // shift 2, the rest of the arguments reach the tool as given.
        auto import = platform::Process::spawn(
            "/bin/sh",
            {"-c", "out=$1 err=$2; shift 2; exec \"$0\" \"$@\" >\"$out\" 2>\"$err\"",
             std::string(ZELVANE_TEST_BIN_DIR) + "/zelvanetool-run", script, warnings, "script", "import",
             (work_ / (name + ".side")).string()},
            {});
        EXPECT_TRUE(import) << import.message();
        // Exit 1: the one change is the loop's limit.
        EXPECT_EQ(import ? import->waitFor(std::chrono::seconds(30)) : std::nullopt, 1);
        // Step 9 is the repeatIf: open is step 1, then do, storeText, executeScript, if, click,
        // pause and end.
        EXPECT_EQ(readText(work_ / (name + "-import.txt")),
                  "changed: step 9 (repeatIf): the loop stops after 10 passes, where Selenium IDE would fail the test\n"
                  "imported with warnings: 0 left out, 1 changed, 0 notes\n");
        // Each project runs under its own profile, side-<name>, so the pass and fail runs do not
        // share one.
        return runTool(work_, {"run", "--script", (work_ / (name + ".json")).string(), "--profiles", "side-" + name,
                               "--port", std::to_string(host_.port()), "--program-dir", work_.string(), "--report",
                               (work_ / (name + "-report.json")).string()});
    };

    const ToolRun passed = importAndRun("pass", "item 3");
    SCOPED_TRACE("run:\n" + passed.log + "\nprofilehost:\n" + host_.log());
    EXPECT_EQ(passed.status, 0);
    // The host's log only grows, so these checks come before the fail run adds its own three list
    // pages.
    for (const char* page : {"page /demo/list?q=1", "page /demo/list?q=2", "page /demo/list?q=3"})
        EXPECT_EQ(count(host_.log(), page), 1u) << page;
    const auto report = nlohmann::json::parse(readText(work_ / "pass-report.json"));
    EXPECT_EQ(report["profiles"][0]["values"]["last"], "item 3");
    // more is left at no, the value that ended the loop.
    EXPECT_EQ(report["profiles"][0]["values"]["more"], "no");

    const ToolRun failed = importAndRun("fail", "item 9");
    EXPECT_EQ(failed.status, 1);
    const auto failedReport = nlohmann::json::parse(readText(work_ / "fail-report.json"));
    // The loop still reaches item 3; only the final comparison with item 9 fails, and its message
    // becomes the profile's error.
    EXPECT_EQ(failedReport["profiles"][0]["error"], "assertText: actual value 'item 3' did not match 'item 9'");
}

} // namespace
} // namespace zelvane::test
