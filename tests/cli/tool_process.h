#pragma once
// Runs the zelvanetool-run executable of the build with its standard streams redirected to files in a
// test folder, and collects its exit status and output. Shared by the command-line tests.

#include "platform/atomic_file.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace zelvane::test {

struct ToolOutcome {
    int status = -1;
    std::string out;
    std::string err;
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::size_t start = 0;
        for (std::size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
            result.push_back(out.substr(start, nl - start));
        return result;
    }
};

// Starts zelvanetool-run with args; standard input from stdinFile, output to dir/stdout and dir/stderr.
// The shell (on Windows the small zelvane_redirect program) only wires the redirections: the arguments
// reach the tool unchanged.
inline platform::Process startTool(const std::filesystem::path& dir, const std::vector<std::string>& args,
                                   const std::filesystem::path& stdinFile = "/dev/null") {
#ifdef _WIN32 // Windows seam: no shell; NUL stands for /dev/null
    const std::string input = stdinFile == "/dev/null" ? std::string("NUL") : stdinFile.string();
    std::vector<std::string> redirectArgs = {input, (dir / "stdout").string(), (dir / "stderr").string(),
                                             ZELVANE_TEST_BIN_DIR "/zelvanetool-run.exe"};
    redirectArgs.insert(redirectArgs.end(), args.begin(), args.end());
    auto pSpawn = platform::Process::spawn(ZELVANE_REDIRECT, redirectArgs, {});
#else
    std::vector<std::string> shArgs = {"-c", "exec \"$0\" \"$@\" <\"$ZIN\" >\"$ZOUT\" 2>\"$ZERR\""};
    shArgs.push_back(ZELVANE_TEST_BIN_DIR "/zelvanetool-run");
    shArgs.insert(shArgs.end(), args.begin(), args.end());
    ::setenv("ZIN", stdinFile.c_str(), 1);
    ::setenv("ZOUT", (dir / "stdout").c_str(), 1);
    ::setenv("ZERR", (dir / "stderr").c_str(), 1);
    auto pSpawn = platform::Process::spawn("/bin/sh", shArgs, {});
#endif
    std::string error;
    error = pSpawn.message();
    platform::Process p = pSpawn ? std::move(pSpawn).value() : platform::Process();
    EXPECT_TRUE(p.valid()) << error;
    return p;
}

// Waits (at most a minute) for the tool started by startTool and reads what it printed.
inline ToolOutcome finishTool(platform::Process& p, const std::filesystem::path& dir) {
    ToolOutcome o;
    auto status = p.waitFor(std::chrono::seconds(60));
    EXPECT_TRUE(status) << "the tool did not finish";
    o.status = status.value_or(-1);
    o.out = platform::readWholeFile(dir / "stdout").valueOr(std::string());
    o.err = platform::readWholeFile(dir / "stderr").valueOr(std::string());
    return o;
}

} // namespace zelvane::test
