// The Windows build of zelvanetool-run under Wine, against the Linux profilehost and real Chromium
// profiles (ctest label wine, run by scripts/windows after the Windows unit tests). profilehost's
// --wine-paths names the Linux ChromeDriver in its start answers as Z:\usr\bin\chromedriver, which the
// Windows program starts through CreateProcessW. The demo script runs in two profiles, one named in
// Chinese; the same run on Linux gives the reports the Wine run's are compared with. Then two faults with
// the Linux fault matrix's bounds: a driver that exits at once, and Ctrl-C during attach.
//
// ZELVANE_WINDOWS_EXE names the program (default build-windows/bin/zelvanetool-run.exe) and
// ZELVANE_WINE_PREFIX the Wine prefix (default build-windows/wine, the one scripts/windows uses). A
// missing program or Wine fails the test: it is only run when asked for.
#include "profilehost_fixture.h"

#include "base/ascii_text.h"
#include "base/base64.h"
#include "support/bounded_child.h"
#include "support/script_steps.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace zelvane::test {
namespace {

namespace fs = std::filesystem;

const std::string kWine = "/usr/lib/wine/wine64";
const std::string kChineseId = "\xe6\xbc\x94\xe7\xa4\xba-2";     // 演示-2
const std::string kScriptName = "\xe6\xbc\x94\xe7\xa4\xba.json"; // 演示.json
const std::string kConfigIni = "[Main]\r\nBXIP=127.0.0.1\r\nBXPort=35000\r\nLanguage=English\r\n";
const std::string kLastJson = scriptText({{0, "http://example.invalid/"}});

std::string fromEnvironment(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(value) : fallback;
}

fs::path windowsProgram() {
    return fromEnvironment("ZELVANE_WINDOWS_EXE",
                           std::string(ZELVANE_SOURCE_DIR) + "/build-windows/bin/zelvanetool-run.exe");
}

fs::path winePrefix() {
    return fromEnvironment("ZELVANE_WINE_PREFIX", std::string(ZELVANE_SOURCE_DIR) + "/build-windows/wine");
}

// An absolute Linux path as a Windows program under Wine names it.
std::string winePath(const fs::path& path) {
    std::string out = "Z:";
    for (char c : path.string())
        out += c == '/' ? '\\' : c;
    return out;
}

// The demo script with the host's address in place of the usual 127.0.0.1:35000.
std::string demoScript(int port) {
    std::string text = readText(fs::path(ZELVANE_SOURCE_DIR) / "resources/examples/local-demo.json");
    const std::string usual = "127.0.0.1:35000";
    for (auto at = text.find(usual); at != std::string::npos; at = text.find(usual, at))
        text.replace(at, usual.size(), "127.0.0.1:" + std::to_string(port));
    return text;
}

// What a Wine run needs besides the program's own arguments. The marker reaches every process of the
// run: Wine's own, and the Linux drivers it starts, which get the program's environment.
std::vector<std::string> wineEnvironment(const std::string& marker) {
    return {"WINEPREFIX=" + winePrefix().string(),
            "WINEDEBUG=-all",
            "WINEDLLOVERRIDES=mscoree,mshtml=",
            "DISPLAY=",
            "LC_ALL=C.UTF-8",
            "ZELVANE_WINE_CASE=" + marker};
}

// Processes of the run still there once it has ended, waited for up to bound (Wine's own processes
// of the prefix end a few seconds after its last program). Any left are ended.
std::vector<std::string> leftBehind(const std::string& marker, std::chrono::seconds bound) {
    std::vector<std::string> left;
    becomesTrue([&] { return (left = processesWith("ZELVANE_WINE_CASE=" + marker)).empty(); }, bound);
    for (const auto& p : left)
        ::kill(std::stoi(p.substr(0, p.find(':'))), SIGKILL);
    return left;
}

bool isChromeDriver(const std::string& processLine) {
    return processLine.find("chromedriver") != std::string::npos;
}

// The width and height of a PNG picture, or {0, 0} when the bytes are not one.
std::pair<unsigned, unsigned> pngSize(const std::string& bytes) {
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto number = [&](std::size_t at) {
        unsigned value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return {number(16), number(20)};
}

// --- what is set aside when the Linux and the Wine run's reports are compared ---------------------------
// Times and durations, the program folder and the path form (Z:\ and backslashes), the ports (each run
// has its own profilehost, browsers and drivers) and the bytes of embedded pictures (PNG from libpng on
// Linux, from the Windows Imaging Component under Wine, of two renderings of the page): a picture is
// compared by its size only.

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string normalText(std::string text, const std::string& programFolder) {
    text = replaceAll(text, programFolder, "<program>/");
    // After the folder, the rest of a path in the Windows form.
    const std::string program = "<program>/";
    for (auto at = text.find(program); at != std::string::npos; at = text.find(program, at + 1))
        for (auto i = at + program.size();
             i < text.size() && std::string(" \"'<>|]\n").find(text[i]) == std::string::npos; ++i)
            if (text[i] == '\\')
                text[i] = '/';
    if (text.rfind("Z:\\", 0) == 0)
        text = replaceAll(text.substr(2), "\\", "/");
    static const std::regex port(R"(127\.0\.0\.1:[0-9]+)");
    return std::regex_replace(text, port, "127.0.0.1:PORT");
}

void normalJson(nlohmann::ordered_json& value, const std::string& programFolder) {
    if (value.is_object()) {
        for (auto& [key, item] : value.items()) {
            if (key == "milliseconds" || key == "wallMilliseconds" || key == "startMs" || key == "pauseMs")
                item = 0;
            else if (key == "startedAt")
                item = "<time>";
            else
                normalJson(item, programFolder);
        }
    } else if (value.is_array()) {
        for (auto& item : value)
            normalJson(item, programFolder);
    } else if (value.is_string()) {
        value = normalText(value.get<std::string>(), programFolder);
    }
}

std::string normalJsonReport(const std::string& text, const std::string& programFolder) {
    auto json = nlohmann::ordered_json::parse(text, nullptr, false);
    if (json.is_discarded())
        return "not JSON: " + text;
    normalJson(json, programFolder);
    return json.dump(2);
}

std::string normalJUnit(const std::string& text, const std::string& programFolder) {
    static const std::regex time(R"re(time="[0-9.]+")re");
    static const std::regex stamp(R"re(timestamp="[^"]*")re");
    return std::regex_replace(std::regex_replace(normalText(text, programFolder), time, "time=\"T\""), stamp,
                              "timestamp=\"T\"");
}

std::string normalHtml(const std::string& text, const std::string& programFolder) {
    std::string out;
    static const std::regex picture(R"(data:image/png;base64,([A-Za-z0-9+/=]+))");
    auto from = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), picture), end; it != end; ++it) {
        out.append(from, (*it)[0].first);
        const auto bytes = base::base64Decode((*it)[1].str());
        const auto size = bytes ? pngSize(std::string(bytes->begin(), bytes->end())) : std::pair<unsigned, unsigned>{};
        out += "data:image/png;base64,<PNG " + std::to_string(size.first) + "x" + std::to_string(size.second) + ">";
        from = (*it)[0].second;
    }
    out.append(from, text.cend());
    static const std::regex started(R"re(<b id="started">[^<]*</b>)re");
    static const std::regex wall(R"re(<b id="wall">[^<]*</b>)re");
    static const std::regex took(R"re(<small>[0-9.]+ s</small>)re");
    static const std::regex ms(R"re(<td class="ms">[0-9]+</td>)re");
    // The timeline's bars are times too: their places, widths and titles.
    static const std::regex timeline(R"re(<td class="tl">.*?</td>)re");
    out = std::regex_replace(out, started, "<b id=\"started\">T</b>");
    out = std::regex_replace(out, wall, "<b id=\"wall\">T</b>");
    out = std::regex_replace(out, took, "<small>T</small>");
    out = std::regex_replace(out, ms, "<td class=\"ms\">T</td>");
    out = std::regex_replace(out, timeline, "<td class=\"tl\">T</td>");
    return normalText(out, programFolder);
}

