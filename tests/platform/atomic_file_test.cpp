// What atomic_file.h promises, on both systems; the cases that only one system can show are marked where
// they stand (file modes, the umask, symbolic links and pipes on Linux; the owner-only ACL on Windows).

#include "platform/atomic_file.h"

#include "platform/utf8_path.h"

#include "support/temp_dir.h"
#include "support/wine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#ifdef _WIN32 // Windows seam: the ACL of an owner-only file
#include <windows.h>
#include <aclapi.h>
#else
#include "support/file_permissions_apply.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace zelvane::platform {

#ifndef _WIN32 // Linux: file modes and the umask
namespace {

std::atomic<int> umaskCalls{0};

} // namespace

// Every umask() call of this test program comes here (the executable's definition wins over the C
// library's), so a test can see whether writing a file changed the process umask.
extern "C" mode_t umask(mode_t mask) {
    ++umaskCalls;
    return static_cast<mode_t>(::syscall(SYS_umask, mask));
}
#endif

namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
#ifndef _WIN32
    void SetUp() override { oldMask_ = ::umask(022); }
    void TearDown() override { ::umask(oldMask_); }

    static mode_t modeOf(const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0);
        return st.st_mode & 07777;
    }
    mode_t oldMask_ = 0;
#endif
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir_))
            n.push_back(utf8FromPath(e.path().filename()));
        return n;
    }

    zelvane::test::TempDir tempDir_{"zelvane-atomic"};
    fs::path dir_ = tempDir_.path();
};

TEST_F(AtomicFileTest, CreatesAndReplacesTheWholeContent) {
    const fs::path p = dir_ / "config.ini";
    ASSERT_TRUE(writeFileAtomically(p, "a much longer first content\n"));
    ASSERT_TRUE(writeFileAtomically(p, std::string("short\0x", 7)));
    const auto bytes = readWholeFile(p);
    ASSERT_TRUE(bytes.ok()) << bytes.message();
    EXPECT_EQ(*bytes, std::string("short\0x", 7));
    EXPECT_EQ(names(), std::vector<std::string>{"config.ini"}) << "no temporary file may be left";
}

// The file's own name on disk is the UTF-8 text's (UTF-16 on Windows), and carriage returns stay bytes.
TEST_F(AtomicFileTest, WritesAndReplacesUnderAChineseNameLeavingNoTemporaryFile) {
    const fs::path p = pathFromUtf8(utf8FromPath(dir_) + "/\xe9\x85\x8d\xe7\xbd\xae.ini"); // 配置.ini
    ASSERT_TRUE(writeFileAtomically(p, "first").ok());
    ASSERT_TRUE(writeFileAtomically(p, std::string("second\0line\r\n", 13)).ok());
    EXPECT_EQ(readWholeFile(p).valueOr(std::string()), std::string("second\0line\r\n", 13));
    EXPECT_EQ(names(), std::vector<std::string>{"\xe9\x85\x8d\xe7\xbd\xae.ini"});
}

