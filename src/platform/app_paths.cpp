/*
 * Derives the program's folders: the executable's folder as programDir, a settings folder outside
 * it when programDir cannot be written, and programDir as text ending in a separator.
 */
#include "platform/app_paths.h"

#include "platform/utf8_path.h"

#include <system_error>

namespace zelvane::platform {

std::optional<AppPaths> AppPaths::fromExecutable(const std::filesystem::path& selfLink) {
    auto dir = executableDir(selfLink);
    if (dir.empty())
        return std::nullopt;
    return AppPaths{std::move(dir)};
}

bool AppPaths::keepSettingsWritable(const std::filesystem::path& userDir,
                                    const std::function<bool(const std::filesystem::path&)>& writable) {
    // Cleared first so each call decides afresh. userDir is neither made nor checked while
    // programDir is writable or when userDir is empty.
    settingsDir.clear();
    if (writable(programDir) || userDir.empty())
        return false;
    std::error_code ec;
    // A failure here is ignored, because the writable check that follows decides.
    std::filesystem::create_directories(userDir, ec);
    if (!writable(userDir))
        return false;
    settingsDir = userDir;
    return true;
}

// '/' separates on both systems; Windows also takes its own '\', and that is the one appended there.
std::string AppPaths::programFolder() const {
    constexpr char kPreferred = static_cast<char>(std::filesystem::path::preferred_separator);
    std::string folder = utf8FromPath(programDir);
    // For example, "/opt/z" becomes "/opt/z/", a trailing '\' is kept on Windows, and an empty
    // folder becomes the separator alone.
    if (folder.empty() || (folder.back() != '/' && folder.back() != kPreferred))
        folder += kPreferred;
    return folder;
}

} // namespace zelvane::platform
