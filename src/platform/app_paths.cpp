#include "platform/app_paths.h"

#include "platform/utf8_path.h"

namespace zelvane::platform {

std::optional<AppPaths> AppPaths::fromExecutable(const std::filesystem::path& selfLink) {
    auto dir = executableDir(selfLink);
    if (dir.empty())
        return std::nullopt;
    return AppPaths{std::move(dir)};
}

// '/' separates on both systems; Windows also takes its own '\', and that is the one appended there.
std::string AppPaths::programFolder() const {
    constexpr char kPreferred = static_cast<char>(std::filesystem::path::preferred_separator);
    std::string folder = utf8FromPath(programDir);
    if (folder.empty() || (folder.back() != '/' && folder.back() != kPreferred))
        folder += kPreferred;
    return folder;
}

} // namespace zelvane::platform
