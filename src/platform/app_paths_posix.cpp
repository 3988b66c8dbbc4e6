/*
 * Linux versions of the executable lookup, the write probe and the user settings folder.
 */
#include "platform/app_paths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace zelvane::platform {

const std::string_view kExecutableSuffix = "";

std::filesystem::path executableDir(const std::filesystem::path& selfLink) {
    std::error_code ec;
    // The link's target is the executable's path; an error or a relative target yields an empty
    // folder.
    auto exe = std::filesystem::read_symlink(selfLink, ec);
    if (ec || !exe.is_absolute())
        return {};
    return exe.parent_path();
}

bool isWritableFolder(const std::filesystem::path& folder) {
    // The process id keeps the probes of concurrent processes apart. O_EXCL makes an existing file
    // of that name count as not writable.
    const std::string probe = (folder / (".zelvane-write-check-" + std::to_string(::getpid()))).string();
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::filesystem::path userSettingsDir() {
    // Only absolute values are taken; a relative or empty one falls through to HOME and then to an
    // empty path.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::filesystem::path(config) / "ZelvaneTool";
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::filesystem::path(home) / ".config" / "ZelvaneTool";
    return {};
}

} // namespace zelvane::platform
