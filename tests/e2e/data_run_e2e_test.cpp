// Runs with a data table through the command-line host, profilehost and a real Chromium: each profile
// types its own row's value into the demo search, a secret column's bytes reach no output of the run
// (log with debug output, JSON, JUnit and HTML reports, files in the program folder), a variable without
// a value stops the run before any profile starts, and --retries starts again a profile whose first
// start failed but never re-runs one whose script ran.
#include "profilehost_fixture.h"
#include "support/script_steps.h"
#include "tool_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace zelvane::test {
namespace {

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

TEST(DataRunEndToEnd, ThreeProfilesTypeTheirOwnValuesAndTheSecretAppearsNowhere) {
    ProfileHost host;
    ASSERT_TRUE(host.ready()) << host.log();
    const std::string site = "127.0.0.1:" + std::to_string(host.port());
    const auto work = host.dir() / "run";
    std::filesystem::create_directories(work);
    const std::string secret = "Sx9-never-shown-7Q";
    writeFile(work / "data.csv", "profile_id,term,secret_password\n"
                                 "data-1,\"cats, black\",Sx9-never-shown-7Q\n"
                                 "data-2,dogs,Sx9-never-shown-7Q\n"
                                 "data-3,\"\"\"birds\"\"\",Sx9-never-shown-7Q\n");
    const std::string beacon = "new Image().src='/demo/beacon?";
    writeFile(work / "script.json",
              scriptText({{0, site + "/demo/search"},
                               {3, "1500"},
                               {4, "sb_form_q"},
                               {6, "${term}"},
                               {10, beacon + "p=${profile_id}&q='+encodeURIComponent(document.getElementById("
                                             "'sb_form_q').value)"},
                               {3, "500"},
                               {6, "${secret_password}"},
                               {4, "${secret_password}"},
                               {8, ""},
                               {17, ""}}));
    // Debug output too: the WebDriver requests that carry the typed secret are shown there.
    ::setenv("ZELVANE_DEBUG", "1", 1);
    const auto run = runTool(work, {"run", "--script", (work / "script.json").string(), "--data",
                                    (work / "data.csv").string(), "--port", std::to_string(host.port()),
                                    "--program-dir", work.string(), "--report", (work / "report.json").string(),
                                    "--junit", (work / "junit.xml").string(), "--html", (work / "report.html").string()});
    ::unsetenv("ZELVANE_DEBUG");
    SCOPED_TRACE("run log:\n" + run.log + "\nprofilehost log:\n" + host.log());
    EXPECT_EQ(run.status, 1); // the element named by the secret is not found: a failure, as it should be

    const std::string hostLog = host.log();
    EXPECT_NE(hostLog.find("page /demo/beacon?p=data-1&q=cats%2C%20black"), std::string::npos);
    EXPECT_NE(hostLog.find("page /demo/beacon?p=data-2&q=dogs"), std::string::npos);
    EXPECT_NE(hostLog.find("page /demo/beacon?p=data-3&q=%22birds%22"), std::string::npos);
    EXPECT_NE(run.log.find("SendKey :dogs"), std::string::npos);
    EXPECT_NE(run.log.find("SendKey :***"), std::string::npos);
    EXPECT_NE(run.log.find("Can't find :***"), std::string::npos);

    // Every file the run wrote, and its output: not one holds the secret's bytes.
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(work)) {
        if (!entry.is_regular_file() || entry.path().filename() == "data.csv")
            continue;
        ++files;
        EXPECT_EQ(readText(entry.path()).find(secret), std::string::npos) << entry.path();
        EXPECT_EQ(entry.path().string().find(secret), std::string::npos) << entry.path();
    }
    EXPECT_GE(files, 5);
    const auto report = nlohmann::json::parse(readText(work / "report.json"));
    ASSERT_EQ(report["profiles"].size(), 3u);
    EXPECT_EQ(report["profiles"][0]["data"]["term"], "cats, black");
    EXPECT_EQ(report["profiles"][0]["data"]["secret_password"], "***");
    EXPECT_NE(readText(work / "report.html").find("cats, black"), std::string::npos);
}

TEST(DataRunEndToEnd, AVariableWithoutAValueStopsTheRunBeforeAnyProfileStarts) {
    ProfileHost host;
    ASSERT_TRUE(host.ready()) << host.log();
    const auto work = host.dir() / "run";
    std::filesystem::create_directories(work);
    writeFile(work / "data.csv", "profile_id,term\ndata-1,cats\ndata-2\n");
    writeFile(work / "script.json", scriptText({{4, "sb_form_q"}, {6, "${term}"}}));
    const auto run = runTool(work, {"run", "--script", (work / "script.json").string(), "--data",
                                    (work / "data.csv").string(), "--port", std::to_string(host.port()),
                                    "--program-dir", work.string()});
    SCOPED_TRACE(run.log);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.log.find("step 2 uses ${term}, which row 2 (line 3, profile data-2) does not have"),
              std::string::npos);
    EXPECT_EQ(host.log().find("profile data-"), std::string::npos); // no start request at all
}

TEST(DataRunEndToEnd, RetriesStartAgainOnlyWhatDidNotStart) {
    ProfileHost host({"--fault", "start-fails-first", "--fault-starts", "1"});
    ASSERT_TRUE(host.ready()) << host.log();
    const std::string site = "127.0.0.1:" + std::to_string(host.port());
    const auto work = host.dir() / "run";
    std::filesystem::create_directories(work);
    // The first start of every profile fails. retry-ok then runs its script; retry-bad's script fails
    // (a window size that is no number) and is not run again.
    writeFile(work / "data.csv", "profile_id,size\nretry-ok,800x600\nretry-bad,wide x 600\n");
    writeFile(work / "script.json", scriptText({{0, site + "/demo/search"}, {1, "${size}"}, {17, ""}}));
    const auto run = runTool(work, {"run", "--script", (work / "script.json").string(), "--data",
                                    (work / "data.csv").string(), "--retries", "2", "--port",
                                    std::to_string(host.port()), "--program-dir", work.string(), "--report",
                                    (work / "report.json").string()});
    const std::string hostLog = host.log();
    SCOPED_TRACE("run log:\n" + run.log + "\nprofilehost log:\n" + hostLog);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.log.find("Attempt 2 of 3 to start profile retry-ok"), std::string::npos);
    EXPECT_NE(run.log.find("Attempt 2 of 3 to start profile retry-bad"), std::string::npos);
    EXPECT_EQ(run.log.find("Attempt 3 of 3"), std::string::npos);
    auto count = [&](const std::string& text) {
        std::size_t n = 0;
        for (std::size_t at = hostLog.find(text); at != std::string::npos; at = hostLog.find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("refused a start of profile retry-ok"), 1u);
    EXPECT_EQ(count("refused a start of profile retry-bad"), 1u);
    EXPECT_EQ(count("profile retry-bad: browser on"), 1u);

    const auto report = nlohmann::json::parse(readText(work / "report.json"));
    ASSERT_EQ(report["profiles"].size(), 2u);
    const auto& ok = report["profiles"][0];
    EXPECT_EQ(ok["id"], "retry-ok");
    EXPECT_TRUE(ok["started"].get<bool>());
    EXPECT_EQ(ok["error"], "");
    EXPECT_EQ(ok["failedAttempts"], nlohmann::json::array({"the profile was not started: status ERROR: fault start-fails-first"}));
    const auto& bad = report["profiles"][1];
    EXPECT_TRUE(bad["started"].get<bool>());
    EXPECT_NE(bad["error"], "");
    EXPECT_EQ(bad["failedAttempts"].size(), 1u);
}

} // namespace
} // namespace zelvane::test
