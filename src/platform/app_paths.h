#pragma once
// The program folder: where config.ini, last.json, the ScreenShot folder and the ChromeDriver files live.
// Defaults to the folder of the running executable; hosts and tests may point it elsewhere. When that
// folder cannot be written (an administrator's install under Program Files), config.ini and last.json
// can be kept in the user's own settings folder instead (keepSettingsWritable), so they are not lost.
// Plain value type, safe to copy to any thread. What both systems share is in app_paths.cpp; how the
// executable's own path is found, and the executable suffix, in app_paths_posix.cpp and app_paths_win.cpp.

#include <filesystem>
#include <functional>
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

// Whether files can be made in folder: a scratch file is made there and removed again (the only
// reliable answer on Windows, where access rights are more than mode bits). False for a missing folder.
bool isWritableFolder(const std::filesystem::path& folder);

// The user's own folder for this program's settings: %APPDATA%\ZelvaneTool on Windows,
// $XDG_CONFIG_HOME/ZelvaneTool (else ~/.config/ZelvaneTool) on Linux; empty when the system names none.
// Not created here.
std::filesystem::path userSettingsDir();

struct AppPaths {
    std::filesystem::path programDir;
    // Where config.ini and last.json are kept when not in programDir (empty: in programDir).
    std::filesystem::path settingsDir = {};

    // The executable's folder; nothing when its path cannot be read (the caller says so and stops:
    // an empty folder would make every file of the program land in "/").
    static std::optional<AppPaths> fromExecutable(const std::filesystem::path& selfLink = "/proc/self/exe");

    // The program folder as text ending in a path separator, as the driver table and screenshots need it.
    std::string programFolder() const;

    // Keeps config.ini and last.json in programDir while it is writable (as the described program does),
    // else in userDir, made when missing; when that cannot be made or written either, they stay in
    // programDir (their writes fail there as before). True when they moved. The checks are the seam's,
    // for tests.
    bool keepSettingsWritable(const std::filesystem::path& userDir,
                              const std::function<bool(const std::filesystem::path&)>& writable = isWritableFolder);
    bool settingsMoved() const { return !settingsDir.empty(); }
    const std::filesystem::path& settingsFolder() const { return settingsDir.empty() ? programDir : settingsDir; }

    std::filesystem::path configIni() const { return settingsFolder() / "config.ini"; }
    std::filesystem::path lastJson() const { return settingsFolder() / "last.json"; }
    std::filesystem::path screenShotDir() const { return programDir / "ScreenShot"; }
};

} // namespace zelvane::platform
