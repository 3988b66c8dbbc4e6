// zelvanetool-run run with --parallel and --shard, and report merge, as real processes against a fake
// local API on 127.0.0.1.
#include "platform/atomic_file.h"
#include "platform/process.h"
#include "report/report_merge.h"
#include "support/fake_profile_service.h"
#include "support/temp_dir.h"
#include "tool_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zelvane::platform::Process;
using zelvane::test::FakeProfileService;
using zelvane::test::FakeResponse;
using Lines = std::vector<std::string>;
using namespace std::chrono_literals;

using Outcome = zelvane::test::ToolOutcome;

class ParallelCommandTest : public ::testing::Test {
protected:
    // Each call starts the tool and waits for it. The outcome holds the exit status and what the
    // tool wrote to standard output and standard error.
    Outcome tool(const std::vector<std::string>& args) {
        zelvane::platform::Process p = zelvane::test::startTool(dir_, args);
        return zelvane::test::finishTool(p, dir_);
    }
    // A one-step script: type 3 with content "0", the forced wait that the log shows as a
    // zero-millisecond sleep. Each call rewrites the same script.json.
    std::string scriptFile() {
        const fs::path p = dir_ / "script.json";
        EXPECT_TRUE(zelvane::platform::writeFileAtomically(p, R"([{"content":"0","type":3}])"));
        return p.string();
    }
    // Parse throws when the file is missing or is not JSON, which fails the test after the EXPECT
    // has named the path.
    nlohmann::json readJson(const fs::path& path) {
        std::string text;
        {
            auto read = zelvane::platform::readWholeFile(path);
            EXPECT_TRUE(read.ok()) << path << read.message();
            text = read.valueOr(std::string());
        }
        return nlohmann::json::parse(text);
    }

    // Declared before dir_, so it is built first and dir_ can copy its path.
    zelvane::test::TempDir tempDir_{"zelvane-parallel-cli"};
    fs::path dir_ = tempDir_.path();
};

} // namespace

// Each case gives status 2, nothing on standard output, and exactly two lines on standard error:
// the reason after the command prefix, then the pointer to --help. The cases are --parallel 0, 33,
// a word or a negative number; a negative, too large or unit-bearing --start-spacing; a --shard
// with index 0, an index above the count, no slash, or no value.
TEST_F(ParallelCommandTest, BadParallelOrShardIsAUsageError) {
    const std::string s = scriptFile();
    for (const Lines& extra :
         {Lines{"--parallel", "0"}, Lines{"--parallel", "33"}, Lines{"--parallel", "two"}, Lines{"--parallel", "-1"},
          Lines{"--start-spacing", "-5"}, Lines{"--start-spacing", "600001"}, Lines{"--start-spacing", "1s"},
          Lines{"--shard", "0/2"}, Lines{"--shard", "3/2"}, Lines{"--shard", "2"}, Lines{"--shard"}}) {
        SCOPED_TRACE(::testing::PrintToString(extra));
        Lines args{"run", "--script", s, "--profiles", "a"};
        args.insert(args.end(), extra.begin(), extra.end());
        Outcome o = tool(args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err.rfind("zelvanetool-run run: ", 0), 0u) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 2) << o.err;
        EXPECT_TRUE(o.err.ends_with("\nTry 'zelvanetool-run run --help' for more information.\n")) << o.err;
    }
}

