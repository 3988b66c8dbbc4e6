#pragma once
// Runs the built zelvanetool-run for the end-to-end tests that drive it against profilehost.

#include "profilehost_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace zelvane::test {

struct ToolRun {
    int status = -1;
    std::string log; // standard output and error
};

// Runs the built zelvanetool-run with args, its output appended to work/run.log, for at most 240 s.
inline ToolRun runTool(const std::filesystem::path& work, const std::vector<std::string>& args) {
    platform::SpawnOptions options;
    options.stdoutPath = (work / "run.log").string();
    auto spawned = platform::Process::spawn(std::string(ZELVANE_TEST_BIN_DIR) + "/zelvanetool-run", args, options);
    EXPECT_TRUE(spawned) << spawned.message();
    if (!spawned)
        return {};
    const auto status = spawned->waitFor(std::chrono::seconds(240));
    EXPECT_TRUE(status.has_value()) << "the run did not end within 240 s";
    return ToolRun{status.value_or(-1), readText(work / "run.log")};
}

} // namespace zelvane::test
