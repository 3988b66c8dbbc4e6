#include "platform/app_paths.h"

#include <windows.h>

#include <system_error>

namespace zelvane::platform {

const std::string_view kExecutableSuffix = ".exe";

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

std::filesystem::path executableDir(const std::filesystem::path& selfLink) {
    std::filesystem::path exe = selfLink.empty() || selfLink == "/proc/self/exe" ? ownExecutable() : selfLink;
    std::error_code ec;
    if (exe.empty() || !exe.is_absolute() || !std::filesystem::is_regular_file(exe, ec))
        return {};
    return exe.parent_path();
}

} // namespace zelvane::platform
