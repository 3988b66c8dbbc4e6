// The fault matrix: zelvanetool-run against a profilehost that misbehaves on purpose (--fault), and
// against a program folder or process limits that make writing fail, and a Ctrl-C during attach. Every
// case checks the same things: the run ends within its bound, every profile is in the JSON report with a
// reason, the tool exits with a status of its own (0, 1 or 130, never a signal), no process of the run
// is left behind, and the program folder's config.ini and last.json are unchanged byte for byte.
// Cases of one group run at the same time on threads, each with its own profilehost and folders.
#include "profilehost_fixture.h"

#include "base/ascii_text.h"
#include "support/bounded_child.h"
#include "support/script_steps.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zelvane::test {
namespace {

const std::string kConfigIni = "[Main]\r\nBXIP=127.0.0.1\r\nBXPort=35000\r\nLanguage=English\r\n";
const std::string kLastJson = scriptText({{0, "http://example.invalid/"}});

struct Case {
    std::string name;
    std::vector<std::string> hostArgs;               // --fault ... for profilehost; empty: a plain host
    std::vector<std::string> runArgs;                // the profile choice; {} means --profiles f-1
    std::vector<ScriptStep> steps = {{0, "/demo/search"}}; // "/demo/..." gets the host's address put in front
    std::chrono::seconds bound{60};                  // the run must end within this
    std::vector<int> exitCodes = {1};                // the statuses the case may end with
    std::function<void(const std::filesystem::path&)> prepareProgramFolder; // after config.ini and last.json
    rlim_t fileSizeLimit = 0;                                               // RLIMIT_FSIZE of the run, 0: none
    std::string interruptAfter;         // send SIGINT once the run log holds this text
    std::vector<std::string> reasonHas; // texts one of every profile's reasons must hold
    bool expectListFailed = false;
};

struct Outcome {
    bool ended = false;
    bool signalled = false;
    int exitCode = -1;
    int signal = 0;
    std::chrono::milliseconds took{0};
    std::string log, hostLog, reportText;
    std::vector<std::string> leftBehind; // "pid: command line" of processes of the run still alive
    bool programFolderUnchanged = false;
    std::string problem; // set when the case could not be set up
};

// Runs zelvanetool-run with the case's limits, its own process group and ZELVANE_FAULT_CASE=marker in its
// environment (which every process it starts inherits), so that what it leaves behind can be found.
void runTool(const Case& c, const std::vector<std::string>& args, const std::filesystem::path& logFile,
             const std::string& marker, Outcome& out) {
    BoundedLaunch launch;
    launch.argv = {std::string(ZELVANE_TEST_BIN_DIR) + "/zelvanetool-run"};
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.environment = {"ZELVANE_FAULT_CASE=" + marker};
    launch.logFile = logFile;
    launch.bound = c.bound;
    launch.interruptAfter = c.interruptAfter;
    // Only the soft limit: the driver the case names lifts it for itself, so only the tool's writes fail.
    launch.fileSizeLimit = c.fileSizeLimit;
    const BoundedEnd end = runBounded(launch);
    if (!end.started) {
        out.problem = "fork failed";
        return;
    }
    out.ended = end.ended;
    out.signalled = end.signalled;
    out.signal = end.signal;
    out.exitCode = end.exitCode;
    out.took = end.took;
}

Outcome runCase(const Case& c) {
    Outcome out;
    TempDir dir("zelvane-fault-" + c.name);
    const auto programDir = dir.path() / "program";
    std::filesystem::create_directories(programDir);
    std::ofstream(programDir / "config.ini", std::ios::binary) << kConfigIni;
    std::ofstream(programDir / "last.json", std::ios::binary) << kLastJson;
    if (c.prepareProgramFolder)
        c.prepareProgramFolder(programDir);

    ProfileHost host(c.hostArgs);
    if (!host.ready()) {
        out.problem = "profilehost did not start: " + host.log();
        return out;
    }
    const std::string site = "127.0.0.1:" + std::to_string(host.port());
    std::vector<ScriptStep> steps = c.steps;
    for (auto& s : steps)
        if (s.content.rfind("/demo/", 0) == 0)
            s.content = site + s.content;
    const auto scriptFile = dir.path() / "script.json";
    std::ofstream(scriptFile, std::ios::binary) << scriptText(steps);
    const auto report = dir.path() / "report.json";

    std::vector<std::string> args = {
        "run",           "--script",          scriptFile.string(), "--port",       std::to_string(host.port()),
        "--program-dir", programDir.string(), "--report",          report.string()};
    const std::vector<std::string> profiles =
        c.runArgs.empty() ? std::vector<std::string>{"--profiles", "f-1"} : c.runArgs;
    for (const auto& a : profiles)
        args.push_back(a == "API_BASE" ? "http://" + site : a);
    runTool(c, args, dir.path() / "run.log", dir.path().string(), out);
    out.log = readText(dir.path() / "run.log");
    out.reportText = readText(report);

    // What the run started must be gone once it has ended (its drivers, fake or real), and the
    // browsers once the host has stopped (they belong to the host, and stay open after a run by design).
    for (int i = 0; i < 50; ++i) {
        out.leftBehind = processesWith(dir.path().string());
        if (out.leftBehind.empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const int hostPid = host.process().pid();
    host.process().terminate(std::chrono::milliseconds(15000));
    std::vector<std::string> browsersLeft;
    for (int i = 0; i < 50; ++i) {
        browsersLeft = processesWith(host.dir().string(), {hostPid});
        if (browsersLeft.empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (const auto& p : browsersLeft)
        out.leftBehind.push_back("after the host stopped: " + p);
    out.hostLog = host.log();
    out.programFolderUnchanged =
        readText(programDir / "config.ini") == kConfigIni && readText(programDir / "last.json") == kLastJson;
    // The read-only case made the folder unwritable; give it back so the folder can be removed.
    std::filesystem::permissions(programDir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    return out;
}

// Why the profile failed: its own error, or the first failed step's.
std::string reasonOf(const nlohmann::json& profile) {
    std::string reason = profile.value("error", "");
    for (const auto& step : profile["steps"]) {
        const std::string outcome = step.value("outcome", "");
        if (outcome == "failed" || outcome == "not-found")
            reason +=
                " | step " + std::to_string(step.value("index", 0)) + " " + outcome + ": " + step.value("error", "");
    }
    return reason;
}

// One line per case on standard output, for the fault matrix table in README.md.
void printOutcome(const Case& c, const Outcome& out) {
    const auto report = nlohmann::json::parse(out.reportText, nullptr, false);
    std::string reasons;
    if (report.is_object())
        for (const auto& profile : report["profiles"])
            reasons += " [" + profile.value("id", "") + ": " + reasonOf(profile) + "]";
    std::printf("fault case %s: %s %d after %lld ms;%s%s\n", c.name.c_str(), out.signalled ? "signal" : "exit",
                out.signalled ? out.signal : out.exitCode, static_cast<long long>(out.took.count()),
                report.is_object() && report.value("profileListFailed", false) ? " profile list failed;" : "",
                reasons.c_str());
}

void checkOutcome(const Case& c, const Outcome& out) {
    printOutcome(c, out);
    SCOPED_TRACE("case " + c.name + "\nrun log:\n" + out.log + "\nprofilehost log:\n" + out.hostLog + "\nreport:\n" +
                 out.reportText);
    ASSERT_TRUE(out.problem.empty()) << out.problem;
    EXPECT_TRUE(out.ended) << "the run did not end within " << c.bound.count() << " s";
    EXPECT_LE(out.took, c.bound);
    EXPECT_FALSE(out.signalled) << "the tool was killed by signal " << out.signal;
    EXPECT_NE(std::find(c.exitCodes.begin(), c.exitCodes.end(), out.exitCode), c.exitCodes.end())
        << "exit status " << out.exitCode;
    EXPECT_TRUE(out.leftBehind.empty()) << ::testing::PrintToString(out.leftBehind);
    EXPECT_TRUE(out.programFolderUnchanged);

    const auto report = nlohmann::json::parse(out.reportText, nullptr, false);
    ASSERT_TRUE(report.is_object()) << "no JSON report";
    EXPECT_EQ(report.value("succeeded", true), false);
    EXPECT_EQ(report.value("profileListFailed", false), c.expectListFailed);
    if (c.expectListFailed)
        return; // no list, no profiles: the failed list is the reason
    std::vector<std::string> expectedIds = {"f-1"};
    if (c.runArgs.size() == 2 && c.runArgs[0] == "--profiles")
        expectedIds = base::splitKeepEmpty(c.runArgs[1], ';');
    ASSERT_EQ(report["profiles"].size(), expectedIds.size());
    for (std::size_t i = 0; i < expectedIds.size(); ++i) {
        const auto& profile = report["profiles"][i];
        EXPECT_EQ(profile.value("id", ""), expectedIds[i]);
        const std::string reason = reasonOf(profile);
        EXPECT_FALSE(reason.empty()) << "profile " << expectedIds[i] << " has no reason";
        if (!c.reasonHas.empty()) {
            bool any = false;
            for (const auto& text : c.reasonHas)
                any = any || reason.find(text) != std::string::npos;
            EXPECT_TRUE(any) << "profile " << expectedIds[i] << ": " << reason;
        }
    }
}

void runMatrix(const std::vector<Case>& cases) {
    std::vector<Outcome> outcomes(cases.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < cases.size(); ++i)
        threads.emplace_back([&, i] { outcomes[i] = runCase(cases[i]); });
    for (auto& t : threads)
        t.join();
    for (std::size_t i = 0; i < cases.size(); ++i)
        checkOutcome(cases[i], outcomes[i]);
}

Case makeCase(std::string name, std::vector<std::string> hostArgs, std::vector<std::string> runArgs = {},
              std::vector<ScriptStep> steps = {{0, "/demo/search"}}) {
    Case c;
    c.name = std::move(name);
    c.hostArgs = std::move(hostArgs);
    c.runArgs = std::move(runArgs);
    c.steps = std::move(steps);
    return c;
}

std::vector<std::string> fault(const std::string& name, int afterSeconds = 8) {
    return {"--fault", name, "--fault-after", std::to_string(afterSeconds)};
}

const std::vector<std::string> kAllProfiles = {"--all-profiles", "--token", "demo-token", "--api-base", "API_BASE"};

// A script long enough for a fault to strike in its middle: every step needs the driver.
const std::vector<ScriptStep> kLongScript = {
    {2, "2000"}, {0, "/demo/search"}, {3, "1500"},       {4, "sb_form_q"}, {6, "words"}, {3, "3000"},      {3, "3000"},
    {3, "3000"}, {4, "sb_form_q"},    {7, "sb_form_go"}, {8, ""},          {3, "2000"},  {4, "sb_form_q"},
};

// The service itself fails: nothing gets as far as a browser. "slow" takes three attempts of 15 s each.
TEST(FaultMatrixEndToEnd, ServiceFaults) {
    Case refuse = makeCase("refuse", fault("refuse"), {"--profiles", "f-1;f-2"});
    refuse.bound = std::chrono::seconds(30);
    refuse.reasonHas = {"start request to"};
    Case garbage = makeCase("garbage", fault("garbage"));
    garbage.bound = std::chrono::seconds(30);
    garbage.reasonHas = {"not JSON"};
    Case garbageList = makeCase("garbage-list", fault("garbage"), kAllProfiles);
    garbageList.bound = std::chrono::seconds(30);
    garbageList.expectListFailed = true;
    Case refuseList = makeCase("refuse-list", fault("refuse"), kAllProfiles);
    refuseList.bound = std::chrono::seconds(30);
    refuseList.expectListFailed = true;
    Case slow = makeCase("slow", fault("slow"));
    slow.bound = std::chrono::seconds(75);
    slow.reasonHas = {"start request to"};
    Case slowList = makeCase("slow-list", fault("slow"), kAllProfiles);
    slowList.bound = std::chrono::seconds(75);
    slowList.expectListFailed = true;
    runMatrix({refuse, garbage, garbageList, refuseList, slow, slowList});
}

// The start answer names a driver that cannot serve, or the driver or browser goes away mid-script, or
// the browser lists no targets. A real Chromium runs for each.
TEST(FaultMatrixEndToEnd, DriverAndBrowserFaults) {
    Case missing = makeCase("driver-missing", fault("driver-missing"));
    missing.reasonHas = {"driver file not exists"};
    Case exits = makeCase("driver-exits", fault("driver-exits"), {}, kLongScript);
    Case silent = makeCase("driver-silent", fault("driver-silent"), {}, kLongScript);
    Case killed = makeCase("driver-killed", fault("driver-killed", 6), {}, kLongScript);
    killed.bound = std::chrono::seconds(90);
    Case browserKilled = makeCase("browser-killed", fault("browser-killed", 8), {}, kLongScript);
    browserKilled.bound = std::chrono::seconds(120);
    // The driver cannot reach a browser without targets and would give up only after its own 60 s: our
    // bound on the session request ends the wait at 30 s (about 53 s in all with the script's pauses).
    Case noTargets = makeCase("no-targets", fault("no-targets"), {}, kLongScript);
    noTargets.bound = std::chrono::seconds(75);
    noTargets.reasonHas = {"did not answer the session request within 30 s"};
    for (Case* c : {&exits, &silent, &killed, &browserKilled, &noTargets})
        if (c->bound == std::chrono::seconds(60))
            c->bound = std::chrono::seconds(90);
    runMatrix({missing, exits, silent});
    runMatrix({killed, browserKilled, noTargets});
}

// Writing fails in the program folder, or the run is interrupted while it attaches.
TEST(FaultMatrixEndToEnd, ProgramFolderAndInterruptFaults) {
    const std::vector<ScriptStep> screenshot = {{0, "/demo/search"}, {3, "1000"}, {8, ""}, {3, "500"}};
    Case readOnly = makeCase("read-only-folder", {}, {}, screenshot);
    readOnly.prepareProgramFolder = [](const std::filesystem::path& folder) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::group_exec);
        // Permissions do not stop root: there the folder's place for screenshots is taken by a file.
        if (::access(folder.c_str(), W_OK) == 0)
            std::ofstream(folder / "ScreenShot") << "not a folder";
    };
    readOnly.bound = std::chrono::seconds(60);

    // Random pixels make a picture of well over a megabyte; the report and the log stay far below the limit.
    const std::string noise =
        "var c=document.createElement('canvas');c.width=1000;c.height=800;document.body.prepend(c);"
        "var x=c.getContext('2d');var d=x.createImageData(1000,800);"
        "for(var i=0;i<d.data.length;i++)d.data[i]=(i%4==3)?255:(Math.random()*256|0);x.putImageData(d,0,0);";
    Case fileSize =
        makeCase("file-size-limit", {}, {}, {{0, "/demo/search"}, {3, "1000"}, {10, noise}, {8, ""}, {3, "500"}});
    fileSize.fileSizeLimit = 512 * 1024;
    // ChromeDriver inherits the limit and fails under it; it lies outside the tool, so it gets its own.
    TempDir driverDir("zelvane-fault-driver");
    const auto driver = driverDir.path() / "chromedriver-unlimited.sh";
    std::ofstream(driver) << "#!/bin/sh\nulimit -f unlimited\nexec chromedriver \"$@\"\n";
    std::filesystem::permissions(driver, std::filesystem::perms::owner_all);
    fileSize.hostArgs = {"--driver", driver.string()};
    fileSize.bound = std::chrono::seconds(60);

    Case interrupt = makeCase("interrupt-during-attach", {}, {"--profiles", "f-1;f-2"}, kLongScript);
    interrupt.interruptAfter = "{\"status\":\"OK\""; // the start answer: the attach pause follows
    interrupt.exitCodes = {130};
    interrupt.bound = std::chrono::seconds(40);
    interrupt.reasonHas = {"stopped"};
    runMatrix({readOnly, fileSize, interrupt});
}

// An endless start answer is cut off at the fetch helpers' size limit: each attempt fails and the profile
// is given up, instead of memory growing without limit.
TEST(FaultMatrixEndToEnd, EndlessStartAnswer) {
    Case endless = makeCase("endless", fault("endless"));
    endless.bound = std::chrono::seconds(60);
    Case endlessList = makeCase("endless-list", fault("endless"), kAllProfiles);
    endlessList.bound = std::chrono::seconds(60);
    endlessList.expectListFailed = true;
    runMatrix({endless, endlessList});
}

} // namespace
} // namespace zelvane::test
