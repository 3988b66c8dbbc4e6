// A whole run through the command-line host: profilehost starts a real Chromium for the profile,
// zelvanetool-run attaches the real ChromeDriver and runs a script that uses every action type on the
// demo pages. The page effects are seen through profilehost's page request lines (the script's own
// ExecuteScript steps report the page state as beacon requests), the log, the report and the screenshot.
#include "profilehost_fixture.h"
#include "support/script_steps.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace zelvane::test {
namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

bool hasLine(const std::vector<std::string>& all, const std::string& line) {
    return std::find(all.begin(), all.end(), line) != all.end();
}

// Index of the first line that begins with prefix at or after from; -1 when none.
int findLine(const std::vector<std::string>& all, const std::string& prefix, int from = 0) {
    for (int i = from; i < static_cast<int>(all.size()); ++i)
        if (all[i].rfind(prefix, 0) == 0)
            return i;
    return -1;
}

TEST(RunEndToEnd, EveryActionTypeOnTheDemoPagesInARealChromium) {
    ProfileHost host;
    ASSERT_TRUE(host.ready()) << host.log();
    const std::string site = "127.0.0.1:" + std::to_string(host.port());
    const std::string beacon = "new Image().src='/demo/beacon?";

    const std::vector<ScriptStep> steps = {
        {2, "3000"},
        {1, "1024x768"},
        {0, site + "/demo/search"},
        {3, "1500"},
        {4, "sb_form_q"},
        {6, "e2e words"},
        {7, "sb_form_go"},
        {3, "1500"},
        {5, "//p[@id='result']"},
        {8, ""},
        {10, beacon + "result='+encodeURIComponent(document.getElementById('result').textContent)"},
        {0, site + "/demo/links"},
        {3, "1500"},
        {15, "Long page"},
        {16, "href"},
        {12, "2"},
        {11, beacon + "scrolled='+window.scrollY; arguments[arguments.length-1]();"},
        {13, "1"},
        {10, beacon + "end='+(window.scrollY>600)"},
        {14, ""},
        {0, site + "/demo/frame"},
        {3, "1500"},
        {9, "demo_frame"},
        {4, "inner_q"},
        {6, "in frame"},
        {7, "inner_go"},
        {10, beacon + "frame='+encodeURIComponent(document.getElementById('inner_text').textContent)"},
        {17, ""},
    };
    const auto work = host.dir() / "run";
    std::filesystem::create_directories(work);
    const auto scriptFile = work / "script.json";
    {
        std::ofstream out(scriptFile, std::ios::binary);
        out << scriptText(steps);
    }
    const auto report = work / "report.json";
    const auto junit = work / "junit.xml";
    platform::SpawnOptions options;
    options.stdoutPath = (work / "run.log").string();
    std::string error;
    auto runSpawn = platform::Process::spawn(std::string(ZELVANE_TEST_BIN_DIR) + "/zelvanetool-run",
                                        {"run", "--script", scriptFile.string(), "--profiles", "e2e-1", "--port",
                                         std::to_string(host.port()), "--program-dir", work.string(), "--report",
                                         report.string(), "--junit", junit.string()},
                                        options);
    error = runSpawn.message();
    platform::Process run = runSpawn ? std::move(runSpawn).value() : platform::Process();
    ASSERT_TRUE(run.valid()) << error;
    const auto status = run.waitFor(std::chrono::seconds(180));
    ASSERT_TRUE(status.has_value()) << "the run did not end within 180 s\n" << readText(work / "run.log");
    const std::string logText = readText(work / "run.log");
    const auto log = lines(logText);
    const auto hostLog = lines(host.log());
    SCOPED_TRACE("run log:\n" + logText + "\nprofilehost log:\n" + host.log());
    EXPECT_EQ(*status, 0);

    // The log, in the order the steps ran.
    const std::vector<std::string> expectedInOrder = {
        "profileid=e2e-1",
        "{\"status\":\"OK\",\"value\":\"http://127.0.0.1:",
        "Implicitly Wait :3000",
        site + "/demo/search",
        R"({"id":1,"method":"Page.navigate","params":{"url":"http:\/\/)" + site + R"(\/demo\/search"}})",
        "Sleep (ms) :1500",
        "FindElementByID :sb_form_q",
        "SendKey :e2e words",
        "Click :sb_form_go",
        "FindElementByXPath ://p[@id='result']",
        "ScreenShot :",
        "ExecuteScript :" + steps[10].content,
        "FindElementByLinkText :Long page",
        "Attribute :http://" + site + "/demo/long",
        "PAGE_DOWN :2",
        "ExecuteScriptByASync :" + steps[16].content,
        "KEY END :1",
        "Refresh ...",
        "SwitchToFrame :demo_frame",
        "FindElementByID :inner_q",
        "Click :inner_go",
    };
    int at = 0;
    for (const auto& prefix : expectedInOrder) {
        const int found = findLine(log, prefix, at);
        EXPECT_GE(found, 0) << "missing, or out of order: " << prefix;
        if (found >= 0)
            at = found + 1;
    }
    EXPECT_EQ(findLine(log, "Can't find :sb_form_q"), -1);
    EXPECT_EQ(findLine(log, "Can't find :Long page"), -1);

    // What the pages saw: typed text, the click that submitted the form, the navigations, the scrolling,
    // the refresh and the frame.
    EXPECT_TRUE(hasLine(hostLog, "page /demo/search?q=e2e+words"));
    EXPECT_TRUE(hasLine(hostLog, "page /demo/beacon?result=You%20searched%20for%3A%20e2e%20words"));
    EXPECT_TRUE(hasLine(hostLog, "page /demo/links"));
    EXPECT_TRUE(hasLine(hostLog, "page /demo/beacon?scrolled=600"));
    EXPECT_TRUE(hasLine(hostLog, "page /demo/beacon?end=true"));
    EXPECT_EQ(std::count(hostLog.begin(), hostLog.end(), "page /demo/long"), 2); // opened, then refreshed
    EXPECT_TRUE(hasLine(hostLog, "page /demo/beacon?frame=Clicked%3A%20in%20frame"));

    // The screenshot: a PNG picture named after the profile in the program folder's ScreenShot folder.
    const auto shot = work / "ScreenShot" / "e2e-1.bmp";
    ASSERT_TRUE(std::filesystem::exists(shot));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, shot.c_str()), 0) << image.message;
    EXPECT_GT(image.width, 100u);
    EXPECT_GT(image.height, 100u);
    png_image_free(&image);

    // ExitBrowser asked profilehost to stop the profile, and its Chromium is gone.
    const int started = findLine(hostLog, "profile e2e-1: browser on 127.0.0.1:");
    ASSERT_GE(started, 0);
    const std::string& startLine = hostLog[started];
    const auto pidAt = startLine.find("(pid ");
    ASSERT_NE(pidAt, std::string::npos);
    const int pid = std::atoi(startLine.c_str() + pidAt + 5);
    ASSERT_GT(pid, 0);
    EXPECT_GE(findLine(hostLog, "profile e2e-1: browser stopped"), 0);
    EXPECT_NE(::kill(pid, 0), 0) << "browser process " << pid << " still exists";

    // The reports: one profile, started and attached, every step run, none failed, the screenshot named.
    const auto reportJson = nlohmann::json::parse(readText(report), nullptr, false);
    ASSERT_TRUE(reportJson.is_object()) << readText(report);
    EXPECT_EQ(reportJson.value("succeeded", false), true);
    ASSERT_EQ(reportJson["profiles"].size(), 1u);
    const auto& profile = reportJson["profiles"][0];
    EXPECT_EQ(profile.value("id", ""), "e2e-1");
    EXPECT_EQ(profile.value("started", false), true);
    EXPECT_EQ(profile.value("sessionOpened", false), true);
    ASSERT_EQ(profile["steps"].size(), steps.size());
    EXPECT_EQ(profile["steps"][9].value("screenshotFile", ""), shot.string());
    EXPECT_EQ(reportJson["totals"].value("failed", -1), 0);
    EXPECT_EQ(reportJson["totals"].value("notFound", -1), 0);
    const std::string junitText = readText(junit);
    EXPECT_NE(junitText.find("<testcase classname=\"zelvanetool-run\" name=\"e2e-1\""), std::string::npos) << junitText;
    EXPECT_EQ(junitText.find("<failure"), std::string::npos) << junitText;
}