TEST_F(ParallelCommandTest, ParallelRunPrintsBlocksAndReportsInListOrder) {
    // Every profile answers busy, so none starts. p1's answer is held for 800 ms and the others
    // for 100 ms, so with four workers and no start spacing p1 finishes last.
    FakeProfileService localApi([](const std::string& id) {
        // The first profile answers last, so its block comes last.
        return FakeResponse{200, R"({"status":"busy )" + id + "\"}", "application/json", id == "p1" ? 800ms : 100ms};
    });
    const auto report = dir_ / "report.json";
    Outcome o =
        tool({"run", "--script", scriptFile(), "--profiles", "p1;p2;p3;p4", "--port", std::to_string(localApi.port()),
              "--parallel", "4", "--start-spacing", "0", "--report", report.string()});
    // Status 1 because no profile started.
    EXPECT_EQ(o.status, 1);
    // Standard error is no terminal here: no live status, only the closing lines.
    EXPECT_EQ(o.err, "zelvanetool-run run: 4 profiles: 0 ok, 0 failed, 4 not started; first failure: p1: not started: "
                     "the profile was not started: status busy p1\nzelvanetool-run run: JSON report written to " +
                         report.string() + "\n");
    const Lines lines = o.lines();
    // One stamped start line, the four IDs echoed as the list is read, one three-line block per
    // profile (ID, profileid=ID, the service's answer), and the closing line: 1 + 4 + 12 + 1 = 18.
    ASSERT_EQ(lines.size(), 1u + 4 + 4 * 3 + 1) << o.out;
    std::set<std::string> ids;
    for (std::size_t b = 0; b < 4; ++b) {
        const std::string id = lines[5 + 3 * b];
        ids.insert(id);
        EXPECT_EQ(Lines(lines.begin() + 6 + 3 * b, lines.begin() + 8 + 3 * b),
                  (Lines{"profileid=" + id, R"({"status":"busy )" + id + "\"}"}));
    }
    EXPECT_EQ(ids, (std::set<std::string>{"p1", "p2", "p3", "p4"}));
    // The last block starts at 5 + 3·3 = 14, and p1 there shows that blocks print in finishing
    // order. The report below keeps list order.
    EXPECT_EQ(lines[14], "p1");
    const auto json = readJson(report);
    ASSERT_EQ(json["profiles"].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(json["profiles"][i]["id"], "p" + std::to_string(i + 1));
}

TEST_F(ParallelCommandTest, ShardsRunSeparatelyMergeIntoOneReport) {
    FakeProfileService localApi([](const std::string& id) {
        // Only c gets an OK answer, and its start answer has no value, so c counts as started but
        // still ends early.
        return FakeResponse{200, id == "c" ? R"({"status":"OK"})" : R"({"status":"busy"})"};
    });
    const std::string script = scriptFile();
    std::vector<std::string> reports;
    std::map<std::string, int> seen;
    for (const char* shard : {"1/3", "2/3", "3/3"}) {
        // Report names take the shard's first character: r1.json, r2.json and r3.json.
        reports.push_back((dir_ / (std::string("r") + shard[0] + ".json")).string());
        Outcome o = tool({"run", "--script", script, "--profiles", "a;;b;c;d;e;f;g", "--port",
                          std::to_string(localApi.port()), "--shard", shard, "--report", reports.back()});
        // Seven profiles over three shards put at least two in each shard, and only one of them
        // can be c, so every shard run fails.
        EXPECT_EQ(o.status, 1);
        const auto json = readJson(reports.back());
        for (const auto& profile : json["profiles"])
            ++seen[profile["id"].get<std::string>()];
    }
    // The empty entry between a and b lands in no report; each named profile lands in exactly one.
    EXPECT_EQ(seen, (std::map<std::string, int>{{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}, {"f", 1}, {"g", 1}}));

    const auto merged = dir_ / "merged.json", junit = dir_ / "merged.xml";
    // With -o the merged JSON goes to that file, and standard output stays empty.
    Outcome m =
        tool({"report", "merge", reports[0], reports[1], reports[2], "-o", merged.string(), "--junit", junit.string()});
    EXPECT_EQ(m.status, 0) << m.err;
    EXPECT_EQ(m.out, "");
    const auto json = readJson(merged);
    EXPECT_EQ(json["profiles"].size(), 7u);
    // "c" started (a start answer without "value" ends it early), the others were refused.
    EXPECT_EQ(json["totals"]["profiles"], 7);
    EXPECT_EQ(json["totals"]["started"], 1);
    // All seven profiles failed, c included, even though c started.
    EXPECT_EQ(json["totals"]["failedProfiles"], 7);
    EXPECT_FALSE(json["succeeded"].get<bool>());
    std::string xml;
    {
        auto read = zelvane::platform::readWholeFile(junit);
        ASSERT_TRUE(read.ok()) << read.message();
        xml = read.valueOr(std::string());
    }
    // The JUnit totals agree with the JSON ones.
    EXPECT_NE(xml.find(R"(tests="7" failures="7")"), std::string::npos) << xml;

    // To standard output; an unreadable input is named and fails the merge, the rest still merge.
    const auto broken = dir_ / "broken.json";
    ASSERT_TRUE(zelvane::platform::writeFileAtomically(broken, "{\"profiles\":"));
    // A report past the size bound is refused by its size (sparse: never read) and named.
    const auto huge = dir_ / "huge.json";
    ASSERT_TRUE(zelvane::platform::writeFileAtomically(huge, "{"));
    // Growing the file by resize writes no data. The error message states the bound as 64 MiB.
    std::filesystem::resize_file(huge, zelvane::report::kMaxReportFileBytes + 1);
    Outcome partial =
        tool({"report", "merge", reports[0], broken.string(), (dir_ / "missing.json").string(), huge.string()});
    EXPECT_EQ(partial.status, 1);
    EXPECT_NE(partial.err.find(broken.string()), std::string::npos) << partial.err;
    EXPECT_NE(partial.err.find("missing.json"), std::string::npos) << partial.err;
    EXPECT_NE(partial.err.find("zelvanetool-run report: cannot read " + huge.string() + ": larger than 64 MiB\n"),
              std::string::npos)
        << partial.err;
    EXPECT_EQ(std::count(partial.err.begin(), partial.err.end(), '\n'), 3);
    // The merged totals count only the good report's profiles.
    EXPECT_EQ(nlohmann::json::parse(partial.out)["totals"]["profiles"], readJson(reports[0])["profiles"].size());

    // No subcommand, merge with no inputs, an unknown subcommand, -o without a value, and an
    // unknown option each give status 2.
    for (const Lines& usage : {Lines{"report"}, Lines{"report", "merge"}, Lines{"report", "split", reports[0]},
                               Lines{"report", "merge", reports[0], "-o"}, Lines{"report", "merge", "--x"}}) {
        SCOPED_TRACE(::testing::PrintToString(usage));
        EXPECT_EQ(tool(usage).status, 2);
    }
}

