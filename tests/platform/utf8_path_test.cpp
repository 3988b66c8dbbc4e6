// Files named in UTF-8 text, through the calls the runner and the command-line host make (pathFromUtf8
// with create_directories, writeFileAtomically, readWholeFile and an appending ofstream), checked against
// the folder's listing in the system's own form, with the expected names given to the standard library
// as UTF-8 (u8 literals), so a garbled conversion on either side shows: on Windows a path is UTF-16 and
// the C runtime's narrow conversion would garble every non-ASCII name.

#include "platform/utf8_path.h"

#include "platform/atomic_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace zelvane::platform {
namespace {

namespace fs = std::filesystem;

// The names in the folder, in the system's own form (UTF-16 on Windows, bytes on Linux).
std::set<fs::path::string_type> listing(const fs::path& folder) {
    std::set<fs::path::string_type> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().native());
    return names;
}

struct NamedFile {
    const char* caseName;
    std::string folderUtf8; // made below the test's folder
    std::string nameUtf8;
    const char8_t* folderOnDisk;
    const char8_t* nameOnDisk;
};

TEST(Utf8Path, FilesNamedInChineseHaveTheirNamesOnDisk) {
    const NamedFile cases[] = {
        // the screenshot of profile 演示-2 in the program folder's ScreenShot folder
        {"screenshot", "\xe7\xa8\x8b\xe5\xba\x8f/ScreenShot", "\xe6\xbc\x94\xe7\xa4\xba-2.bmp", u8"程序/ScreenShot",
         u8"演示-2.bmp"},
        // a script and a report beside it
        {"script", "\xe8\x84\x9a\xe6\x9c\xac", "\xe6\xbc\x94\xe7\xa4\xba 1.json", u8"脚本", u8"演示 1.json"},
        // a log file with a name of letters from outside the Basic Multilingual Plane (𠀀)
        {"log", "logs", "run-\xf0\xa0\x80\x80.log", u8"logs", u8"run-𠀀.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caseName);
        test::TempDir dir;
        const std::string folder = utf8FromPath(dir.path()) + "/" + c.folderUtf8;
        std::error_code error;
        ASSERT_TRUE(fs::create_directories(pathFromUtf8(folder), error)) << error.message();
        const fs::path file = pathFromUtf8(folder + "/" + c.nameUtf8);
        ASSERT_TRUE(writeFileAtomically(file, "first ").ok());
        {
            std::ofstream out(pathFromUtf8(folder + "/" + c.nameUtf8), std::ios::binary | std::ios::app);
            out << "second";
            ASSERT_TRUE(out.good());
        }

        const fs::path folderOnDisk = dir.path() / fs::path(c.folderOnDisk);
        EXPECT_EQ(listing(folderOnDisk), std::set<fs::path::string_type>{fs::path(c.nameOnDisk).native()});
        EXPECT_EQ(readWholeFile(folderOnDisk / fs::path(c.nameOnDisk)).valueOr(std::string()), "first second");
        EXPECT_EQ(readWholeFile(pathFromUtf8(folder + "/" + c.nameUtf8)).valueOr(std::string()), "first second");
        EXPECT_EQ(utf8FromPath(file.filename()), c.nameUtf8);
    }
}

} // namespace
} // namespace zelvane::platform
