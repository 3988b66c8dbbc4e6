/*
 * Words a byte limit: 3145728 gives "3 MiB"; 3145729 and 512 stay in plain bytes.
 */
#include "platform/atomic_file.h"

namespace zelvane::platform {

std::string sizeLimitText(std::uintmax_t bytes) {
    constexpr std::uintmax_t kMiB = 1024 * 1024;
    if (bytes >= kMiB && bytes % kMiB == 0)
        return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

} // namespace zelvane::platform
