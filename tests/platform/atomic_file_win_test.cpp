// The Windows side of atomic_file.h: wide paths, replacing an existing file, the owner-only ACL.

#include "platform/atomic_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>

#include <fstream>
#include <memory>

namespace zelvane::platform {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder, so entries() sees only what that test's writes left
// there.
class AtomicFileTest : public ::testing::Test {
protected:
    test::TempDir tempDir_{"zelvane-atomic"};
    fs::path dir_ = tempDir_.path();

    // Returns bare file names in directory order, so a folder holding only the target compares
    // equal to a one-element vector.
    std::vector<fs::path> entries() const {
        std::vector<fs::path> all;
        for (const auto& entry : fs::directory_iterator(dir_))
            all.push_back(entry.path().filename());
        return all;
    }
};

TEST_F(AtomicFileTest, WritesAndReplacesUnderAChineseNameLeavingNoTemporaryFile) {
    const fs::path p = dir_ / L"\u914d\u7f6e.ini"; // the file's own name on disk, in UTF-16
    ASSERT_TRUE(writeFileAtomically(p, "first").ok());
    // The explicit length 13 keeps the bytes after the embedded NUL ("second" 6 + NUL 1 + "line" 4
    // + CRLF 2), which the const char* constructor would cut at "second"; reading them back shows
    // no text-mode translation of \r\n.
    ASSERT_TRUE(writeFileAtomically(p, std::string("second\0line\r\n", 13)).ok());
    EXPECT_EQ(readWholeFile(p).valueOr(std::string()), std::string("second\0line\r\n", 13));
    // Only the target's own name remains, so neither the first write nor the replacing one left
    // its temporary file behind.
    EXPECT_EQ(entries(), std::vector<fs::path>{p.filename()});
}

TEST_F(AtomicFileTest, ReadErrorsSayWhatWentWrongInTheLinuxWords) {
    fs::create_directory(dir_ / "folder");
    const auto folder = readWholeFile(dir_ / "folder");
    ASSERT_FALSE(folder.ok());
    // Only the reason after ": " is matched, since the part before it carries the temporary
    // folder's path.
    EXPECT_NE(folder.message().find(": Is a directory"), std::string::npos) << folder.message();
    const auto missing = readWholeFile(dir_ / "missing.json");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.message().find(": No such file or directory"), std::string::npos) << missing.message();
    const auto write = writeFileAtomically(dir_ / "no-folder" / "x.json", "x");
    ASSERT_FALSE(write.ok());
    // Writing into a folder that does not exist must fail with a message that names that folder.
    EXPECT_NE(write.message().find("no-folder"), std::string::npos) << write.message();
}

// The one access-allowed entry of a protected ACL, for the current user alone.
// Wine keeps no ACL on its files (it answers with one made from the Unix mode): there the content is
// checked and the ACL is left to a real Windows (resources/deploy/windows-build.yml).
TEST_F(AtomicFileTest, OwnerOnlyFileGrantsTheCurrentUserAlone) {
    const fs::path p = dir_ / "config.ini";
    ASSERT_TRUE(writeFileAtomically(p, "old").ok());
    // The first write creates the file with default access, so this replacing write must leave the
    // file with the owner-only ACL rather than the old file's.
    ASSERT_TRUE(writeFileAtomically(p, "secret", FileAccess::OwnerOnly).ok());
    EXPECT_EQ(readWholeFile(p).valueOr(std::string()), "secret");
    // Wine is recognised by ntdll exporting wine_get_version; the content check above has already
    // run before the skip.
    if (::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
        GTEST_SKIP() << "Wine keeps no file ACLs";

    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // dacl is filled with a pointer into descriptor, which the call allocates and the caller frees
    // with LocalFree.
    ASSERT_EQ(::GetNamedSecurityInfoW(p.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                      nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    // Frees the descriptor on every exit, including a failing ASSERT that returns early; dacl and
    // allowed point into it, so it must outlive their last use.
    std::unique_ptr<void, decltype(&::LocalFree)> release(descriptor, &::LocalFree);
    ASSERT_NE(dacl, nullptr);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ::GetSecurityDescriptorControl(descriptor, &control, &revision);
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << "entries of the folder must not be inherited";
    // Exactly one entry: any inherited or added entry would grant someone besides the current
    // user.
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
    // SidStart is where the SID is stored inline in the entry, so its address is the SID itself.
    EXPECT_TRUE(::EqualSid(reinterpret_cast<PSID>(&allowed->SidStart), reinterpret_cast<TOKEN_USER*>(user.get())->User.Sid));
}

} // namespace
} // namespace zelvane::platform
