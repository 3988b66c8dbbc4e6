#pragma once
// The program folder: where config.ini, last.json, the ScreenShot folder and the ChromeDriver files live.
// Defaults to the folder of the running executable; hosts and tests may point it elsewhere.
// Plain value type, safe to copy to any thread.

#include <filesystem>
#include <string>

namespace zelvane::platform {

// Folder of the running executable (resolved through /proc/self/exe on Linux). Empty on failure.
std::filesystem::path executableDir();

struct AppPaths {
    std::filesystem::path programDir;

    // The executable's folder.
    static AppPaths fromExecutable();

    // The program folder as text ending in a path separator, as the driver table and screenshots need it.
    std::string programFolder() const;

    std::filesystem::path configIni() const { return programDir / "config.ini"; }
    std::filesystem::path lastJson() const { return programDir / "last.json"; }
    std::filesystem::path screenShotDir() const { return programDir / "ScreenShot"; }
};

} // namespace zelvane::platform
