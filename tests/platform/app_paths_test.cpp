#include "platform/app_paths.h"

#include "platform/utf8_path.h"

#include "support/executable_link.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace zelvane::platform {
namespace {

namespace fs = std::filesystem;

constexpr char kSeparator = static_cast<char>(fs::path::preferred_separator);

TEST(AppPaths, ProgramFolderIsTheRunningExecutablesFolder) {
    const auto own = AppPaths::fromExecutable();
    ASSERT_TRUE(own.has_value());
    EXPECT_TRUE(fs::is_regular_file(own->programDir / ("zelvane_platform_tests" + std::string(kExecutableSuffix))));
    EXPECT_EQ(own->programFolder(), utf8FromPath(own->programDir) + kSeparator);
}

// The folder of an executable named by a link (Linux) or by its path (Windows), as UTF-8 text that
// ends in the system's separator: in a Chinese folder name too.
TEST(AppPaths, ProgramFolderIsTheNamedExecutablesFolderAsUtf8Text) {
    test::TempDir dir;
    const fs::path folder = pathFromUtf8(utf8FromPath(dir.path()) + kSeparator + "\xe7\xa8\x8b\xe5\xba\x8f"); // 程序
    fs::create_directory(folder);
    const fs::path exe = folder / ("zelvanetool-run" + std::string(kExecutableSuffix));
    std::ofstream(exe) << "MZ";
    const auto paths = AppPaths::fromExecutable(test::executableLink(exe, dir.path() / "exe"));
    ASSERT_TRUE(paths.has_value());
    EXPECT_EQ(paths->programDir, folder);
    EXPECT_EQ(paths->programFolder(), utf8FromPath(dir.path()) + kSeparator + "\xe7\xa8\x8b\xe5\xba\x8f" + kSeparator);
}

TEST(AppPaths, ProgramFolderEndsInOneSeparator) {
    const std::string root(1, kSeparator);
    EXPECT_EQ(AppPaths{fs::path("")}.programFolder(), root);
    EXPECT_EQ(AppPaths{pathFromUtf8("a" + root + "b")}.programFolder(), "a" + root + "b" + root);
    EXPECT_EQ(AppPaths{pathFromUtf8("a" + root + "b" + root)}.programFolder(), "a" + root + "b" + root);
    EXPECT_EQ(AppPaths{fs::path("a/b/")}.programFolder(), "a/b/"); // '/' separates on both systems
}

TEST(AppPaths, AnUnreadableExecutablePathGivesNoFolderRatherThanTheRoot) {
    test::TempDir dir;
    const fs::path relative = test::executableLink("zelvanetool" + std::string(kExecutableSuffix), dir.path() / "relative");
    for (const auto& path : {dir.path() / "missing", fs::path(dir.path()), relative}) {
        SCOPED_TRACE(utf8FromPath(path));
        EXPECT_EQ(executableDir(path), fs::path());
        EXPECT_FALSE(AppPaths::fromExecutable(path).has_value());
    }
}

} // namespace
} // namespace zelvane::platform