// Linux only: a file's mode and the umask. A Windows file has an ACL instead (the #else part below).
#ifndef _WIN32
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
    ASSERT_TRUE(writeFileAtomically(p, "token=x", FileAccess::OwnerOnly));
    EXPECT_EQ(modeOf(p), 0600u);
    ASSERT_EQ(::chmod(p.c_str(), 0644), 0);
    ASSERT_TRUE(writeFileAtomically(p, "token=y", FileAccess::OwnerOnly));
    EXPECT_EQ(modeOf(p), 0600u);
}
#else
// The one access-allowed entry of a protected ACL, for the current user alone.
// Wine keeps no ACL on its files (it answers with one made from the Unix mode): there the content is
// checked and the ACL is left to a real Windows (resources/deploy/windows-build.yml).
TEST_F(AtomicFileTest, OwnerOnlyFileGrantsTheCurrentUserAlone) {
    const fs::path p = dir_ / "config.ini";
    ASSERT_TRUE(writeFileAtomically(p, "old").ok());
    ASSERT_TRUE(writeFileAtomically(p, "secret", FileAccess::OwnerOnly).ok());
    EXPECT_EQ(readWholeFile(p).valueOr(std::string()), "secret");
    if (test::runningUnderWine())
        GTEST_SKIP() << "Wine keeps no file ACLs";

    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(::GetNamedSecurityInfoW(p.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                      nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    std::unique_ptr<void, decltype(&::LocalFree)> release(descriptor, &::LocalFree);
    ASSERT_NE(dacl, nullptr);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << "entries of the folder must not be inherited";
    ASSERT_EQ(dacl->AceCount, 1);
    void* ace = nullptr;
    ASSERT_TRUE(::GetAce(dacl, 0, &ace));
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);

    HANDLE token = nullptr;
    ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    auto user = std::make_unique<unsigned char[]>(size);
    ASSERT_TRUE(::GetTokenInformation(token, TokenUser, user.get(), size, &size));
    ::CloseHandle(token);
    EXPECT_TRUE(::EqualSid(reinterpret_cast<PSID>(&allowed->SidStart), reinterpret_cast<TOKEN_USER*>(user.get())->User.Sid));
}
#endif

TEST_F(AtomicFileTest, MissingFolderReportsAnErrorAndCreatesNothing) {
    const auto written = writeFileAtomically(dir_ / "missing" / "last.json", "[]");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().kind, FileError::Kind::CannotCreateTemporary);
    EXPECT_EQ(written.message(), "cannot create a temporary file beside " + utf8FromPath(dir_ / "missing" / "last.json") +
                                     ": No such file or directory");
    EXPECT_TRUE(names().empty());
}

TEST_F(AtomicFileTest, FolderInThePlaceOfTheFileIsNotReplaced) {
    const fs::path p = dir_ / "last.json";
    fs::create_directory(p);
    const auto written = writeFileAtomically(p, "[]");
    EXPECT_FALSE(written.ok());
    EXPECT_FALSE(written.message().empty());
    EXPECT_TRUE(fs::is_directory(p));
    EXPECT_EQ(names(), std::vector<std::string>{"last.json"});
}

// Linux only: symbolic links (Windows lets only a privileged user make one), a name too long for a
// temporary name beside it (Windows' limit is on the whole path), and a folder only its mode keeps
// from being written.
#ifndef _WIN32
static std::string contentOf(const fs::path& p) {
    const auto bytes = readWholeFile(p);
    EXPECT_TRUE(bytes.ok()) << bytes.message();
    return bytes.valueOr(std::string());
}

