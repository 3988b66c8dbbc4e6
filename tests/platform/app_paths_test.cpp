#include "platform/app_paths.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace zelvane::platform {
namespace {

TEST(AppPaths, ProgramFolderIsTheExecutablesFolder) {
    test::TempDir dir;
    const auto link = dir.path() / "exe";
    std::filesystem::create_symlink("/opt/zelvane/bin/zelvanetool", link);
    const auto paths = AppPaths::fromExecutable(link);
    ASSERT_TRUE(paths.has_value());
    EXPECT_EQ(paths->programDir, std::filesystem::path("/opt/zelvane/bin"));
    EXPECT_EQ(paths->programFolder(), "/opt/zelvane/bin/");
    // The running test itself.
    const auto own = AppPaths::fromExecutable();
    ASSERT_TRUE(own.has_value());
    EXPECT_TRUE(std::filesystem::is_directory(own->programDir));
}

TEST(AppPaths, AnUnreadableExecutablePathGivesNoFolderRatherThanTheRoot) {
    test::TempDir dir;
    const auto relative = dir.path() / "relative";
    std::filesystem::create_symlink("zelvanetool", relative);
    for (const auto& link : {dir.path() / "missing", std::filesystem::path(dir.path()), relative}) {
        SCOPED_TRACE(link.string());
        EXPECT_EQ(executableDir(link), std::filesystem::path());
        EXPECT_FALSE(AppPaths::fromExecutable(link).has_value());
    }
}

} // namespace
} // namespace zelvane::platform
