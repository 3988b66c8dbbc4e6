#pragma once
// The one table of config.ini's settings: for each, its section and key, its type and its default. Every
// reader and writer of the file names a Setting and goes through SettingsFile's typed calls, so a key
// or a default is spelt here only. A run setting's default is the core's (runner::RunSettings{}), so the
// window on a first start shows what a run without the file would use. Plain data; any thread.

#include <array>
#include <cstddef>
#include <string>
#include <variant>

namespace zelvane::shell {

enum class Setting {
    ApiToken,       // [api] token: the account's API token, as typed
    UseApiProfiles, // [api] profile: 1 runs every profile of the account, 0 the typed list
    ProfileList,    // [api] profilelist: profile IDs separated by ";", as typed
    ApiBaseUrl,     // [api] baseurl: the online API's base URL (no control: written by hand)
    BrennixIp,      // [brennix] ip: host of the local automation API
    BrennixPort,    // [brennix] port
    LanguageIndex,  // [Language] index: 0 English, 1 Simplified Chinese
    Parallel,       // [run] parallel: profiles at once
    FailShot,       // [run] failshot: a screenshot of every step that fails
    DataFile,       // [run] datafile: the table of values for each profile, empty for none
    Retries,        // [run] retries: further attempts for a profile that did not start
    SaveLog,        // [run] savelog: each run's log also goes to logs/run-<date>-<time>.log
};
inline constexpr std::size_t kSettingCount = 12;

enum class SettingType { Text, Int, Bool };

using SettingValue = std::variant<std::string, int, bool>; // in the order of SettingType

// The language's default is the system's (Simplified Chinese on a zh_CN locale), which only the window
// can tell: the table holds this mark, and the window gives the file the real one (SettingsFile::setDefault).
inline constexpr int kSystemLanguage = -1;

struct SettingRow {
    Setting setting;
    const char* section;
    const char* key;
    SettingType type;
    SettingValue defaultValue; // of the row's type
};

// Every setting, in the order of Setting.
const std::array<SettingRow, kSettingCount>& settingsTable();
const SettingRow& settingRow(Setting setting);

// A row's default, for controls that show it before the file is read. Each asserts the row's type.
const std::string& defaultText(Setting setting);
int defaultInt(Setting setting);
bool defaultBool(Setting setting);

} // namespace zelvane::shell
