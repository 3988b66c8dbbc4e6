#pragma once
// The window's setting controls and their keys in config.ini: showing the file's values when the window
// opens, writing a control's key at once whenever it changes, and reading the controls into a run's
// settings. Main thread only.

#include "platform/app_paths.h"
#include "runner/run_preparation.h"
#include "shell/settings_file.h"

#include <cstdint>
#include <string>
#include <utility>

class QCheckBox;
class QLineEdit;
class QObject;
class QRadioButton;
class QSpinBox;

namespace zelvane::shell {

struct SettingControls {
    QLineEdit* token;
    QLineEdit* ip;
    QLineEdit* port;
    QRadioButton* allProfiles;
    QRadioButton* profileList;
    QLineEdit* profileIds;
    QSpinBox* parallel;  // [run] parallel: written only when the user changes it
    QCheckBox* failShot; // [run] failshot: likewise
    QLineEdit* dataFile; // [run] datafile: likewise
    QSpinBox* retries;   // [run] retries: likewise
    QCheckBox* saveLog;  // [run] savelog: likewise
};

// Every change of a setting's control writes its key at once (as long as context lives).
void writeSettingsOnChange(SettingsFile& file, const SettingControls& controls, QObject* context);

// Shows the values of the file (as last reloaded) in the controls. Setting a control's text runs its
// change handler, which writes the value back when it differs from what the control showed; on a
// first start this creates the file with "profile"="0".
void showSettings(const SettingsFile& file, const SettingControls& controls);

// The local automation API as a run reads the fields: the host without blanks at its ends, the port as
// runner::portFromText reads it.
std::pair<std::string, std::uint16_t> localApiAddress(const SettingControls& controls);

// The online API's base URL: config.ini's, without blanks at its ends, or the default when it has none.
std::string onlineApiBaseUrl(const SettingsFile& file);

// What Start hands to runner::prepareRun for scriptText, as the controls set it: the local API, the
// profiles (every profile of the account with the token, or the typed list split once), profiles at once,
// screenshots on failure, retries and the data file. Saving the log is the window's to apply.
runner::RunParams readRunParams(const SettingControls& controls, std::string scriptText, std::string apiBaseUrl,
                                platform::AppPaths paths);

} // namespace zelvane::shell