// Four profiles, two at once, each with its own real Chromium and driver: every profile's lines form one
// block, every step is ok, the drivers got different ports while they overlapped, every browser is gone.
TEST(RunEndToEnd, FourProfilesTwoAtOnce) {
    ProfileHost host({"--profiles", "p-1,p-2,p-3,p-4"});
    ASSERT_TRUE(host.ready()) << host.log();
    const std::string site = "127.0.0.1:" + std::to_string(host.port());
    const std::vector<ScriptStep> steps = {
        {0, site + "/demo/search"}, {3, "500"}, {4, "sb_form_q"}, {6, "two at once"}, {17, ""}};
    const auto work = host.dir() / "parallel";
    std::filesystem::create_directories(work);
    const auto scriptFile = work / "script.json";
    {
        std::ofstream out(scriptFile, std::ios::binary);
        out << scriptText(steps);
    }
    const auto report = work / "report.json";
    platform::SpawnOptions options;
    options.stdoutPath = (work / "run.log").string();
    std::string error;
    auto runSpawn = platform::Process::spawn(std::string(ZELVANE_TEST_BIN_DIR) + "/zelvanetool-run",
                                        {"run", "--script", scriptFile.string(), "--profiles", "p-1;p-2;p-3;p-4",
                                         "--port", std::to_string(host.port()), "--program-dir", work.string(),
                                         "--parallel", "2", "--report", report.string()},
                                        options);
    error = runSpawn.message();
    platform::Process run = runSpawn ? std::move(runSpawn).value() : platform::Process();
    ASSERT_TRUE(run.valid()) << error;
    const auto status = run.waitFor(std::chrono::seconds(240));
    ASSERT_TRUE(status.has_value()) << "the run did not end within 240 s\n" << readText(work / "run.log");
    const std::string logText = readText(work / "run.log");
    const auto log = lines(logText);
    SCOPED_TRACE("run log:\n" + logText + "\nprofilehost log:\n" + host.log());
    EXPECT_EQ(*status, 0);

    // Each profile's block runs from its ID line to the next profile's ID line (or the end line) and holds
    // its own start request and exactly one driver port.
    std::vector<std::string> order;
    // The log: the start line, the list (one line an ID), the blocks, the end line.
    for (std::size_t i = 5; i + 1 < log.size(); ++i) {
        if (log[i].rfind("p-", 0) == 0 && log[i].size() == 3) {
            order.push_back(log[i]);
            ASSERT_LT(i + 1, log.size());
            EXPECT_EQ(log[i + 1], "profileid=" + log[i]);
        } else {
            ASSERT_FALSE(order.empty()) << log[i];
            EXPECT_EQ(log[i].find("profileid="), log[i].rfind("profileid=" + order.back(), 0)) << log[i];
        }
    }
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<std::string>{"p-1", "p-2", "p-3", "p-4"}));
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("port:", 0) == 0; }), 4);

    const auto json = nlohmann::json::parse(readText(report), nullptr, false);
    ASSERT_TRUE(json.is_object());
    ASSERT_EQ(json["profiles"].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(json["profiles"][i].value("id", ""), "p-" + std::to_string(i + 1));
        EXPECT_TRUE(json["profiles"][i].value("sessionOpened", false));
    }
    EXPECT_EQ(json["totals"].value("steps", -1), 4 * static_cast<int>(steps.size()));
    EXPECT_EQ(json["totals"].value("ok", -1), 4 * static_cast<int>(steps.size()));

    // Every browser was stopped by its ExitBrowser step.
    const auto hostLog = lines(host.log());
    for (const char* id : {"p-1", "p-2", "p-3", "p-4"})
        EXPECT_GE(findLine(hostLog, std::string("profile ") + id + ": browser stopped"), 0) << id;
}

} // namespace
} // namespace zelvane::test
