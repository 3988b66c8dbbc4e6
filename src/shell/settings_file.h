#pragma once
// config.ini: the window's settings, one key per control. The file is read once when the window opens;
// every change of a control writes its key at once (the file on disk is re-read, the key set, and the
// whole file replaced through a temporary file and a rename, readable by its owner only). Sections, keys
// and comments that this program does not know are kept, and so are the file's line ends (CRLF or LF)
// and whether its sections are set apart by a blank line; a new file gets LF.
// Which keys there are, their types and defaults is the settings table (settings_table.h); the window
// reads and writes through it by Setting. The calls by section and key are the file's rule underneath,
// for tests and tools that look at a key as text.
// Failures are silent: a missing or unreadable file gives the defaults, a failed write saves nothing.
// Main thread only.

#include "shell/settings_table.h"

#include <array>
#include <filesystem>
#include <string>

namespace zelvane::shell {

class SettingsFile {
public:
    explicit SettingsFile(std::filesystem::path path);

    const std::filesystem::path& path() const { return path_; }

    // Reads the file again (a missing file reads as empty). False when it exists but cannot be read.
    bool reload();

    // A setting's value as read at the last reload(), or its default; each asserts the setting's type.
    std::string readText(Setting setting) const;
    int readInt(Setting setting) const;
    bool readBool(Setting setting) const;

    // Write a setting at once. False when the file could not be written (nothing is reported).
    bool writeText(Setting setting, const std::string& value);
    bool writeInt(Setting setting, int value);
    bool writeBool(Setting setting, bool value);

    // The default this file gives for a setting: the table's, unless set here (the language's follows the
    // system, which the window tells).
    const SettingValue& defaultOf(Setting setting) const;
    void setDefault(Setting setting, SettingValue value);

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
    std::array<SettingValue, kSettingCount> defaults_;
};

} // namespace zelvane::shell
