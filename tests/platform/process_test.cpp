#include "platform/process.h"

#include "platform/atomic_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace zelvane::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// True when pid is neither running nor a zombie waiting to be reaped by us.
bool gone(int pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) < 0 && errno == ECHILD && ::kill(pid, 0) < 0 && errno == ESRCH;
}

class ProcessTest : public ::testing::Test {
protected:
    zelvane::test::TempDir tempDir_{"zelvane-process"};
    fs::path dir_ = tempDir_.path();
};

TEST_F(ProcessTest, ChildOutputGoesToTheStdoutFile) {
    const fs::path out = dir_ / "out.log";
    SpawnOptions options;
    options.stdoutPath = out.string();
    std::string error;
    Process p = Process::spawn("/bin/echo", {"hello", "two words", "$HOME"}, options, &error);
    ASSERT_TRUE(p.valid()) << error;
    EXPECT_EQ(p.waitFor(10s), 0);
    EXPECT_FALSE(p.running());
    std::string bytes;
    ASSERT_TRUE(readWholeFile(out, bytes));
    EXPECT_EQ(bytes, "hello two words $HOME\n"); // no shell: arguments reach the program unchanged
}

TEST_F(ProcessTest, ExitStatusAndWorkingFolder) {
    SpawnOptions options;
    options.workingDir = dir_.string();
    Process p = Process::spawn("/bin/sh", {"-c", "pwd > here.txt; exit 3"}, options);
    ASSERT_TRUE(p.valid());
    EXPECT_EQ(p.waitFor(10s), 3);
    std::string bytes;
    ASSERT_TRUE(readWholeFile(dir_ / "here.txt", bytes));
    EXPECT_EQ(fs::path(bytes.substr(0, bytes.size() - 1)), fs::canonical(dir_));
}

TEST_F(ProcessTest, MissingProgramGivesAnErrorText) {
    std::string error;
    Process p = Process::spawn((dir_ / "no-such-program").string(), {}, {}, &error);
    EXPECT_FALSE(p.valid());
    EXPECT_NE(error.find("no-such-program"), std::string::npos) << error;
    EXPECT_FALSE(p.running());

    SpawnOptions badDir;
    badDir.workingDir = (dir_ / "missing").string();
    error.clear();
    EXPECT_FALSE(Process::spawn("/bin/true", {}, badDir, &error).valid());
    EXPECT_FALSE(error.empty());
}

TEST_F(ProcessTest, TerminateEndsAndReapsQuickly) {
    Process p = Process::spawn("/bin/sleep", {"30"});
    ASSERT_TRUE(p.valid());
    const int pid = p.pid();
    EXPECT_TRUE(p.running());
    const auto start = std::chrono::steady_clock::now();
    p.terminate();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_FALSE(p.valid());
    EXPECT_TRUE(gone(pid));
    EXPECT_EQ(p.waitFor(0ms), 128 + SIGTERM);
    p.terminate(); // idempotent
}

TEST_F(ProcessTest, ChildIgnoringTermIsKilledAfterTheGrace) {
    // An ignored signal stays ignored across exec, so the child ignores SIGTERM from its first instruction.
    auto previous = std::signal(SIGTERM, SIG_IGN);
    Process p = Process::spawn("/bin/sleep", {"30"});
    std::signal(SIGTERM, previous);
    ASSERT_TRUE(p.valid());
    const int pid = p.pid();
    const auto start = std::chrono::steady_clock::now();
    p.terminate(200ms);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_TRUE(gone(pid));
    EXPECT_EQ(p.waitFor(0ms), 128 + SIGKILL);
}

TEST_F(ProcessTest, DestructorEndsTheChild) {
    int pid = 0;
    {
        Process p = Process::spawn("/bin/sleep", {"30"});
        ASSERT_TRUE(p.valid());
        pid = p.pid();
    }
    EXPECT_TRUE(gone(pid));
}

TEST_F(ProcessTest, MoveHandsOverOwnership) {
    Process a = Process::spawn("/bin/sleep", {"30"});
    ASSERT_TRUE(a.valid());
    const int pid = a.pid();
    Process b = std::move(a);
    EXPECT_FALSE(a.valid());
    EXPECT_TRUE(b.running());
    b = Process::spawn("/bin/sleep", {"30"}); // the first child ends here
    EXPECT_TRUE(gone(pid));
    EXPECT_TRUE(b.running());
}

} // namespace
} // namespace zelvane::platform

namespace zelvane::platform {
namespace {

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
    Process p = Process::spawn("/bin/echo", {"leaked"}, options);
    const bool started = p.valid();
    const auto status = p.waitFor(10s);
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    ASSERT_TRUE(started);
    EXPECT_EQ(status, 0);
    std::string bytes;
    ASSERT_TRUE(readWholeFile(ours, bytes));
    EXPECT_EQ(bytes, "");
}

} // namespace
} // namespace zelvane::platform
