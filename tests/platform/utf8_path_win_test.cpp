// Files named in UTF-8 text on Windows, through the calls the runner and the command-line host make
// (pathFromUtf8 with create_directories, writeFileAtomically, readWholeFile and an appending ofstream),
// checked against the system's own wide listing with names written as wide literals, so a garbled
// conversion on either side shows. And the scratch file of a profile's held log lines.
#include "platform/atomic_file.h"
#include "platform/temp_file.h"
#include "platform/utf8_path.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <set>
#include <string>

namespace zelvane::platform {
namespace {

namespace fs = std::filesystem;

// The names in the folder, as the system lists them.
std::set<std::wstring> wideListing(const fs::path& folder) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW((folder.native() + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.insert(name);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    return names;
}

struct NamedFile {
    const char* caseName;
    std::string folderUtf8; // made below the test's folder
    std::string nameUtf8;
    std::wstring folderWide;
    std::wstring nameWide;
};

TEST(Utf8PathWindows, FilesNamedInChineseHaveTheirNamesOnDisk) {
    const NamedFile cases[] = {
        // the screenshot of profile 演示-2 in the program folder's ScreenShot folder
        {"screenshot", "\xe7\xa8\x8b\xe5\xba\x8f\\ScreenShot", "\xe6\xbc\x94\xe7\xa4\xba-2.bmp",
         L"\u7a0b\u5e8f\\ScreenShot", L"\u6f14\u793a-2.bmp"},
        // a script and a report beside it
        {"script", "\xe8\x84\x9a\xe6\x9c\xac", "\xe6\xbc\x94\xe7\xa4\xba 1.json", L"\u811a\u672c",
         L"\u6f14\u793a 1.json"},
        // a log file with a name of letters from outside the Basic Multilingual Plane (𠀀)
        {"log", "logs", "run-\xf0\xa0\x80\x80.log", L"logs", L"run-\U00020000.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caseName);
        test::TempDir dir;
        const std::string base = utf8FromPath(dir.path());
        const std::string folder = base + "\\" + c.folderUtf8;
        std::error_code error;
        ASSERT_TRUE(fs::create_directories(pathFromUtf8(folder), error)) << error.message();
        const fs::path file = pathFromUtf8(folder + "\\" + c.nameUtf8);
        ASSERT_TRUE(writeFileAtomically(file, "first ").ok());
        {
            std::ofstream out(pathFromUtf8(folder + "\\" + c.nameUtf8), std::ios::binary | std::ios::app);
            out << "second";
            ASSERT_TRUE(out.good());
        }

        const fs::path wideFolder = dir.path() / c.folderWide;
        EXPECT_EQ(wideListing(wideFolder), std::set<std::wstring>{c.nameWide});
        EXPECT_EQ(readWholeFile(wideFolder / c.nameWide).valueOr(std::string()), "first second");
        EXPECT_EQ(readWholeFile(pathFromUtf8(folder + "\\" + c.nameUtf8)).valueOr(std::string()), "first second");
        EXPECT_EQ(utf8FromPath(file.filename()), c.nameUtf8);
    }
}

TEST(Utf8PathWindows, TemporaryFileReadsBackAndIsGoneWhenClosed) {
    wchar_t folder[MAX_PATH + 1];
    ASSERT_GT(::GetTempPathW(MAX_PATH + 1, folder), 0u);
    auto scratchFiles = [&] {
        std::set<std::wstring> names;
        for (const auto& name : wideListing(fs::path(folder)))
            if (name.rfind(L"zel", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == L".tmp")
                names.insert(name);
        return names;
    };
    const auto before = scratchFiles();
    std::FILE* file = openTemporaryFile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(scratchFiles().size(), before.size() + 1);
    const std::string line(100000, 'x');
    ASSERT_EQ(std::fwrite(line.data(), 1, line.size(), file), line.size());
    ASSERT_EQ(std::fseek(file, 0, SEEK_SET), 0);
    std::string back(line.size(), '\0');
    EXPECT_EQ(std::fread(back.data(), 1, back.size(), file), back.size());
    EXPECT_EQ(back, line);
    std::fclose(file);
    EXPECT_EQ(scratchFiles(), before);
}

} // namespace
} // namespace zelvane::platform
