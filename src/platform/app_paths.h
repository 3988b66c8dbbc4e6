#pragma once
// The program folder: where config.ini, last.json, the ScreenShot folder and the ChromeDriver files live.
// Defaults to the folder of the running executable; hosts and tests may point it elsewhere.
// Plain value type, safe to copy to any thread. What both systems share is in app_paths.cpp; how the
// executable's own path is found, and the executable suffix, in app_paths_posix.cpp and app_paths_win.cpp.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelvane::platform {

// The suffix of an executable file's name: none on Linux, ".exe" on Windows.
extern const std::string_view kExecutableSuffix;

// Folder of the running executable, read from selfLink (/proc/self/exe on Linux). On Windows the default
// asks the system (GetModuleFileNameW), and any other path names an executable file whose folder is
// wanted. Empty on failure.
std::filesystem::path executableDir(const std::filesystem::path& selfLink = "/proc/self/exe");

struct AppPaths {
    std::filesystem::path programDir;

    // The executable's folder; nothing when its path cannot be read (the caller says so and stops:
    // an empty folder would make every file of the program land in "/").
    static std::optional<AppPaths> fromExecutable(const std::filesystem::path& selfLink = "/proc/self/exe");

    // The program folder as text ending in a path separator, as the driver table and screenshots need it.
    std::string programFolder() const;

    std::filesystem::path configIni() const { return programDir / "config.ini"; }
    std::filesystem::path lastJson() const { return programDir / "last.json"; }
    std::filesystem::path screenShotDir() const { return programDir / "ScreenShot"; }
};

} // namespace zelvane::platform
