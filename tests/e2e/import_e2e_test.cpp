// Round trips of imported recordings: the DevTools Recorder flow and the Selenium IDE project of
// tests/script/data, imported with "zelvanetool-run script import" and replayed by "zelvanetool-run run" in
// a real Chromium started by profilehost, leave the same page effects (the demo pages profilehost served,
// the beacons the pages sent) as the actions the user took, written by hand as a script.
#include "profilehost_fixture.h"
#include "support/script_steps.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace zelvane::test {
namespace {

const std::filesystem::path kData = std::filesystem::path(ZELVANE_SOURCE_DIR) / "tests" / "script" / "data";
const std::string kBeacon = "new Image().src='/demo/beacon?";

class ImportRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host_.ready()) << host_.log();
        origin_ = "http://127.0.0.1:" + std::to_string(host_.port());
        work_ = host_.dir() / "work";
        std::filesystem::create_directories(work_);
    }

    // Imports a fixture with its placeholder host replaced by profilehost's; the tool's exit status too.
    std::string import(const std::string& fixture, int& status, std::string& warnings) {
        std::string text = readText(kData / fixture);
        for (std::size_t at; (at = text.find("http://demo.test")) != std::string::npos;)
            text.replace(at, 16, origin_);
        const auto in = work_ / fixture;
        std::ofstream(in, std::ios::binary) << text;
        return importFile(in, status, warnings);
    }

    // Imports a file as it is, with more arguments after it.
    std::string importFile(const std::filesystem::path& in, int& status, std::string& warnings,
                           const std::vector<std::string>& more = {}) {
        // The shell only splits the two streams; the arguments reach the tool unchanged.
        ::setenv("ZOUT", (work_ / "import.out").c_str(), 1);
        ::setenv("ZERR", (work_ / "import.err").c_str(), 1);
        std::string error;
        std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" >\"$ZOUT\" 2>\"$ZERR\"",
                                         std::string(ZELVANE_TEST_BIN_DIR) + "/zelvanetool-run", "script", "import",
                                         in.string()};
        args.insert(args.end(), more.begin(), more.end());
        auto toolSpawn = platform::Process::spawn("/bin/sh", args, {});
        error = toolSpawn.message();
        platform::Process tool = toolSpawn ? std::move(toolSpawn).value() : platform::Process();
        EXPECT_TRUE(tool.valid()) << error;
        status = tool.waitFor(std::chrono::seconds(30)).value_or(-1);
        warnings = readText(work_ / "import.err");
        return readText(work_ / "import.out");
    }

    // Runs script in profile id (with a data table: in the table's profiles); the demo page requests
    // profilehost saw during the run, in order.
    std::vector<std::string> run(const std::string& id, const std::string& script,
                                 const std::filesystem::path& table = {}) {
        const auto scriptFile = work_ / (id + ".json");
        std::ofstream(scriptFile, std::ios::binary) << script;
        const std::size_t before = host_.log().size();
        platform::SpawnOptions options;
        options.stdoutPath = (work_ / (id + ".log")).string();
        std::string error;
        std::vector<std::string> args = {"run", "--script", scriptFile.string(), "--port", std::to_string(host_.port()),
                                         "--program-dir", work_.string()};
        if (table.empty())
            args.insert(args.end(), {"--profiles", id});
        else
            args.insert(args.end(), {"--data", table.string()});
        auto toolSpawn = platform::Process::spawn(std::string(ZELVANE_TEST_BIN_DIR) + "/zelvanetool-run", args, options);
        error = toolSpawn.message();
        platform::Process tool = toolSpawn ? std::move(toolSpawn).value() : platform::Process();
        EXPECT_TRUE(tool.valid()) << error;
        const auto status = tool.waitFor(std::chrono::seconds(180));
        const std::string log = readText(work_ / (id + ".log"));
        EXPECT_EQ(status.value_or(-1), 0) << log;
        EXPECT_EQ(log.find("Can't find"), std::string::npos) << log;
        std::vector<std::string> pages;
        std::istringstream lines(host_.log().substr(before));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("page /demo/", 0) == 0)
                pages.push_back(line);
        return pages;
    }

    ProfileHost host_;
    std::string origin_;
    std::filesystem::path work_;
};

