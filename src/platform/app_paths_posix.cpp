#include "platform/app_paths.h"

#include <system_error>

namespace zelvane::platform {

std::filesystem::path executableDir(const std::filesystem::path& selfLink) {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink(selfLink, ec);
    if (ec || !exe.is_absolute())
        return {};
    return exe.parent_path();
}

std::optional<AppPaths> AppPaths::fromExecutable(const std::filesystem::path& selfLink) {
    auto dir = executableDir(selfLink);
    if (dir.empty())
        return std::nullopt;
    return AppPaths{std::move(dir)};
}

std::string AppPaths::programFolder() const {
    std::string folder = programDir.string();
    if (folder.empty() || folder.back() != std::filesystem::path::preferred_separator)
        folder += std::filesystem::path::preferred_separator;
    return folder;
}

} // namespace zelvane::platform