TEST_F(AtomicFileTest, SymbolicLinksAreWrittenThroughAndStay) {
    fs::create_directory(dir_ / "real");
    fs::create_directory(dir_ / "app");
    const fs::path target = dir_ / "real" / "config.ini";
    ASSERT_TRUE(writeFileAtomically(target, "old"));
    struct Case {
        const char* name;
        fs::path linkTarget; // what the link in app/ names
    };
    const Case cases[] = {
        {"absolute", target},
        {"relative", fs::path("..") / "real" / "config.ini"},
        {"chain", dir_ / "app" / "absolute"}, // a link to the first link
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path link = dir_ / "app" / c.name;
        fs::create_symlink(c.linkTarget, link);
        const std::string bytes = std::string("through ") + c.name;
        ASSERT_TRUE(writeFileAtomically(link, bytes));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), c.linkTarget);
        EXPECT_EQ(contentOf(target), bytes);
    }
    EXPECT_EQ(fs::directory_iterator(dir_ / "real")->path().filename(), "config.ini") << "no temporary file left";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, DanglingLinkCreatesItsTarget) {
    fs::create_directory(dir_ / "real");
    const fs::path link = dir_ / "last.json";
    fs::create_symlink(dir_ / "real" / "last.json", link);
    ASSERT_TRUE(writeFileAtomically(link, "[]"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(contentOf(dir_ / "real" / "last.json"), "[]");
}

TEST_F(AtomicFileTest, NoRoomForATemporaryFileRewritesTheFileInPlace) {
    // A name so long that the temporary name beside it is refused, while the file itself is fine.
    const fs::path p = dir_ / std::string(250, 'n');
    std::ofstream(p) << "a longer first content";
    ASSERT_EQ(::chmod(p.c_str(), 0644), 0);
    struct stat before {};
    ASSERT_EQ(::stat(p.c_str(), &before), 0);
    const auto second = writeFileAtomically(p, "second", FileAccess::OwnerOnly);
    ASSERT_TRUE(second.ok()) << second.message();
    struct stat after {};
    ASSERT_EQ(::stat(p.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
    EXPECT_EQ(contentOf(p), "second");
    EXPECT_EQ(modeOf(p), 0600u);
    EXPECT_EQ(names().size(), 1u);
    // A file that is not there yet cannot be written in place either.
    const auto absent = writeFileAtomically(dir_ / std::string(251, 'm'), "x");
    EXPECT_FALSE(absent.ok());
    EXPECT_NE(absent.message().find("temporary"), std::string::npos) << absent.message();
}

// The folder's mode refuses new files, root included (FilePermissionsApply): the file itself is still
// writable, so it is rewritten where it stands.
TEST_F(AtomicFileTest, ReadOnlyFolderWithAWritableFileIsWrittenInPlace) {
    const fs::path folder = dir_ / "locked";
    fs::create_directory(folder);
    const fs::path p = folder / "config.ini";
    ASSERT_TRUE(writeFileAtomically(p, "old"));
    struct stat before {};
    ASSERT_EQ(::stat(p.c_str(), &before), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    base::Result<void, FileError> written;
    {
        const zelvane::test::FilePermissionsApply permissions;
        ASSERT_FALSE(std::ofstream(folder / "probe")) << "the folder still takes new files";
        written = writeFileAtomically(p, "new");
    }
    ::chmod(folder.c_str(), 0755);
    ASSERT_TRUE(written.ok()) << written.message();
    EXPECT_EQ(contentOf(p), "new");
    struct stat after {};
    ASSERT_EQ(::stat(p.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}
#endif

TEST_F(AtomicFileTest, ReadWholeFileFailsForMissingFilesAndFolders) {
    const auto missing = readWholeFile(dir_ / "missing");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), (FileError{FileError::Kind::CannotRead, utf8FromPath(dir_ / "missing"),
                                          "No such file or directory"}));
    EXPECT_EQ(missing.message(), "cannot read " + utf8FromPath(dir_ / "missing") + ": No such file or directory");
    // The system's reason is a value: it stays as the system gives it in the Chinese text.
    EXPECT_EQ(missing.error().text(base::Language::SimplifiedChinese),
              "无法读取 " + utf8FromPath(dir_ / "missing") + "：No such file or directory");
    const auto folder = readWholeFile(dir_);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.message(), "cannot read " + utf8FromPath(dir_) + ": Is a directory");
}

// Up to the limit a file reads whole; one byte past it is refused before it is read, whether its size is
// known beforehand (a file) or only as it comes (a pipe; Linux only, a Windows pipe is no file to name).
TEST_F(AtomicFileTest, ReadWholeFileRefusesAFileLargerThanItsLimit) {
    const fs::path p = dir_ / "script.json";
    ASSERT_TRUE(writeFileAtomically(p, "0123456789"));
    const auto atLimit = readWholeFile(p, 10);
    ASSERT_TRUE(atLimit.ok()) << atLimit.message();
    EXPECT_EQ(*atLimit, "0123456789");
    const auto over = readWholeFile(p, 9);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().kind, FileError::Kind::TooLarge);
    EXPECT_EQ(over.message(), "cannot read " + utf8FromPath(p) + ": larger than 9 bytes");

    // A sparse file just past the script limit: refused by its size, without reading 64 MiB.
    const fs::path big = dir_ / "big.json";
    std::ofstream(big).put('[');
    fs::resize_file(big, kMaxScriptFileBytes + 1);
    const auto huge = readWholeFile(big, kMaxScriptFileBytes);
    ASSERT_FALSE(huge.ok());
    EXPECT_EQ(huge.message(), "cannot read " + utf8FromPath(big) + ": larger than 64 MiB");

#ifndef _WIN32
    const fs::path fifo = dir_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(fifo) << "01234567890123456789"; });
    const auto piped = readWholeFile(fifo, 12);
    writer.join();
    ASSERT_FALSE(piped.ok());
    EXPECT_EQ(piped.message(), "cannot read " + fifo.string() + ": larger than 12 bytes");
#endif
}

} // namespace
} // namespace zelvane::platform