TEST_F(ImportRoundTrip, DevToolsRecordingReplaysLikeTheActionsTaken) {
    // The probe at the end reports the scrolling; the profile is stopped so its browser goes.
    const std::vector<ScriptStep> probe = {{10, kBeacon + "scrolled='+window.scrollY"}, {17, ""}};
    std::vector<ScriptStep> original = {
        {1, "900,700"}, {0, origin_ + "/demo/search"}, {4, "sb_form_q"},  {7, ""}, {6, "turtle"}, {6, "\n"},
        {3, "1500"},    {0, origin_ + "/demo/links"},  {15, "Long page"}, {7, ""}, {3, "1500"},   {12, "3"},
    };
    original.insert(original.end(), probe.begin(), probe.end());

    int status = -1;
    std::string warnings;
    std::string imported = import("devtools_search.json", status, warnings);
    EXPECT_EQ(status, 1);
    EXPECT_NE(warnings.find("step 8 (hover)"), std::string::npos) << warnings;
    EXPECT_NE(warnings.find("step 13 (click)"), std::string::npos) << warnings;
    auto steps = nlohmann::ordered_json::parse(imported, nullptr, false);
    ASSERT_TRUE(steps.is_array()) << imported;
    for (const ScriptStep& s : probe)
        steps.push_back(stepJson(s));

    const auto expected = run("hand-devtools", scriptText(original));
    const auto replayed = run("imported-devtools", steps.dump());
    EXPECT_EQ(replayed, expected);
    EXPECT_EQ(expected, (std::vector<std::string>{"page /demo/search", "page /demo/search?q=turtle", "page /demo/links",
                                                  "page /demo/long", "page /demo/beacon?scrolled=900"}));
}

TEST_F(ImportRoundTrip, SeleniumProjectReplaysLikeTheActionsTaken) {
    const std::vector<ScriptStep> original = {
        {0, origin_ + "/demo/search"},
        {1, "900,700"},
        {4, "sb_form_q"},
        {7, ""},
        {6, "selenium words\n"},
        {3, "1500"},
        {0, origin_ + "/demo/frame"},
        {3, "500"},
        {9, "demo_frame"},
        {4, "inner_q"},
        {6, "side"},
        {4, "inner_go"},
        {7, ""},
        {10, kBeacon + "frame='+encodeURIComponent(document.getElementById('inner_text').textContent)"},
        {17, ""},
    };
    int status = -1;
    std::string warnings;
    std::string imported = import("selenium_search.side", status, warnings);
    EXPECT_EQ(status, 1);
    EXPECT_NE(warnings.find("step 7 (mouseOver)"), std::string::npos) << warnings;
    auto steps = nlohmann::ordered_json::parse(imported, nullptr, false);
    ASSERT_TRUE(steps.is_array()) << imported;
    steps.push_back(stepJson({17, ""}));

    const auto expected = run("hand-side", scriptText(original));
    const auto replayed = run("imported-side", steps.dump());
    EXPECT_EQ(replayed, expected);
    EXPECT_EQ(expected,
              (std::vector<std::string>{"page /demo/search", "page /demo/search?q=selenium+words", "page /demo/frame",
                                        "page /demo/inner", "page /demo/beacon?frame=Clicked%3A%20side"}));
}

// A Selenium IDE project typing a variable, imported with the data table it will run with: the variable comes
// in as written and without a warning, and the run types each profile's own value.
TEST_F(ImportRoundTrip, SeleniumVariableImportedWithATableTypesEachProfilesValue) {
    const auto table = work_ / "data.csv";
    std::ofstream(table, std::ios::binary) << "profile_id,term\nside-a,cats\nside-b,\"dogs, black\"\n";
    const auto side = work_ / "variables.side";
    std::ofstream(side, std::ios::binary) << R"({"url":")" + origin_ + R"(","tests":[{"name":"t","commands":[)"
                                          << R"({"command":"open","target":"/demo/search","value":""},)"
                                          << R"({"command":"type","target":"id=sb_form_q","value":"${term}${KEY_ENTER}"},)"
                                          << R"({"command":"pause","target":"1500","value":""}]}]})";
    int status = -1;
    std::string warnings;
    const std::string imported = importFile(side, status, warnings, {"--data", table.string()});
    EXPECT_EQ(status, 0) << warnings;
    EXPECT_EQ(warnings, "");
    auto steps = nlohmann::ordered_json::parse(imported, nullptr, false);
    ASSERT_TRUE(steps.is_array()) << imported;
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps[2]["content"], "${term}\n");
    steps.push_back(stepJson({17, ""}));

    EXPECT_EQ(run("with-table", steps.dump(), table),
              (std::vector<std::string>{"page /demo/search", "page /demo/search?q=cats", "page /demo/search",
                                        "page /demo/search?q=dogs%2C+black"}));
}

} // namespace
} // namespace zelvane::test
