// The Windows side of app_paths.h: the program folder comes from GetModuleFileNameW, as UTF-8 text.

#include "platform/app_paths.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zelvane::platform {
namespace {

namespace fs = std::filesystem;

// On Windows, programFolder holds backslashes only and ends in one.
TEST(AppPaths, ProgramFolderIsTheRunningExecutablesFolder) {
    const auto own = AppPaths::fromExecutable();
    ASSERT_TRUE(own.has_value());
    EXPECT_TRUE(fs::is_regular_file(own->programDir / "zelvane_platform_tests.exe"));
    const std::string folder = own->programFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    EXPECT_EQ(folder.find('/'), std::string::npos) << folder;
}

TEST(AppPaths, AChineseFolderNameComesBackAsUtf8) {
    test::TempDir dir;
    // The wide literal names the folder in UTF-16, the way Windows takes it.
    const fs::path folder = dir.path() / L"\u7a0b\u5e8f";
    fs::create_directory(folder);
    std::ofstream(folder / L"zelvanetool-run.exe") << "MZ";
    const auto paths = AppPaths::fromExecutable(folder / L"zelvanetool-run.exe");
    ASSERT_TRUE(paths.has_value());
    EXPECT_EQ(paths->programDir, folder);
    const std::string text = paths->programFolder();
    // The last seven bytes are the two three-byte UTF-8 characters and the closing backslash.
    EXPECT_EQ(text.substr(text.size() - 7), "\xe7\xa8\x8b\xe5\xba\x8f\\");
}

TEST(AppPaths, AnUnreadableExecutablePathGivesNoFolderRatherThanTheRoot) {
    test::TempDir dir;
    // A missing executable, a folder and a relative name each give an empty folder and no
    // AppPaths, rather than a drive's root.
    for (const auto& path : {dir.path() / "missing.exe", fs::path(dir.path()), fs::path("relative.exe")}) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(executableDir(path), fs::path());
        EXPECT_FALSE(AppPaths::fromExecutable(path).has_value());
    }
}

} // namespace
} // namespace zelvane::platform