// One run of the demo script in profiles demo-1 and 演示-2 through its own profilehost.
struct DemoRun {
    bool wine = false;
    TempDir dir{"zelvane-wine-demo"};
    fs::path program() const { return dir.path() / "program"; }
    std::string programFolder() const { return wine ? winePath(program()) + "\\" : program().string() + "/"; }
    std::string form(const fs::path& path) const { return wine ? winePath(path) : path.string(); }
    BoundedEnd ended;
    std::string log;
    std::set<std::string> driversSeen; // chromedriver processes of the run while it ran
    std::vector<std::string> left;
    std::string problem;
};

void runDemo(DemoRun& run) {
    fs::create_directories(run.program());
    ProfileHost host(run.wine ? std::vector<std::string>{"--wine-paths"} : std::vector<std::string>{});
    if (!host.ready()) {
        run.problem = "profilehost did not start: " + host.log();
        return;
    }
    std::ofstream(run.dir.path() / kScriptName, std::ios::binary) << demoScript(host.port());
    std::vector<std::string> args = {"run",
                                     "--script",
                                     run.form(run.dir.path() / kScriptName),
                                     "--profiles",
                                     "demo-1;" + kChineseId,
                                     "--port",
                                     std::to_string(host.port()),
                                     "--program-dir",
                                     run.form(run.program()),
                                     "--report",
                                     run.form(run.program() / "report.json"),
                                     "--junit",
                                     run.form(run.program() / "junit.xml"),
                                     "--html",
                                     run.form(run.program() / "report.html"),
                                     "--screenshot-on-failure"};
    BoundedLaunch launch;
    launch.logFile = run.dir.path() / "run.log";
    launch.bound = std::chrono::seconds(180);
    const std::string marker = run.dir.path().string();
    if (run.wine) {
        launch.argv = {kWine, windowsProgram().string()};
        launch.environment = wineEnvironment(marker);
        launch.whileRunning = [&run, marker] {
            for (const auto& p : processesWith("ZELVANE_WINE_CASE=" + marker))
                if (isChromeDriver(p))
                    run.driversSeen.insert(p.substr(0, p.find(':')));
        };
    } else {
        launch.argv = {std::string(ZELVANE_TEST_BIN_DIR) + "/zelvanetool-run"};
    }
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    run.ended = runBounded(launch);
    run.log = readText(launch.logFile);
    if (run.wine)
        run.left = leftBehind(marker, std::chrono::seconds(30));
}

