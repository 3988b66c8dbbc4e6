#pragma once
// Paths from and to the program's UTF-8 text. On Linux a path is its bytes, so both are plain copies. On
// Windows a path is UTF-16, and std::filesystem::path's own conversion of narrow text goes through the C
// runtime's code page (Latin-1 under MinGW), which garbles every non-ASCII name (a profile ID or a
// script name in Chinese): text that names a file goes through these. Pure, any thread.

#include <filesystem>
#include <string>
#include <string_view>

namespace zelvane::platform {

std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string utf8FromPath(const std::filesystem::path& path);

} // namespace zelvane::platform
