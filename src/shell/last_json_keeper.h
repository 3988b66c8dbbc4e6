#pragma once
// last.json beside the program: the action list loaded when the window opens and saved when it closes.
// A file that did not load in full is moved aside as last.json.bak before anything is written over it;
// when that move or the save fails, the user is asked (retry, go on, or keep the window open) through the
// window's seams. Everything it has to say goes to the log hook. Main thread only.

#include "script/language.h"
#include "shell/shell_services.h"

#include <QCoreApplication>
#include <QString>

#include <filesystem>
#include <functional>
#include <string>

class QWidget;

namespace zelvane::shell {

class ActionListModel;

class LastJsonKeeper {
    Q_DECLARE_TR_FUNCTIONS(zelvane::shell::LastJsonKeeper)
public:
    struct Hooks {
        std::function<void(const std::string& line)> log;
        std::function<CloseChoice(const QString& error)> askSaveFailure;
        std::function<BackupChoice(const QString& error)> askBackupFailure;
    };

    LastJsonKeeper(std::filesystem::path path, Hooks hooks);

    // Appends what last.json holds to the model and logs anything that kept it from loading in full.
    void load(ActionListModel& model, script::Language language);
    // Writes scriptText() to last.json, first moving a file that did not load in full aside; a failure is
    // shown in language. False when the user chose to keep the window open.
    bool saveAtClose(const std::function<std::string()>& scriptText, script::Language language);

private:
    enum class BackupOutcome { Kept, Replace, SkipSave, KeepOpen };
    BackupOutcome keepBeforeSave();

    std::filesystem::path path_;
    Hooks hooks_;
    bool keepAtClose_ = false; // loaded partly or not at all: move it aside before saving
};

// The default questions of the window's seams, as message boxes over parent.
CloseChoice askSaveFailureBox(QWidget* parent, const QString& error);
BackupChoice askBackupFailureBox(QWidget* parent, const QString& error);

} // namespace zelvane::shell
