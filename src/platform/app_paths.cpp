#include "platform/app_paths.h"

#include <system_error>

namespace zelvane::platform {

std::filesystem::path executableDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return exe.parent_path();
}

AppPaths AppPaths::fromExecutable() { return AppPaths{executableDir()}; }

std::string AppPaths::programFolder() const {
    std::string folder = programDir.string();
    if (folder.empty() || folder.back() != std::filesystem::path::preferred_separator)
        folder += std::filesystem::path::preferred_separator;
    return folder;
}

} // namespace zelvane::platform
