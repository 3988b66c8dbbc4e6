#include "platform/temp_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace zelvane::platform {
namespace {

namespace fs = std::filesystem;

// The scratch file of a profile's held log lines: it reads back what was written and is gone once
// closed. On Windows it is a named file in the user's temporary folder (zel*.tmp) while open; Linux's has
// no name at any time.
TEST(TempFile, ReadsBackAndIsGoneWhenClosed) {
    auto scratchFiles = [] {
        std::set<std::string> names;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("zel", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".tmp")
                names.insert(name);
        }
        return names;
    };
    const auto before = scratchFiles();
    std::FILE* file = openTemporaryFile();
    ASSERT_NE(file, nullptr);
#ifdef _WIN32 // Windows seam: the open file has a name in the temporary folder
    EXPECT_EQ(scratchFiles().size(), before.size() + 1);
#endif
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
