// What process.h promises, on both systems, with a child program of the tests' own (test_child.cpp); the
// cases only one system can show are marked where they stand.

#include "platform/process.h"

#include "platform/app_paths.h"
#include "platform/atomic_file.h"
#include "platform/utf8_path.h"

#include "support/process_probe.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#ifndef _WIN32 // Linux: the test's own standard output redirected by file descriptor
#include <fcntl.h>
#include <unistd.h>
#endif

namespace zelvane::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kChild = ZELVANE_TEST_CHILD;

// The exit status of a child ended by terminate(): 128 plus SIGTERM on both systems.
constexpr int kTerminated = 143;

// True when no process has this ID any more (on Linux: reaped too), after at most 3 s for the system to
// finish ending it (Windows ends a job's processes after the call that asks for it returns).
bool gone(int pid) {
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (!test::processGone(pid)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class ProcessTest : public ::testing::Test {
protected:
    zelvane::test::TempDir tempDir_{"zelvane-process"};
    fs::path dir_ = tempDir_.path();
};

// No shell and no quoting rules of the system change an argument on its way.
TEST_F(ProcessTest, ArgumentsReachTheChildUnchangedAndItsOutputGoesToTheFile) {
    const fs::path out = dir_ / "out.log";
    SpawnOptions options;
    options.stdoutPath = utf8FromPath(out);
    const std::vector<std::string> args = {"echo",   "two words", "say \"hi\"", "C:\\a b\\", "back\\\\slash\"",
                                           "%PATH%", "$HOME",     "",           "\xe9\x85\x8d\xe7\xbd\xae"};
    auto p = Process::spawn(kChild, args, options);
    ASSERT_TRUE(p.ok()) << p.message();
    EXPECT_EQ(p->waitFor(20s), 0);
    EXPECT_FALSE(p->running());
    const auto bytes = readWholeFile(out);
    ASSERT_TRUE(bytes.ok()) << bytes.message();
    EXPECT_EQ(*bytes, "two words say \"hi\" C:\\a b\\ back\\\\slash\" %PATH% $HOME  \xe9\x85\x8d\xe7\xbd\xae\n");
}

TEST_F(ProcessTest, ExitStatusAndAWorkingFolderWithAChineseName) {
    const fs::path folder = pathFromUtf8(utf8FromPath(dir_) + "/\xe9\x85\x8d\xe7\xbd\xae"); // 配置
    fs::create_directory(folder);
    SpawnOptions options;
    options.workingDir = utf8FromPath(folder);
    auto p = Process::spawn(kChild, {"exit", "3"}, options);
    ASSERT_TRUE(p.ok()) << p.message();
    EXPECT_EQ(p->waitFor(20s), 3);
    const auto here = readWholeFile(folder / "here.txt");
    ASSERT_TRUE(here.ok()) << here.message();
    EXPECT_TRUE(fs::equivalent(pathFromUtf8(*here), folder)) << *here;
}

TEST_F(ProcessTest, MissingProgramOrFolderGivesAnErrorText) {
    const std::string missingProgram = utf8FromPath(dir_ / ("no-such-program" + std::string(kExecutableSuffix)));
    const auto missing = Process::spawn(missingProgram, {}, {});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, base::Failure::NotFound);
    EXPECT_EQ(missing.message(), "cannot run " + missingProgram + ": No such file or directory");

    SpawnOptions badDir;
    badDir.workingDir = utf8FromPath(dir_ / "missing");
    const auto inMissingFolder = Process::spawn(kChild, {"exit", "0"}, badDir);
    ASSERT_FALSE(inMissingFolder.ok());
    EXPECT_FALSE(inMissingFolder.message().empty());
}

TEST_F(ProcessTest, TerminateEndsAndReapsQuickly) {
    auto spawned = Process::spawn(kChild, {"sleep", "30"});
    ASSERT_TRUE(spawned.ok()) << spawned.message();
    Process p = std::move(spawned).value();
    const int pid = p.pid();
    EXPECT_TRUE(p.running());
    const auto start = std::chrono::steady_clock::now();
    p.terminate();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_FALSE(p.valid());
    EXPECT_TRUE(gone(pid));
    EXPECT_EQ(p.waitFor(0ms), kTerminated);
    p.terminate(); // idempotent
}

TEST_F(ProcessTest, DestructorEndsTheChild) {
    int pid = 0;
    {
        auto p = Process::spawn(kChild, {"sleep", "30"});
        ASSERT_TRUE(p.ok()) << p.message();
        pid = p->pid();
    }
    EXPECT_TRUE(gone(pid));
}

TEST_F(ProcessTest, MoveHandsOverOwnership) {
    auto spawned = Process::spawn(kChild, {"sleep", "30"});
    ASSERT_TRUE(spawned.ok()) << spawned.message();
    Process a = std::move(spawned).value();
    const int pid = a.pid();
    Process b = std::move(a);
    EXPECT_FALSE(a.valid());
    EXPECT_TRUE(b.running());
    b = Process::spawn(kChild, {"sleep", "30"}).value(); // the first child ends here
    EXPECT_TRUE(gone(pid));
    EXPECT_TRUE(b.running());
}

#ifndef _WIN32
// Linux only: SIGTERM and its grace period (Windows has no SIGTERM for a program without a console, and
// ends the child at once), and the test's own standard output redirected by file descriptor.

TEST_F(ProcessTest, ChildIgnoringTermIsKilledAfterTheGrace) {
    // An ignored signal stays ignored across exec, so the child ignores SIGTERM from its first instruction.
    auto previous = std::signal(SIGTERM, SIG_IGN);
    auto spawned = Process::spawn(kChild, {"sleep", "30"});
    std::signal(SIGTERM, previous);
    ASSERT_TRUE(spawned.ok()) << spawned.message();
    Process p = std::move(spawned).value();
    const int pid = p.pid();
    const auto start = std::chrono::steady_clock::now();
    p.terminate(200ms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_TRUE(gone(pid));
    EXPECT_EQ(p.waitFor(0ms), 128 + SIGKILL);
}

TEST_F(ProcessTest, UnopenableStdoutFileSendsOutputNowhere) {
    // Our own standard output goes to a file while the child runs: nothing of the child may reach it.
    const fs::path ours = dir_ / "ours.log";
    std::fflush(stdout);
    const int saved = ::dup(1);
    const int file = ::open(ours.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, 1);
    ::close(file);
    SpawnOptions options;
    options.stdoutPath = (dir_ / "missing" / "out.log").string();
    auto p = Process::spawn(kChild, {"echo", "leaked"}, options);
    const bool started = p.ok();
    const auto status = started ? p->waitFor(10s) : std::nullopt;
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    ASSERT_TRUE(started);
    EXPECT_EQ(status, 0);
    const auto read = readWholeFile(ours);
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_EQ(*read, "");
}

#else
// Windows only: ending the child ends what it started too (its Job object). Linux ends the child alone;
// a child of its own ends with it only when it asked for its parent-death signal.

TEST_F(ProcessTest, EndingTheChildEndsWhatItStarted) {
    const fs::path pidFile = dir_ / "grandchild.pid";
    auto spawned = Process::spawn(kChild, {"parent", utf8FromPath(pidFile)});
    ASSERT_TRUE(spawned.ok()) << spawned.message();
    Process a = std::move(spawned).value();
    const int pid = a.pid();
    std::string grandchild;
    for (int i = 0; i < 200 && grandchild.empty(); ++i) {
        std::this_thread::sleep_for(50ms);
        grandchild = readWholeFile(pidFile).valueOr(std::string());
    }
    ASSERT_FALSE(grandchild.empty());
    const int grandchildPid = std::stoi(grandchild);
    EXPECT_FALSE(test::processGone(grandchildPid));

    Process b = std::move(a);
    EXPECT_FALSE(a.valid());
    EXPECT_TRUE(b.running());
    b = Process::spawn(kChild, {"sleep", "30"}).value(); // the first child and its own child end here
    EXPECT_TRUE(gone(pid));
    EXPECT_TRUE(gone(grandchildPid));
    EXPECT_TRUE(b.running());
}
#endif

} // namespace
} // namespace zelvane::platform
