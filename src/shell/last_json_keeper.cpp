/*
 * Loads last.json into the action list when the window opens and writes it back at close. load
 * decides, from the load result and a recount of the script's elements, whether the file must be
 * moved aside, and records that in keepAtClose_. saveAtClose reads that flag, runs keepBeforeSave
 * to rename the file to its backup path, then saves, looping on the user's Retry answers from the
 * hooks. The two box functions are default answers for those hooks.
 */
#include "shell/last_json_keeper.h"

#include "platform/utf8_path.h"
#include "script/last_json.h"
#include "script/script_reader.h"
#include "shell/action_list_model.h"
#include "shell/qt_text.h"

#include <QMessageBox>
#include <QPushButton>

#include <system_error>
#include <utility>

namespace zelvane::shell {

LastJsonKeeper::LastJsonKeeper(std::filesystem::path path, Hooks hooks)
    : path_(std::move(path)), hooks_(std::move(hooks)) {}

void LastJsonKeeper::load(ActionListModel& model, script::Language language) {
    const std::filesystem::path& path = path_;
    // Computed up front only to name the backup in the log texts.
    const QString bak = qs(platform::utf8FromPath(script::last_json::backupPath(path)));
    script::last_json::LoadResult loaded = script::last_json::load(path);
    std::error_code ec;
    // When a folder sits at the path, it is only logged and never scheduled to be moved aside at
    // close.
    const bool isFolder = std::filesystem::is_directory(path, ec);
    // There are three failure cases: the loader already kept a backup; text was read but held no
    // script and its copy failed; or the file could not be read at all.
    if (loaded.backedUp) {
        hooks_.log(str(tr("last.json did not hold an action list; it was kept as %1").arg(bak)));
    } else if (!loaded.error.empty() && loaded.text) {
        // The text is no script and the copy failed: the file itself is moved aside at close.
        keepAtClose_ = true;
        hooks_.log(str(tr("last.json did not hold an action list and could not be copied to %1 (%2). It will be "
                          "renamed to %1 when the window closes.")
                           .arg(bak, qs(loaded.error))));
    } else if (!loaded.error.empty()) {
        // A file that cannot be read can still be renamed, so the close never writes over it.
        keepAtClose_ = !isFolder;
        if (keepAtClose_)
            hooks_.log(str(tr("last.json could not be read: %1. It will be renamed to %2 when the window closes.")
                               .arg(qs(loaded.error), bak)));
        else
            hooks_.log(str(tr("last.json could not be read: %1").arg(qs(loaded.error))));
    }
    // Nothing was read, so the model stays as it was.
    if (!loaded.text)
        return;
    const std::size_t added = model.importScript(*loaded.text, language);
    // A file already backed up or scheduled to be moved needs no partial-load check.
    if (loaded.backedUp || keepAtClose_)
        return;
    // The elements are counted again to detect a partial import: with 8 elements and 5 added,
    // element 6 was the first left out, and the log names it as added + 1.
    const auto elements = script::ReadScriptElements(*loaded.text, script::ScriptReading::List);
    if (elements && added < elements->size()) {
        keepAtClose_ = true;
        hooks_.log(str(tr("last.json was loaded only in part: element %1 of %2 is not an action, so it and the "
                          "rest were left out. The file will be renamed to %3 when the window closes.")
                           .arg(added + 1)
                           .arg(elements->size())
                           .arg(bak)));
    }
}

LastJsonKeeper::BackupOutcome LastJsonKeeper::keepBeforeSave() {
    const std::filesystem::path& path = path_;
    const std::filesystem::path bak = script::last_json::backupPath(path);
    // Loops until the file is gone or renamed, or the user answers anything but Retry.
    for (;;) {
        std::error_code ec;
        // Gone in the meantime: nothing left to keep.
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
            return BackupOutcome::Kept;
        std::filesystem::rename(path, bak, ec);
        if (!ec) {
            hooks_.log(str(tr("last.json was renamed to %1 before the action list was saved.")
                               .arg(qs(platform::utf8FromPath(bak)))));
            return BackupOutcome::Kept;
        }
        const QString error = qs(ec.message());
        hooks_.log(str(tr("last.json could not be renamed to %1: %2").arg(qs(platform::utf8FromPath(bak)), error)));
        // Each failed attempt is logged before the question, so every attempt shows in the log.
        switch (hooks_.askBackupFailure(error)) {
        case BackupChoice::Retry:
            continue;
        case BackupChoice::ReplaceAnyway:
            return BackupOutcome::Replace;
        case BackupChoice::CloseWithoutSaving:
            return BackupOutcome::SkipSave;
        case BackupChoice::KeepOpen:
            return BackupOutcome::KeepOpen;
        }
    }
}

bool LastJsonKeeper::saveAtClose(const std::function<std::string()>& scriptText, script::Language language) {
    if (keepAtClose_) {
        switch (keepBeforeSave()) {
        case BackupOutcome::Kept:
        case BackupOutcome::Replace:
            // The file was either moved or given up by the user, so a later close after a failed
            // save does not ask about it again.
            keepAtClose_ = false;
            break;
        case BackupOutcome::SkipSave:
            // Closing without saving returns true so the window closes, and last.json is left as
            // it is.
            return true;
        case BackupOutcome::KeepOpen:
            return false;
        }
    }
    for (;;) {
        // scriptText is called on each attempt, so a retry writes the list as it is at that
        // moment.
        const auto saved = script::last_json::save(path_, scriptText());
        if (saved)
            return true;
        switch (hooks_.askSaveFailure(qs(saved.error().text(language)))) {
        case CloseChoice::Retry:
            continue;
        case CloseChoice::CloseAnyway:
            return true;
        case CloseChoice::KeepOpen:
            return false;
        }
    }
}

CloseChoice askSaveFailureBox(QWidget* parent, const QString& error) {
    QMessageBox box(QMessageBox::Warning, LastJsonKeeper::tr("ZelvaneTool"), QString(), QMessageBox::NoButton, parent);
    box.setText(LastJsonKeeper::tr("The action list could not be saved to last.json."));
    box.setInformativeText(error);
    QPushButton* retry = box.addButton(QMessageBox::Retry);
    QPushButton* close = box.addButton(LastJsonKeeper::tr("Close anyway"), QMessageBox::DestructiveRole);
    QPushButton* keep = box.addButton(LastJsonKeeper::tr("Keep the window open"), QMessageBox::RejectRole);
    box.setDefaultButton(retry);
    box.exec();
    if (box.clickedButton() == close)
        return CloseChoice::CloseAnyway;
    // A box closed without any button clicked counts as keeping the window open.
    if (box.clickedButton() == keep || box.clickedButton() == nullptr)
        return CloseChoice::KeepOpen;
    // Only the Retry button remains.
    return CloseChoice::Retry;
}

BackupChoice askBackupFailureBox(QWidget* parent, const QString& error) {
    QMessageBox box(QMessageBox::Warning, LastJsonKeeper::tr("ZelvaneTool"), QString(), QMessageBox::NoButton, parent);
    box.setText(LastJsonKeeper::tr("last.json could not be kept as last.json.bak. Saving the action list now "
                                   "replaces what last.json holds."));
    box.setInformativeText(error);
    QPushButton* retry = box.addButton(QMessageBox::Retry);
    QPushButton* replace = box.addButton(LastJsonKeeper::tr("Replace last.json"), QMessageBox::DestructiveRole);
    // The role only places the button; each choice is decided by which button was clicked.
    QPushButton* skip = box.addButton(LastJsonKeeper::tr("Close without saving"), QMessageBox::AcceptRole);
    QPushButton* keep = box.addButton(LastJsonKeeper::tr("Keep the window open"), QMessageBox::RejectRole);
    box.setDefaultButton(retry);
    box.exec();
    if (box.clickedButton() == replace)
        return BackupChoice::ReplaceAnyway;
    if (box.clickedButton() == skip)
        return BackupChoice::CloseWithoutSaving;
    if (box.clickedButton() == keep || box.clickedButton() == nullptr)
        return BackupChoice::KeepOpen;
    return BackupChoice::Retry;
}

} // namespace zelvane::shell
