#include "platform/utf8_path.h"

#include "platform/atomic_file.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace zelvane::platform {
namespace {

namespace fs = std::filesystem;

// A file named in UTF-8 text is found again by that text and by the listing of its folder.
TEST(Utf8Path, NamesInChineseRoundTripThroughTheFileSystem) {
    test::TempDir dir;
    const std::string name = "\xe9\x85\x8d\xe7\xbd\xae-\xe6\xb5\x8b\xe8\xaf\x95 1.png"; // 配置-测试 1.png
    const fs::path file = pathFromUtf8(utf8FromPath(dir.path()) + "/" + name);
    EXPECT_EQ(utf8FromPath(file.filename()), name);
    ASSERT_TRUE(writeFileAtomically(file, "png").ok());
    std::vector<std::string> listed;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        listed.push_back(utf8FromPath(entry.path().filename()));
    EXPECT_EQ(listed, std::vector<std::string>{name});
    EXPECT_EQ(readWholeFile(pathFromUtf8(utf8FromPath(dir.path()) + "/" + name)).valueOr(std::string()), "png");
}

} // namespace
} // namespace zelvane::platform