// Wine and the Windows program are there, or the test says what is missing.
void requireWine() {
    ASSERT_TRUE(fs::exists(kWine)) << kWine << " not found (Debian package wine64)";
    ASSERT_TRUE(fs::exists(windowsProgram())) << windowsProgram() << " not found: build the windows preset first";
}

TEST(WineRunEndToEnd, DemoScriptInTwoProfilesAsOnLinux) {
    requireWine();
    DemoRun onLinux, wine;
    wine.wine = true;
    std::thread linuxThread([&] { runDemo(onLinux); });
    runDemo(wine);
    linuxThread.join();
    std::printf("wine run: exit %d after %lld ms; linux run: exit %d after %lld ms\n", wine.ended.exitCode,
                static_cast<long long>(wine.ended.took.count()), onLinux.ended.exitCode,
                static_cast<long long>(onLinux.ended.took.count()));
    SCOPED_TRACE("wine run log:\n" + wine.log + "\nlinux run log:\n" + onLinux.log);
    ASSERT_TRUE(wine.problem.empty()) << wine.problem;
    ASSERT_TRUE(onLinux.problem.empty()) << onLinux.problem;
    ASSERT_TRUE(onLinux.ended.ended);
    EXPECT_EQ(onLinux.ended.exitCode, 0);
    ASSERT_TRUE(wine.ended.ended) << "the Wine run did not end within 180 s";
    EXPECT_EQ(wine.ended.exitCode, 0);

    // Every step ok, in both profiles.
    const auto report = nlohmann::json::parse(readText(wine.program() / "report.json"), nullptr, false);
    ASSERT_TRUE(report.is_object());
    ASSERT_EQ(report["profiles"].size(), 2u);
    EXPECT_EQ(report["profiles"][1].value("id", ""), kChineseId);
    EXPECT_EQ(report["totals"].value("steps", -1), 20);
    EXPECT_EQ(report["totals"].value("ok", -1), 20);
    EXPECT_EQ(report["profiles"][0].value("driverPath", ""), "Z:\\usr\\bin\\chromedriver");

    // The screenshots: PNG pictures under the program folder, named after the profiles (the Chinese name
    // as Wine keeps it on the Linux side, in UTF-8), as the report names them in the Windows form.
    std::set<std::string> shots;
    for (const auto& entry : fs::directory_iterator(wine.program() / "ScreenShot")) {
        shots.insert(entry.path().filename().string());
        const auto size = pngSize(readText(entry.path()));
        EXPECT_GT(size.first, 100u) << entry.path();
        EXPECT_GT(size.second, 100u) << entry.path();
    }
    EXPECT_EQ(shots, (std::set<std::string>{"demo-1.bmp", kChineseId + ".bmp"}));
    EXPECT_EQ(report["profiles"][1]["steps"][7].value("screenshotFile", ""),
              wine.programFolder() + "ScreenShot\\" + kChineseId + ".bmp");

    // The reports say the same as the Linux run's.
    EXPECT_EQ(normalJsonReport(readText(wine.program() / "report.json"), wine.programFolder()),
              normalJsonReport(readText(onLinux.program() / "report.json"), onLinux.programFolder()));
    EXPECT_EQ(normalJUnit(readText(wine.program() / "junit.xml"), wine.programFolder()),
              normalJUnit(readText(onLinux.program() / "junit.xml"), onLinux.programFolder()));
    const std::string wineHtml = normalHtml(readText(wine.program() / "report.html"), wine.programFolder());
    EXPECT_EQ(wineHtml, normalHtml(readText(onLinux.program() / "report.html"), onLinux.programFolder()));
    EXPECT_NE(wineHtml.find("<PNG "), std::string::npos);
    EXPECT_EQ(wineHtml.find("<PNG 0x0>"), std::string::npos);

    // The drivers ran as processes of the run, and nothing of the run is left: no driver, no Wine process.
    EXPECT_EQ(wine.driversSeen.size(), 2u);
    EXPECT_TRUE(wine.left.empty()) << ::testing::PrintToString(wine.left);
}

