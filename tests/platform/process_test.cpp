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
    auto p = Process::spawn("/bin/echo", {"hello", "two words", "$HOME"}, options);
    ASSERT_TRUE(p.ok()) << p.message();
    EXPECT_EQ(p->waitFor(10s), 0);
    EXPECT_FALSE(p->running());
    const auto bytes = readWholeFile(out);
    ASSERT_TRUE(bytes.ok()) << bytes.message();
    EXPECT_EQ(*bytes, "hello two words $HOME\n"); // no shell: arguments reach the program unchanged
}

TEST_F(ProcessTest, ExitStatusAndWorkingFolder) {
    SpawnOptions options;
    options.workingDir = dir_.string();
    auto p = Process::spawn("/bin/sh", {"-c", "pwd > here.txt; exit 3"}, options);
    ASSERT_TRUE(p.ok()) << p.message();
    EXPECT_EQ(p->waitFor(10s), 3);
    const std::string bytes = readWholeFile(dir_ / "here.txt").valueOr(std::string());
    EXPECT_EQ(fs::path(bytes.substr(0, bytes.size() - 1)), fs::canonical(dir_));
}

TEST_F(ProcessTest, MissingProgramGivesAnErrorText) {
    const auto missing = Process::spawn((dir_ / "no-such-program").string(), {}, {});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, base::Failure::NotFound);
    EXPECT_EQ(missing.message(), "cannot run " + (dir_ / "no-such-program").string() + ": No such file or directory");

    SpawnOptions badDir;
    badDir.workingDir = (dir_ / "missing").string();
    const auto inMissingFolder = Process::spawn("/bin/true", {}, badDir);
    ASSERT_FALSE(inMissingFolder.ok());
    EXPECT_FALSE(inMissingFolder.message().empty());
}

TEST_F(ProcessTest, TerminateEndsAndReapsQuickly) {
    auto spawned = Process::spawn("/bin/sleep", {"30"});
    ASSERT_TRUE(spawned.ok()) << spawned.message();
    Process p = std::move(spawned).value();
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
    auto spawned = Process::spawn("/bin/sleep", {"30"});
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

TEST_F(ProcessTest, DestructorEndsTheChild) {
    int pid = 0;
    {
        auto p = Process::spawn("/bin/sleep", {"30"});
        ASSERT_TRUE(p.ok()) << p.message();
        pid = p->pid();
    }
    EXPECT_TRUE(gone(pid));
}

TEST_F(ProcessTest, MoveHandsOverOwnership) {
    auto spawned = Process::spawn("/bin/sleep", {"30"});
    ASSERT_TRUE(spawned.ok()) << spawned.message();
    Process a = std::move(spawned).value();
    const int pid = a.pid();
    Process b = std::move(a);
    EXPECT_FALSE(a.valid());
    EXPECT_TRUE(b.running());
    b = Process::spawn("/bin/sleep", {"30"}).value(); // the first child ends here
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
    auto p = Process::spawn("/bin/echo", {"leaked"}, options);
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

} // namespace
} // namespace zelvane::platform
