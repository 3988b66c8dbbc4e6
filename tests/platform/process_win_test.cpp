// The Windows side of process.h, on a child program of the tests' own (test_child_win.cpp).

#include "platform/process.h"

#include "platform/atomic_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

namespace zelvane::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Path of the child test program, supplied by the build as a macro. Every spawn in these tests
// runs it.
const std::string kChild = ZELVANE_TEST_CHILD;

// Converts in two passes. The first call, with no buffer, returns the UTF-8 byte count, and the
// second fills a string of exactly that size. An empty input gives size 0 and so an empty string.
std::string utf8(const std::wstring& wide) {
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

// True when no process has this ID any more (or it ends within the bound).
bool gone(int pid, DWORD withinMs = 3000) {
    // A failed open, for example because no process has that ID, is taken as the process being
    // gone.
    HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!h)
        return true;
    // With withinMs of 0 this only checks whether the process is still alive. A timeout gives
    // false.
    const bool ended = ::WaitForSingleObject(h, withinMs) == WAIT_OBJECT_0;
    ::CloseHandle(h);
    return ended;
}

// Each test gets a fresh temporary folder. dir_ must stay declared after tempDir_ because members
// are initialised in declaration order.
class ProcessTest : public ::testing::Test {
protected:
    zelvane::test::TempDir tempDir_{"zelvane-process"};
    fs::path dir_ = tempDir_.path();
};

TEST_F(ProcessTest, ArgumentsReachTheChildUnchangedAndItsOutputGoesToTheFile) {
    const fs::path out = dir_ / "out.log";
    SpawnOptions options;
    options.stdoutPath = out.string();
    // Each argument tests command-line quoting: embedded spaces, quotes, a trailing backslash,
    // backslashes before a quote, a word that must not be expanded as a variable, an empty
    // argument and non-ASCII bytes.
    const std::vector<std::string> args = {"echo",   "two words", "say \"hi\"", "C:\\a b\\", "back\\\\slash\"",
                                           "%PATH%", "",          "\xe9\x85\x8d\xe7\xbd\xae"};
    auto p = Process::spawn(kChild, args, options);
    ASSERT_TRUE(p.ok()) << p.message();
    EXPECT_EQ(p->waitFor(20s), 0);
    EXPECT_FALSE(p->running());
    const auto bytes = readWholeFile(out);
    ASSERT_TRUE(bytes.ok()) << bytes.message();
    // The arguments after "echo" come back joined by single spaces. The two spaces before the last
    // word show that the empty argument arrived as its own argument rather than being dropped.
    EXPECT_EQ(*bytes, "two words say \"hi\" C:\\a b\\ back\\\\slash\" %PATH%  \xe9\x85\x8d\xe7\xbd\xae\n");
}

TEST_F(ProcessTest, ExitStatusAndAWorkingFolderWithAChineseName) {
    const std::wstring folderName = L"\u914d\u7f6e";
    const fs::path folder = dir_ / folderName;
    fs::create_directory(folder);
    SpawnOptions options;
    // workingDir takes UTF-8 text, so the native wide path is converted first.
    options.workingDir = utf8(folder.native());
    auto p = Process::spawn(kChild, {"exit", "3"}, options);
    ASSERT_TRUE(p.ok()) << p.message();
    EXPECT_EQ(p->waitFor(20s), 3);
    const auto here = readWholeFile(folder / "here.txt");
    ASSERT_TRUE(here.ok()) << here.message();
    // The child writes its current folder as raw UTF-16 with no terminator, so the bytes are read
    // back as wchar_t units.
    const std::wstring written(reinterpret_cast<const wchar_t*>(here->data()), here->size() / sizeof(wchar_t));
    // Compares the folders by identity on disk, so a different spelling of the same folder still
    // passes.
    EXPECT_TRUE(fs::equivalent(fs::path(written), folder)) << utf8(written);
}

TEST_F(ProcessTest, MissingProgramOrFolderGivesAnErrorText) {
    const std::string missingProgram = (dir_ / "no-such-program.exe").string();
    const auto missing = Process::spawn(missingProgram, {}, {});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, base::Failure::NotFound);
    EXPECT_EQ(missing.message(), "cannot run " + missingProgram + ": No such file or directory");

    SpawnOptions badDir;
    badDir.workingDir = (dir_ / "missing").string();
    const auto inMissingFolder = Process::spawn(kChild, {"exit", "0"}, badDir);
    ASSERT_FALSE(inMissingFolder.ok());
    // Only requires that some text is given. Its wording is not fixed.
    EXPECT_FALSE(inMissingFolder.message().empty());
}

TEST_F(ProcessTest, TerminateEndsTheChildAtOnceWithTheLinuxStatus) {
    auto spawned = Process::spawn(kChild, {"sleep", "30"});
    ASSERT_TRUE(spawned.ok()) << spawned.message();
    Process p = std::move(spawned).value();
    const int pid = p.pid();
    EXPECT_TRUE(p.running());
    const auto start = std::chrono::steady_clock::now();
    p.terminate();
    // terminate must end the child without any long grace wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_FALSE(p.valid());
    EXPECT_TRUE(gone(pid));
    // The Process is no longer valid, yet waitFor still reports the remembered status 143, the
    // shell's 128 + SIGTERM's 15.
    EXPECT_EQ(p.waitFor(0ms), 143);
    p.terminate(); // idempotent
}

TEST_F(ProcessTest, EndingTheChildEndsWhatItStartedAndMoveHandsOverOwnership) {
    const fs::path pidFile = dir_ / "grandchild.pid";
    auto spawned = Process::spawn(kChild, {"parent", pidFile.string()});
    ASSERT_TRUE(spawned.ok()) << spawned.message();
    Process a = std::move(spawned).value();
    const int pid = a.pid();
    std::string grandchild;
    // Polls up to 200 × 50 ms, about 10 s, for the child to write its grandchild's ID.
    for (int i = 0; i < 200 && grandchild.empty(); ++i) {
        ::Sleep(50);
        grandchild = readWholeFile(pidFile).valueOr(std::string());
    }
    ASSERT_FALSE(grandchild.empty());
    const int grandchildPid = std::stoi(grandchild);
    // With a bound of 0 this only checks that the grandchild is alive right now.
    EXPECT_FALSE(gone(grandchildPid, 0));

    Process b = std::move(a);
    EXPECT_FALSE(a.valid());
    EXPECT_TRUE(b.running());
    // Assigning a new Process into b ends the one b held, and the grandchild too, although the
    // child started that grandchild itself.
    b = Process::spawn(kChild, {"sleep", "30"}).value(); // the first child and its own child end here
    EXPECT_TRUE(gone(pid));
    EXPECT_TRUE(gone(grandchildPid));
    EXPECT_TRUE(b.running());
}

} // namespace
} // namespace zelvane::platform
