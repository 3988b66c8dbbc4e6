/*
 * Builds the table of config.ini's settings once and looks rows up by Setting. Each run setting's
 * default comes from a default-constructed runner::RunSettings, and settingRow checks that a row
 * sits at its setting's index.
 */
#include "shell/settings_table.h"

#include "runner/run_settings.h"

#include <cassert>

namespace zelvane::shell {

namespace {

std::array<SettingRow, kSettingCount> makeTable() {
    // A value-initialized RunSettings holds the core's own defaults, so the window on a first
    // start shows what a run without the file would use.
    const runner::RunSettings run{};
    // Rows must stay in the order of Setting: settingRow indexes by the enum's value, and its
    // assert catches a row out of place in debug builds.
    return {{
        {Setting::ApiToken, "api", "token", SettingType::Text, run.FAPiToken},
        {Setting::UseApiProfiles, "api", "profile", SettingType::Bool, run.FUseAPiProifle},
        {Setting::ProfileList, "api", "profilelist", SettingType::Text, std::string()},
        {Setting::ApiBaseUrl, "api", "baseurl", SettingType::Text, run.apiBaseUrl},
        {Setting::BrennixIp, "brennix", "ip", SettingType::Text, run.FBrennixIP},
        {Setting::BrennixPort, "brennix", "port", SettingType::Int, static_cast<int>(run.FBrennixPort)},
        {Setting::LanguageIndex, "Language", "index", SettingType::Int, kSystemLanguage},
        {Setting::Parallel, "run", "parallel", SettingType::Int, run.parallel},
        {Setting::FailShot, "run", "failshot", SettingType::Bool, run.screenshotOnFailure},
        {Setting::DataFile, "run", "datafile", SettingType::Text, std::string()},
        {Setting::Retries, "run", "retries", SettingType::Int, run.retries},
        {Setting::SaveLog, "run", "savelog", SettingType::Bool, false},
    }};
}

} // namespace

const std::array<SettingRow, kSettingCount>& settingsTable() {
    // The language makes sure a function-local static is initialized once, on the first call, even
    // when first calls come from several threads at the same time.
    static const std::array<SettingRow, kSettingCount> table = makeTable();
    return table;
}

const SettingRow& settingRow(Setting setting) {
    const SettingRow& row = settingsTable()[static_cast<std::size_t>(setting)];
    assert(row.setting == setting);
    return row;
}

const std::string& defaultText(Setting setting) {
    // std::get throws std::bad_variant_access when the row's default holds another type; the Int
    // and Bool readers below do the same.
    return std::get<std::string>(settingRow(setting).defaultValue);
}

int defaultInt(Setting setting) {
    return std::get<int>(settingRow(setting).defaultValue);
}

bool defaultBool(Setting setting) {
    return std::get<bool>(settingRow(setting).defaultValue);
}

} // namespace zelvane::shell
