#include "platform/atomic_file.h"

#include <limits>

// What both systems share; the writes and reads themselves are in atomic_file_posix.cpp and _win.cpp.

namespace zelvane::platform {

base::Result<std::string, FileError> readWholeFile(const std::filesystem::path& path) {
    return readWholeFile(path, std::numeric_limits<std::uintmax_t>::max());
}

std::string sizeLimitText(std::uintmax_t bytes) {
    constexpr std::uintmax_t kMiB = 1024 * 1024;
    if (bytes >= kMiB && bytes % kMiB == 0)
        return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace zelvane::platform
