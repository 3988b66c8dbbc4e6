#pragma once
// config.ini: the window's settings, one key per control. The file is read once when the window opens;
// every change of a control writes its key at once (the file on disk is re-read, the key set, and the
// whole file replaced through a temporary file and a rename, readable by its owner only). Sections, keys
// and comments that this program does not know are kept, and so are the file's line ends (CRLF or LF)
// and whether its sections are set apart by a blank line; a new file gets LF.
// Failures are silent: a missing or unreadable file gives the defaults, a failed write saves nothing.
// Main thread only.

#include <filesystem>
#include <string>

namespace zelvane::shell {

// Keys of config.ini and their defaults.
namespace ini {
inline constexpr const char* kApi = "api";
inline constexpr const char* kToken = "token";
inline constexpr const char* kProfile = "profile";
inline constexpr const char* kProfileList = "profilelist";
inline constexpr const char* kApiBaseUrl = "baseurl";
inline constexpr const char* kBrennix = "brennix";
inline constexpr const char* kIp = "ip";
inline constexpr const char* kPort = "port";
inline constexpr const char* kLanguage = "Language";
inline constexpr const char* kIndex = "index";
inline constexpr const char* kRun = "run";
inline constexpr const char* kParallel = "parallel";
inline constexpr const char* kFailShot = "failshot";
} // namespace ini

class SettingsFile {
public:
    explicit SettingsFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }

    // Reads the file again (a missing file reads as empty). False when it exists but cannot be read.
    bool reload();

    // Values as read at the last reload(). A text is at most 2047 characters long.
    std::string readText(const char* section, const char* key, const std::string& defaultValue) const;
    // A whole decimal number, or hexadecimal with the prefix "0x"; the default for anything else.
    int readInt(const char* section, const char* key, int defaultValue) const;
    // True when the integer value is not 0.
    bool readBool(const char* section, const char* key, bool defaultValue) const;

    // Write one key to the file at once. False when the file could not be written (nothing is reported).
    bool writeText(const char* section, const char* key, const std::string& value);
    bool writeInt(const char* section, const char* key, int value);
    bool writeBool(const char* section, const char* key, bool value);

    // The integer rule on its own, for tests and callers with a text at hand.
    static bool parseIniInt(const std::string& text, int& value);

private:
    std::filesystem::path path_;
    std::string loaded_; // the file's bytes at the last reload
};

} // namespace zelvane::shell
