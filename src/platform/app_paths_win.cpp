/*
 * Windows versions of the executable lookup, the write probe and the user settings folder. They
 * use the module path the system reports, a delete-on-close scratch file and the roaming
 * application data folder.
 */
#include "platform/app_paths.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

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
        // When the path is cut off, the function fills the whole buffer, so only a count below the
        // size means the path is complete. The buffer doubles from MAX_PATH, and the lookup gives
        // up once a buffer of at least 32768 characters is still too small.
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

bool isWritableFolder(const std::filesystem::path& folder) {
    // Removed by the system when closed, however the program ends.
    const std::filesystem::path probe = folder / (L".zelvane-write-check-" + std::to_wstring(::GetCurrentProcessId()));
    // CREATE_NEW fails when a file of that name already exists, and share mode 0 keeps others from
    // opening the probe while it is open.
    HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    return true;
}

std::filesystem::path userSettingsDir() {
    PWSTR folder = nullptr;
    std::filesystem::path dir;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder)) && folder)
        dir = std::filesystem::path(folder) / L"ZelvaneTool";
    ::CoTaskMemFree(folder);
    return dir;
}

std::filesystem::path executableDir(const std::filesystem::path& selfLink) {
    // An empty path or the Linux default means asking the system. Any other path must be absolute
    // and name an existing regular file.
    std::filesystem::path exe = selfLink.empty() || selfLink == "/proc/self/exe" ? ownExecutable() : selfLink;
    std::error_code ec;
    if (exe.empty() || !exe.is_absolute() || !std::filesystem::is_regular_file(exe, ec))
        return {};
    return exe.parent_path();
}

} // namespace zelvane::platform