struct FaultCase {
    std::string name;
    std::vector<std::string> hostArgs;
    std::string profiles;
    std::chrono::seconds bound{60};
    int exitCode = 1;
    std::string interruptAfter;
    std::string reasonHas;
    BoundedEnd ended;
    std::string log, reportText, hostLog, problem;
    std::vector<std::string> left;
    bool programFolderUnchanged = false;
};

// A script long enough for a fault to strike in its middle: every step needs the driver.
std::string longScript(int port) {
    const std::string site = "127.0.0.1:" + std::to_string(port);
    return scriptText({{2, "2000"},
                       {0, site + "/demo/search"},
                       {3, "1500"},
                       {4, "sb_form_q"},
                       {6, "words"},
                       {3, "3000"},
                       {3, "3000"},
                       {4, "sb_form_q"},
                       {7, "sb_form_go"},
                       {8, ""}});
}

void runFault(FaultCase& c) {
    TempDir dir("zelvane-wine-fault-" + c.name);
    const fs::path program = dir.path() / "program";
    fs::create_directories(program);
    std::ofstream(program / "config.ini", std::ios::binary) << kConfigIni;
    std::ofstream(program / "last.json", std::ios::binary) << kLastJson;
    std::vector<std::string> hostArgs = c.hostArgs;
    hostArgs.push_back("--wine-paths");
    ProfileHost host(hostArgs);
    if (!host.ready()) {
        c.problem = "profilehost did not start: " + host.log();
        return;
    }
    std::ofstream(dir.path() / "script.json", std::ios::binary) << longScript(host.port());
    BoundedLaunch launch;
    launch.logFile = dir.path() / "run.log";
    launch.bound = c.bound;
    launch.interruptAfter = c.interruptAfter; // Wine hands SIGINT to the program as CTRL_C_EVENT
    launch.environment = wineEnvironment(dir.path().string());
    launch.argv = {kWine,
                   windowsProgram().string(),
                   "run",
                   "--script",
                   winePath(dir.path() / "script.json"),
                   "--profiles",
                   c.profiles,
                   "--port",
                   std::to_string(host.port()),
                   "--program-dir",
                   winePath(program),
                   "--report",
                   winePath(dir.path() / "report.json")};
    c.ended = runBounded(launch);
    c.log = readText(launch.logFile);
    c.reportText = readText(dir.path() / "report.json");
    c.left = leftBehind(dir.path().string(), std::chrono::seconds(30));
    c.hostLog = host.log();
    c.programFolderUnchanged =
        readText(program / "config.ini") == kConfigIni && readText(program / "last.json") == kLastJson;
}

