#include "platform/app_paths.h"

#include "platform/win_support.h"

#include <windows.h>

#include <system_error>

namespace zelvane::platform {

namespace {

std::filesystem::path ownExecutable() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return std::filesystem::path(buffer);
        }
        if (buffer.size() >= 32768)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

// On Windows the executable's path comes from the system (GetModuleFileNameW); a path other than the
// default names an executable file whose folder is asked for.
std::filesystem::path executableDir(const std::filesystem::path& selfLink) {
    std::filesystem::path exe = selfLink.empty() || selfLink == "/proc/self/exe" ? ownExecutable() : selfLink;
    std::error_code ec;
    if (exe.empty() || !exe.is_absolute() || !std::filesystem::is_regular_file(exe, ec))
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
    std::string folder = win::pathText(programDir);
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/'))
        folder += '\\';
    return folder;
}

} // namespace zelvane::platform
