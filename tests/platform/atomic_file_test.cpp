#include "platform/atomic_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zelvane::platform {
namespace {

std::atomic<int> umaskCalls{0};

} // namespace

// Every umask() call of this test program comes here (the executable's definition wins over the C
// library's), so a test can see whether writing a file changed the process umask.
extern "C" mode_t umask(mode_t mask) {
    ++umaskCalls;
    return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override { oldMask_ = ::umask(022); }
    void TearDown() override { ::umask(oldMask_); }

    static mode_t modeOf(const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0);
        return st.st_mode & 07777;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir_))
            n.push_back(e.path().filename().string());
        return n;
    }

    zelvane::test::TempDir tempDir_{"zelvane-atomic"};
    fs::path dir_ = tempDir_.path();
    mode_t oldMask_ = 0;
};

TEST_F(AtomicFileTest, CreatesAndReplacesTheWholeContent) {
    const fs::path p = dir_ / "config.ini";
    ASSERT_TRUE(writeFileAtomically(p, "a much longer first content\n"));
    ASSERT_TRUE(writeFileAtomically(p, std::string("short\0x", 7)));
    std::string bytes;
    ASSERT_TRUE(readWholeFile(p, bytes));
    EXPECT_EQ(bytes, std::string("short\0x", 7));
    EXPECT_EQ(names(), std::vector<std::string>{"config.ini"}) << "no temporary file may be left";
}

TEST_F(AtomicFileTest, NewFileFollowsTheUmask) {
    const fs::path p = dir_ / "last.json";
    ASSERT_TRUE(writeFileAtomically(p, "[]"));
    EXPECT_EQ(modeOf(p), 0644u);
}

TEST_F(AtomicFileTest, NewFileNeverChangesTheProcessUmask) {
    // Other threads create files at the same time: even a moment with another umask would give them the
    // wrong mode.
    ::umask(027);
    const int before = umaskCalls.load();
    const fs::path p = dir_ / "report.json";
    ASSERT_TRUE(writeFileAtomically(p, "{}"));
    EXPECT_EQ(umaskCalls.load(), before);
    EXPECT_EQ(modeOf(p), 0640u);
}

TEST_F(AtomicFileTest, ExistingFileKeepsItsMode) {
    const fs::path p = dir_ / "last.json";
    ASSERT_TRUE(writeFileAtomically(p, "[]"));
    ASSERT_EQ(::chmod(p.c_str(), 0664), 0);
    ASSERT_TRUE(writeFileAtomically(p, "[1]"));
    EXPECT_EQ(modeOf(p), 0664u);
}

TEST_F(AtomicFileTest, OwnerOnlyGivesMode0600EvenOverAWiderFile) {
    const fs::path p = dir_ / "config.ini";
    ASSERT_TRUE(writeFileAtomically(p, "token=x", nullptr, FileAccess::OwnerOnly));
    EXPECT_EQ(modeOf(p), 0600u);
    ASSERT_EQ(::chmod(p.c_str(), 0644), 0);
    ASSERT_TRUE(writeFileAtomically(p, "token=y", nullptr, FileAccess::OwnerOnly));
    EXPECT_EQ(modeOf(p), 0600u);
}

TEST_F(AtomicFileTest, MissingFolderReportsAnErrorAndCreatesNothing) {
    std::string error;
    EXPECT_FALSE(writeFileAtomically(dir_ / "missing" / "last.json", "[]", &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_TRUE(names().empty());
    EXPECT_FALSE(writeFileAtomically(dir_ / "missing" / "last.json", "[]")); // no error text wanted
}

TEST_F(AtomicFileTest, FolderInThePlaceOfTheFileIsNotReplaced) {
    const fs::path p = dir_ / "last.json";
    fs::create_directory(p);
    std::string error;
    EXPECT_FALSE(writeFileAtomically(p, "[]", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(p));
    EXPECT_EQ(names(), std::vector<std::string>{"last.json"});
}

TEST_F(AtomicFileTest, ReadWholeFileFailsForMissingFilesAndFolders) {
    std::string bytes = "unchanged";
    EXPECT_FALSE(readWholeFile(dir_ / "missing", bytes));
    EXPECT_FALSE(readWholeFile(dir_, bytes));
}

} // namespace
} // namespace zelvane::platform
