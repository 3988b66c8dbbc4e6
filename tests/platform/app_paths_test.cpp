/*
 * Tests how AppPaths finds the program folder and where it keeps the settings. fromExecutable
 * takes the running or a named executable and gives its folder, or nothing for a path it cannot
 * read; programFolder writes that folder as UTF-8 text that ends in one separator.
 * keepSettingsWritable, given a user folder and optionally a writability check, decides whether
 * config.ini and last.json move there, while the screenshots stay under programDir.
 * isWritableFolder and userSettingsDir are checked on a temporary folder and on the real
 * environment.
 */
#include "platform/app_paths.h"

#include "platform/utf8_path.h"

#include "support/executable_link.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace zelvane::platform {
namespace {

namespace fs = std::filesystem;

// The expected texts are built from this char, '/' on Linux and '\\' on Windows, so each test
// holds on both systems.
constexpr char kSeparator = static_cast<char>(fs::path::preferred_separator);

TEST(AppPaths, ProgramFolderIsTheRunningExecutablesFolder) {
    const auto own = AppPaths::fromExecutable();
    ASSERT_TRUE(own.has_value());
    // The test binary itself, with the platform's executable suffix, must lie in the folder found.
    EXPECT_TRUE(fs::is_regular_file(own->programDir / ("zelvane_platform_tests" + std::string(kExecutableSuffix))));
    EXPECT_EQ(own->programFolder(), utf8FromPath(own->programDir) + kSeparator);
}

// The folder of an executable named by a link (Linux) or by its path (Windows), as UTF-8 text that
// ends in the system's separator: in a Chinese folder name too.
TEST(AppPaths, ProgramFolderIsTheNamedExecutablesFolderAsUtf8Text) {
    test::TempDir dir;
    // The folder name is built as UTF-8 text and turned into a path, so the expected programFolder
    // text below can be compared byte for byte.
    const fs::path folder = pathFromUtf8(utf8FromPath(dir.path()) + kSeparator + "\xe7\xa8\x8b\xe5\xba\x8f"); // 程序
    fs::create_directory(folder);
    const fs::path exe = folder / ("zelvanetool-run" + std::string(kExecutableSuffix));
    // Only an existing regular file is needed at this name: the unreadable-path test shows that a
    // missing executable gives no folder.
    std::ofstream(exe) << "MZ";
    // The link sits in dir, yet programDir must be the real executable's folder, not the link's.
    const auto paths = AppPaths::fromExecutable(test::executableLink(exe, dir.path() / "exe"));
    ASSERT_TRUE(paths.has_value());
    EXPECT_EQ(paths->programDir, folder);
    EXPECT_EQ(paths->programFolder(), utf8FromPath(dir.path()) + kSeparator + "\xe7\xa8\x8b\xe5\xba\x8f" + kSeparator);
}

TEST(AppPaths, ProgramFolderEndsInOneSeparator) {
    const std::string root(1, kSeparator);
    // An empty folder gives the separator alone, not an empty text.
    EXPECT_EQ(AppPaths{fs::path("")}.programFolder(), root);
    EXPECT_EQ(AppPaths{pathFromUtf8("a" + root + "b")}.programFolder(), "a" + root + "b" + root);
    // A separator already at the end is not doubled: "a/b/" stays "a/b/".
    EXPECT_EQ(AppPaths{pathFromUtf8("a" + root + "b" + root)}.programFolder(), "a" + root + "b" + root);
    EXPECT_EQ(AppPaths{fs::path("a/b/")}.programFolder(), "a/b/"); // '/' separates on both systems
}

TEST(AppPaths, AnUnreadableExecutablePathGivesNoFolderRatherThanTheRoot) {
    test::TempDir dir;
    const fs::path relative = test::executableLink("zelvanetool" + std::string(kExecutableSuffix), dir.path() / "relative");
    // A missing file, a folder and a relative link all give an empty executableDir and no
    // AppPaths, rather than the root.
    for (const auto& path : {dir.path() / "missing", fs::path(dir.path()), relative}) {
        SCOPED_TRACE(utf8FromPath(path));
        EXPECT_EQ(executableDir(path), fs::path());
        EXPECT_FALSE(AppPaths::fromExecutable(path).has_value());
    }
}

// config.ini and last.json stay beside the program while its folder is writable; else they go to the
// user's folder, and only they: drivers and screenshots stay in the program folder.
TEST(AppPaths, SettingsMoveToTheUsersFolderOnlyWhenTheProgramFolderIsNotWritable) {
    const fs::path program = pathFromUtf8("C:/Program Files/ZelvaneTool");
    const fs::path user = pathFromUtf8("C:/Users/u/AppData/Roaming/ZelvaneTool");
    struct Case {
        const char* name;
        bool programWritable;
        bool userWritable;
        fs::path userDir;
        fs::path settingsFolder;
    } const cases[] = {
        {"program folder writable", true, true, user, program},
        {"program folder read-only", false, true, user, user},
        {"neither writable: the writes fail where they always did", false, false, user, program},
        {"no user folder known", false, true, fs::path(), program},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppPaths paths{program};
        // The lambda answers programWritable for the program folder, userWritable for the user
        // folder and false for any other; the third and fourth cases show that the settings move
        // only when the user folder is known and writable.
        const bool moved = paths.keepSettingsWritable(c.userDir, [&](const fs::path& folder) {
            return folder == program ? c.programWritable : folder == user && c.userWritable;
        });
        // The settings moved exactly when their folder is not the program folder, as in the
        // read-only case only.
        EXPECT_EQ(moved, c.settingsFolder != program);
        EXPECT_EQ(paths.settingsMoved(), moved);
        EXPECT_EQ(paths.configIni(), c.settingsFolder / "config.ini");
        EXPECT_EQ(paths.lastJson(), c.settingsFolder / "last.json");
        EXPECT_EQ(paths.screenShotDir(), program / "ScreenShot");
        EXPECT_EQ(paths.programDir, program);
    }
}

TEST(AppPaths, AWritableFolderIsFoundSoAndKeepsNoTraceOfTheCheck) {
    test::TempDir dir;
    std::ofstream(dir.path() / "file") << "x";
    EXPECT_TRUE(isWritableFolder(dir.path()));
    EXPECT_FALSE(isWritableFolder(dir.path() / "missing"));
    // The check leaves behind no file of its own, as the listing below shows.
    EXPECT_FALSE(isWritableFolder(dir.path() / "file")); // a file is no folder
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"file"});
}

// A program folder that cannot take files: the user's folder is made and the settings go there.
TEST(AppPaths, TheUsersSettingsFolderIsMadeWhenTheSettingsMoveThere) {
    test::TempDir dir;
    AppPaths paths{dir.path() / "no-such-program-folder"};
    const fs::path user = dir.path() / "AppData" / "ZelvaneTool";
    // No check is passed here, so the folder itself is tested; the program folder does not exist,
    // and the user folder is created, its missing AppData parent included.
    EXPECT_TRUE(paths.keepSettingsWritable(user));
    EXPECT_TRUE(fs::is_directory(user));
    EXPECT_EQ(paths.configIni(), user / "config.ini");
}

TEST(AppPaths, TheUsersSettingsFolderIsAnAbsolutePathNamedAfterTheProgram) {
    const fs::path dir = userSettingsDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(dir.is_absolute());
    EXPECT_EQ(dir.filename(), "ZelvaneTool");
}

} // namespace
} // namespace zelvane::platform
