#pragma once
// What the window says when config.ini and last.json are not kept beside the program (its folder cannot
// be written, platform::AppPaths::keepSettingsWritable): one log line, in the window's language, naming
// both folders. Main thread only.

#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QString>

namespace zelvane::shell {

class SettingsPlace {
    Q_DECLARE_TR_FUNCTIONS(zelvane::shell::SettingsPlace)
public:
    // The line to log once at start, or an empty text when the settings are beside the program.
    static QString notice(const platform::AppPaths& paths);
};

} // namespace zelvane::shell
