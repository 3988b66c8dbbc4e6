#include "platform/app_paths.h"

#include <system_error>

namespace zelvane::platform {

const std::string_view kExecutableSuffix = "";

std::filesystem::path executableDir(const std::filesystem::path& selfLink) {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink(selfLink, ec);
    if (ec || !exe.is_absolute())
        return {};
    return exe.parent_path();
}

} // namespace zelvane::platform
