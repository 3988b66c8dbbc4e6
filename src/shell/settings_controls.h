#pragma once
// The window's setting controls and their keys in config.ini: showing the file's values when the window
// opens, and writing a control's key at once whenever it changes. Main thread only.

#include "shell/settings_file.h"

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

} // namespace zelvane::shell
