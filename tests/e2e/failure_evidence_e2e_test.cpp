// The failing step's evidence, end to end: profilehost starts real Chromium profiles, zelvanetool-run runs
// a script on the demo console page (which logs an error and a warning, throws once, echoes what is typed
// and marks its title each time its script runs) that types a secret and then looks for an element the page
// does not have. The JSON report carries the address, the title, the console lines and the saved page; the
// saved page opens in Chromium without running anything; the secret is in no file the run wrote; a passing
// run writes no evidence; and the HTML report's panel and timeline bars are there in Chromium.
#include "chromium_fixture.h"
#include "profilehost_fixture.h"
#include "support/script_steps.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace zelvane::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using webdriver::TChromeDriver;
using namespace std::chrono_literals;

int runTool(const fs::path& work, const std::string& logName, const std::vector<std::string>& args) {
    platform::SpawnOptions options;
    options.stdoutPath = (work / logName).string();
    auto spawned = platform::Process::spawn(std::string(ZELVANE_TEST_BIN_DIR) + "/zelvanetool-run", args, options);
    EXPECT_TRUE(spawned) << spawned.message();
    if (!spawned)
        return -1;
    const auto status = spawned->waitFor(std::chrono::seconds(180));
    return status.value_or(-1);
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool anyLineHas(const Json& lines, const std::string& part) {
    for (const auto& line : lines)
        if (line.get<std::string>().find(part) != std::string::npos)
            return true;
    return false;
}

TEST(FailureEvidenceEndToEnd, TheFailingStepCarriesItsPageAndNoSecretIsSaved) {
    ProfileHost host;
    ASSERT_TRUE(host.ready()) << host.log();
    const std::string site = "127.0.0.1:" + std::to_string(host.port());
    const fs::path work = host.dir() / "run";
    fs::create_directories(work);
    const std::string secret = "Kq7-secret-typed-3Z";
    writeFile(work / "data.csv", "profile_id,secret_note\nev-1," + secret + "\n");
    writeFile(work / "failing.json", scriptText({{0, site + "/demo/console"},
                                                 {3, "1500"},
                                                 {4, "note"},
                                                 {6, "${secret_note}"},
                                                 {3, "300"},
                                                 {4, "pay_button"},
                                                 {3, "200"}}));
    writeFile(work / "passing.json", scriptText({{0, site + "/demo/search"}, {3, "1500"}, {4, "sb_form_q"}}));

    ASSERT_EQ(runTool(work, "bad.log",
                      {"run", "--script", (work / "failing.json").string(), "--data", (work / "data.csv").string(),
                       "--port", std::to_string(host.port()), "--program-dir", work.string(), "--report",
                       (work / "bad.json").string(), "--html", (work / "bad.html").string(),
                       "--screenshot-on-failure"}),
              1)
        << readText(work / "bad.log") << host.log();

    // The summary line names where the evidence went.
    EXPECT_NE(readText(work / "bad.log").find("; evidence in " + (work / "ScreenShot").string() + "\n"),
              std::string::npos)
        << readText(work / "bad.log");
    const Json report = Json::parse(readText(work / "bad.json"));
    const Json& steps = report["profiles"][0]["steps"];
    const Json& failing = steps[5];
    EXPECT_EQ(failing["outcome"], "not-found");
    ASSERT_TRUE(failing.contains("evidence")) << failing;
    const Json& evidence = failing["evidence"];
    EXPECT_EQ(evidence["url"], "http://" + site + "/demo/console");
    EXPECT_EQ(evidence["title"], "Demo console (script ran)");
    EXPECT_EQ(evidence["error"], "");
    EXPECT_TRUE(anyLineHas(evidence["console"], "error: demo console error")) << evidence["console"];
    EXPECT_TRUE(anyLineHas(evidence["console"], "exception: Uncaught Error: demo exception at throwOnce (http://" +
                                                    site + "/demo/console:"))
        << evidence["console"];
    // What was typed reached the console, masked.
    EXPECT_TRUE(anyLineHas(evidence["console"], "warning: typed: ***")) << evidence["console"];
    // Every step has its place on the timeline, in order, the typing's pauses counted apart.
    long long previous = -1;
    for (const auto& step : steps) {
        ASSERT_TRUE(step.contains("startMs")) << step;
        EXPECT_GT(step["startMs"].get<long long>(), previous);
        previous = step["startMs"].get<long long>();
    }
    EXPECT_GE(steps[3]["pauseMs"].get<long long>(), 100 * static_cast<long long>(secret.size()));
    EXPECT_EQ(steps[0].count("evidence"), 0u);

    const fs::path page = evidence["pageFile"].get<std::string>();
    EXPECT_EQ(page.filename(), "ev-1-step6-failed.html");
    const std::string saved = readText(page);
    EXPECT_EQ(saved.find("<script"), std::string::npos);
    EXPECT_EQ(saved.find("onload="), std::string::npos);
    EXPECT_NE(saved.find("Nothing to pay here."), std::string::npos);
    EXPECT_NE(saved.find("id=\"note\""), std::string::npos);
    EXPECT_NE(saved.find("value=\"***\""), std::string::npos) << saved;

    // The secret is in no file the run wrote.
    for (const auto& entry : fs::recursive_directory_iterator(work)) {
        if (!entry.is_regular_file() || entry.path().filename() == "data.csv" ||
            entry.path().filename() == "failing.json")
            continue;
        EXPECT_EQ(readText(entry.path()).find(secret), std::string::npos) << entry.path();
    }

    // A passing run with the option writes no evidence.
    fs::create_directories(work / "pass");
    ASSERT_EQ(runTool(work, "ok.log",
                      {"run", "--script", (work / "passing.json").string(), "--profiles", "ev-2", "--port",
                       std::to_string(host.port()), "--program-dir", (work / "pass").string(), "--report",
                       (work / "ok.json").string(), "--screenshot-on-failure"}),
              0)
        << readText(work / "ok.log");
    EXPECT_FALSE(fs::exists(work / "pass" / "ScreenShot"));
    EXPECT_EQ(readText(work / "ok.json").find("evidence"), std::string::npos);

    // A page with a frame of the same site: the frame's content is saved in the page, sandboxed, and its
    // address is not kept.
    writeFile(work / "frame.json", scriptText({{0, site + "/demo/frame"}, {3, "1500"}, {4, "pay_button"}}));
    fs::create_directories(work / "frame");
    ASSERT_EQ(runTool(work, "frame.log",
                      {"run", "--script", (work / "frame.json").string(), "--profiles", "ev-3", "--port",
                       std::to_string(host.port()), "--program-dir", (work / "frame").string(), "--report",
                       (work / "frame-report.json").string(), "--screenshot-on-failure"}),
              1)
        << readText(work / "frame.log");
    const std::string framed = readText(work / "frame" / "ScreenShot" / "ev-3-step3-failed.html");
    EXPECT_NE(framed.find("<iframe id=\"demo_frame\""), std::string::npos) << framed;
    EXPECT_NE(framed.find("sandbox=\"\" srcdoc=\""), std::string::npos);
    EXPECT_NE(framed.find("Inside the frame"), std::string::npos);
    EXPECT_EQ(framed.find("src=\"/demo/inner\""), std::string::npos);

    e2e::Browser browser;
    ASSERT_EQ(browser.start(), "");
    TChromeDriver driver;
    ASSERT_EQ(e2e::attachDriver(driver, browser), "");

    // The saved page opens, and none of its scripts runs: the title keeps its one mark.
    driver.GetURL("file://" + page.string(), true);
    ASSERT_FALSE(driver.HasError()) << driver.ErrorMessage();
    EXPECT_EQ(driver.ExecuteScript("return document.title"), "Demo console (script ran)");
    EXPECT_EQ(driver.ExecuteScript("return String(document.body.hasAttribute('onload'))"), "false");
    EXPECT_EQ(driver.ExecuteScript("return document.getElementById('status').textContent"), "Nothing to pay here.");

    // The HTML report: the panel with the address as text and the saved page's link, and the bars' widths
    // following the steps' times.
    driver.GetURL("file://" + (work / "bad.html").string(), true);
    ASSERT_FALSE(driver.HasError()) << driver.ErrorMessage();
    const Json state = Json::parse(driver.ExecuteScript(R"JS(
var panel=document.querySelector('details.evidence');
var bars=Array.from(document.querySelectorAll('section.card .bar'));
return JSON.stringify({open: panel.open, url: panel.querySelector('.url').textContent,
  links: Array.from(panel.querySelectorAll('a')).map(function(a){return a.getAttribute('href');}),
  console: panel.querySelector('pre.console').textContent,
  bars: bars.map(function(b){return {ms: +b.dataset.ms, width: b.getBoundingClientRect().width};})});
)JS"),
                                   nullptr, false);
    ASSERT_TRUE(state.is_object()) << driver.ErrorMessage();
    EXPECT_TRUE(state["open"].get<bool>());
    EXPECT_EQ(state["url"], "http://" + site + "/demo/console");
    for (const auto& link : state["links"])
        EXPECT_EQ(link.get<std::string>().find("http"), std::string::npos) << link;
    EXPECT_NE(state["console"].get<std::string>().find("demo console error"), std::string::npos);
    ASSERT_EQ(state["bars"].size(), steps.size());
    // Each bar's width follows its step's time (a bar is at least a pixel wide).
    const auto& bars = state["bars"];
    const double perMs = bars[1]["width"].get<double>() / bars[1]["ms"].get<double>();
    for (std::size_t i = 0; i < bars.size(); ++i)
        EXPECT_NEAR(bars[i]["width"].get<double>(), std::max(1.0, bars[i]["ms"].get<double>() * perMs), 3.0) << i;
}

} // namespace
} // namespace zelvane::test