TEST_F(ParallelCommandTest, MergedTotalsAreTheSumsOfEveryInput) {
    // Each report holds one started profile with an opened session and no error. Its steps are
    // indexed from 0, and their milliseconds are 10, 20, 30 by position. succeeded is false in
    // every input.
    const auto report = [](const std::string& id, const std::vector<std::string>& outcomes) {
        nlohmann::json steps = nlohmann::json::array();
        for (std::size_t i = 0; i < outcomes.size(); ++i)
            steps.push_back({{"index", i},
                             {"type", 3},
                             {"name", "Wait"},
                             {"content", "0"},
                             {"outcome", outcomes[i]},
                             {"error", ""},
                             {"milliseconds", 10 * (i + 1)},
                             {"screenshotFile", ""}});
        nlohmann::json profile{{"id", id},    {"started", true}, {"driverPath", ""}, {"sessionOpened", true},
                               {"error", ""}, {"steps", steps}};
        return nlohmann::json{{"succeeded", false},
                              {"interrupted", false},
                              {"profileListFailed", false},
                              {"profiles", nlohmann::json::array({profile})}}
            .dump();
    };
    const auto a = dir_ / "a.json", b = dir_ / "b.json", c = dir_ / "c.json";
    ASSERT_TRUE(zelvane::platform::writeFileAtomically(a, report("x", {"ok", "ok", "not-found"})));
    ASSERT_TRUE(zelvane::platform::writeFileAtomically(b, report("y", {"failed", "skipped", "ok"})));
    ASSERT_TRUE(zelvane::platform::writeFileAtomically(c, report("z", {"ok"})));
    Outcome o = tool({"report", "merge", a.string(), b.string(), c.string()});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto json = nlohmann::json::parse(o.out);
    // The sums are steps 3 + 3 + 1 = 7 and ok 2 + 1 + 1 = 4. failedProfiles is 2: x for its
    // not-found step and y for its failed one, while z has only ok steps.
    EXPECT_EQ(json["totals"], (nlohmann::json{{"profiles", 3},
                                              {"started", 3},
                                              {"failedProfiles", 2},
                                              {"steps", 7},
                                              {"ok", 4},
                                              {"notFound", 1},
                                              {"failed", 1},
                                              {"skipped", 1}}));
    // Profiles keep input order, and step fields pass through: y's third step keeps 10 × 3 = 30
    // milliseconds.
    EXPECT_EQ(json["profiles"][0]["id"], "x");
    EXPECT_EQ(json["profiles"][2]["id"], "z");
    EXPECT_EQ(json["profiles"][1]["steps"][2]["milliseconds"], 30);
    EXPECT_FALSE(json["succeeded"].get<bool>());

    // Merging one successful report gives a successful one.
    Outcome one = tool({"report", "merge", c.string()});
    // The input says false but the merge says true, so merge sets succeeded from the profiles it
    // holds, not from the inputs' flags.
    EXPECT_TRUE(nlohmann::json::parse(one.out)["succeeded"].get<bool>());
}
