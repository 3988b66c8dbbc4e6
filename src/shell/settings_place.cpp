/*
 * Gives the start-up log line naming the program folder that cannot be written and the folder that
 * holds config.ini and last.json instead, or an empty text when they were not moved.
 */
#include "shell/settings_place.h"

#include "platform/utf8_path.h"
#include "shell/qt_text.h"

namespace zelvane::shell {

QString SettingsPlace::notice(const platform::AppPaths& paths) {
    if (!paths.settingsMoved())
        return {};
    return tr("The program folder %1 cannot be written: config.ini and last.json are kept in %2")
        .arg(qs(platform::utf8FromPath(paths.programDir)), qs(platform::utf8FromPath(paths.settingsFolder())));
}

} // namespace zelvane::shell
