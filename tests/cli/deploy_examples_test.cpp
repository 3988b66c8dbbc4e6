// The scheduler examples under resources/deploy: read as YAML (python3-yaml turns each into JSON), each
// starts one zelvanetool-run per shard whose --shard values, once the scheduler has filled them in,
// cover the list exactly once.
#include "platform/atomic_file.h"
#include "platform/process.h"
#include "runner/profile_plan.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zelvane::platform::Process;

// Checks the scheduler examples in resources/deploy. Each YAML file is loaded through python3 into
// JSON, and the command its shard jobs run is pulled out. The scheduler's own variables are then
// replaced, once per shard the file declares. Each resulting --shard value goes through the
// runner's shardFromText and planProfiles. Across all shards, the planned IDs must take each of
// nine fixed profiles exactly once. The GitHub Actions and GitLab files must also end in a job
// that runs report merge.
nlohmann::json yamlFile(const std::string& name) {
    // The JSON copy is written into a temporary directory of its own, so two calls never share an
    // output file.
    zelvane::test::TempDir dir{"zelvane-deploy"};
    const fs::path out = dir.path() / "out.json";
    // The program takes the YAML path as its first argument and the JSON path as its second;
    // safe_load builds plain lists and maps, which json.dump can write.
    const std::string program = "import json, sys, yaml\n"
                                "json.dump(yaml.safe_load(open(sys.argv[1], encoding='utf-8')), "
                                "open(sys.argv[2], 'w'))\n";
    std::string error;
    auto pSpawn = Process::spawn(
        "/usr/bin/python3", {"-c", program, ZELVANE_SOURCE_DIR "/resources/deploy/" + name, out.string()}, {});
    // The message is taken before the result is moved from, so a failed spawn still reports why.
    error = pSpawn.message();
    Process p = pSpawn ? std::move(pSpawn).value() : Process();
    EXPECT_TRUE(p.valid()) << error;
    // A missing status becomes -1, which fails the check instead of passing it.
    const auto status = p.waitFor(std::chrono::seconds(60));
    EXPECT_EQ(status.value_or(-1), 0) << name << " is not readable YAML (python3-yaml)";
    std::string text;
    {
        // A missing output file leaves text empty, and parse then throws, which fails the test.
        auto read = zelvane::platform::readWholeFile(out);
        EXPECT_TRUE(read.ok()) << read.message();
        text = read.valueOr(std::string());
    }
    return nlohmann::json::parse(text);
}

// The --shard value in a command line.
std::string shardArgument(const std::string& command) {
    // Only the first --shard is taken, with its value up to the next whitespace: "run --shard 2/3
    // --profiles x" gives "2/3". A command without --shard gives an empty string.
    static const std::regex shard(R"(--shard (\S+))");
    std::smatch m;
    return std::regex_search(command, m, shard) ? m[1].str() : std::string();
}

// Every shard value parses and together they take each profile of a list exactly once.
void expectPartition(const std::vector<std::string>& shardTexts) {
    // The list has ten entries, one of them empty. The check for nine distinct IDs below holds
    // only if planProfiles leaves the empty entry out.
    const std::vector<std::string> list{"p1", "p2", "", "p3", "p4", "p5", "p6", "p7", "p8", "p9"};
    std::map<std::string, int> seen;
    for (const auto& text : shardTexts) {
        SCOPED_TRACE(text);
        const auto shard = zelvane::runner::shardFromText(text);
        // A failed parse returns from this function at once, before the totals are checked.
        ASSERT_TRUE(shard);
        // Every shard must state the same count as the number of shards found, so jobs that
        // disagree on the total fail here.
        EXPECT_EQ(shard->count, shardTexts.size());
        for (const auto& planned : zelvane::runner::planProfiles(list, *shard))
            ++seen[planned.profileId];
    }
    // Fewer than nine IDs shows a gap; a count above one, checked next, shows an overlap.
    EXPECT_EQ(seen.size(), 9u);
    for (const auto& [id, times] : seen)
        EXPECT_EQ(times, 1) << id;
}

// Replaces every occurrence and resumes the search after the inserted text, so text inside a
// replacement is not searched again. For example, "${X}" becomes "1" in "a${X}b${X}", giving
// "a1b1".
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

} // namespace

TEST(DeployExamples, GitHubActionsMatrixRunsEveryShardAndMerges) {
    const auto workflow = yamlFile("github-actions.yml");
    const auto& run = workflow.at("jobs").at("run");
    const auto shards = run.at("strategy").at("matrix").at("shard");
    ASSERT_TRUE(shards.is_array());
    std::string command;
    // Only the last step that has a run key is kept as the command.
    for (const auto& step : run.at("steps"))
        if (step.contains("run"))
            command = step.at("run").get<std::string>();
    ASSERT_NE(command.find("zelvanetool-run run "), std::string::npos) << command;
    std::vector<std::string> texts;
    for (const auto& shard : shards)
        texts.push_back(shardArgument(replaced(command, "${{ matrix.shard }}", std::to_string(shard.get<int>()))));
    expectPartition(texts);
    // The merge job must wait for the run job and end with a report merge step.
    const auto& merge = workflow.at("jobs").at("merge");
    EXPECT_EQ(merge.at("needs"), "run");
    EXPECT_NE(merge.at("steps").back().at("run").get<std::string>().find("zelvanetool-run report merge "),
              std::string::npos);
}

TEST(DeployExamples, GitLabParallelJobRunsEveryShardAndMerges) {
    const auto pipeline = yamlFile("gitlab-ci.yml");
    const auto& job = pipeline.at("run-shard");
    // With parallel N, GitLab runs the job N times, with CI_NODE_INDEX from 1 to N and
    // CI_NODE_TOTAL set to N. The loop reproduces that by replacing both variables. Only the first
    // script line is read.
    const int total = job.at("parallel").get<int>();
    const std::string command = job.at("script").at(0).get<std::string>();
    std::vector<std::string> texts;
    for (int index = 1; index <= total; ++index)
        texts.push_back(shardArgument(replaced(replaced(command, "${CI_NODE_INDEX}", std::to_string(index)),
                                               "${CI_NODE_TOTAL}", std::to_string(total))));
    expectPartition(texts);
    EXPECT_NE(pipeline.at("merge-reports").at("script").at(0).get<std::string>().find("zelvanetool-run report merge "),
              std::string::npos);
}

// An Indexed Job gives each pod JOB_COMPLETION_INDEX from 0 to completions minus 1. The command
// must add one in shell arithmetic, so exactly that expression is replaced with index+1, and the
// shard numbers run from 1 to completions.
TEST(DeployExamples, KubernetesIndexedJobRunsShardIndexPlusOne) {
    const auto job = yamlFile("k8s-indexed-job.yaml");
    EXPECT_EQ(job.at("kind"), "Job");
    const auto& spec = job.at("spec");
    EXPECT_EQ(spec.at("completionMode"), "Indexed");
    const int completions = spec.at("completions").get<int>();
    // Only the first container's first argument is read as the command.
    const auto& container = spec.at("template").at("spec").at("containers").at(0);
    const std::string command = container.at("args").at(0).get<std::string>();
    std::vector<std::string> texts;
    for (int index = 0; index < completions; ++index)
        texts.push_back(shardArgument(replaced(command, "$((JOB_COMPLETION_INDEX+1))", std::to_string(index + 1))));
    expectPartition(texts);
}