void checkFault(const FaultCase& c) {
    std::printf("wine fault case %s: exit %d after %lld ms\n", c.name.c_str(), c.ended.exitCode,
                static_cast<long long>(c.ended.took.count()));
    SCOPED_TRACE("case " + c.name + "\nrun log:\n" + c.log + "\nprofilehost log:\n" + c.hostLog + "\nreport:\n" +
                 c.reportText);
    ASSERT_TRUE(c.problem.empty()) << c.problem;
    EXPECT_TRUE(c.ended.ended) << "the run did not end within " << c.bound.count() << " s";
    EXPECT_FALSE(c.ended.signalled);
    EXPECT_EQ(c.ended.exitCode, c.exitCode);
    EXPECT_TRUE(c.left.empty()) << ::testing::PrintToString(c.left);
    EXPECT_TRUE(c.programFolderUnchanged);
    const auto report = nlohmann::json::parse(c.reportText, nullptr, false);
    ASSERT_TRUE(report.is_object()) << "no JSON report";
    EXPECT_EQ(report.value("succeeded", true), false);
    const auto ids = base::splitKeepEmpty(c.profiles, ';');
    ASSERT_EQ(report["profiles"].size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto& profile = report["profiles"][i];
        EXPECT_EQ(profile.value("id", ""), ids[i]);
        // Why the profile failed: its own error, or a failed step's.
        std::string reason = profile.value("error", "");
        for (const auto& step : profile["steps"])
            if (step.value("outcome", "") == "failed" || step.value("outcome", "") == "not-found")
                reason += " | " + step.value("error", "");
        EXPECT_FALSE(reason.empty()) << profile.dump();
        EXPECT_NE(reason.find(c.reasonHas), std::string::npos) << reason;
    }
}

TEST(WineRunEndToEnd, DriverExitsAndCtrlCDuringAttach) {
    requireWine();
    FaultCase exits;
    exits.name = "driver-exits";
    exits.hostArgs = {"--fault", "driver-exits"};
    exits.profiles = "f-1";
    exits.bound = std::chrono::seconds(90);
    exits.exitCode = 1;
    FaultCase interrupt;
    interrupt.name = "interrupt-during-attach";
    interrupt.profiles = "f-1;f-2";
    interrupt.bound = std::chrono::seconds(40);
    interrupt.exitCode = 130;
    interrupt.interruptAfter = "{\"status\":\"OK\""; // the start answer: the attach pause follows
    interrupt.reasonHas = "stopped";
    std::thread exitsThread([&] { runFault(exits); });
    runFault(interrupt);
    exitsThread.join();
    checkFault(exits);
    checkFault(interrupt);
    EXPECT_TRUE(interrupt.ended.interruptSent);
}

} // namespace
} // namespace zelvane::test
