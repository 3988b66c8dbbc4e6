#pragma once
// What AppPaths::fromExecutable and executableDir are given to stand for an executable at target: on
// Linux a symbolic link to it, made at link (the system's own /proc/self/exe is such a link); on Windows
// the executable's path itself, as the system names the running one by its path (link is not made).

#include <filesystem>

namespace zelvane::test {

inline std::filesystem::path executableLink(const std::filesystem::path& target, const std::filesystem::path& link) {
#ifdef _WIN32 // Windows seam: GetModuleFileNameW gives the path, there is no link to read
    (void)link;
    return target;
#else
    std::filesystem::create_symlink(target, link);
    return link;
#endif
}

} // namespace zelvane::test
