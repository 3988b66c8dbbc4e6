#pragma once
// Editing the action list as the window's buttons, menu and drops ask: add and edit through the action
// dialog, delete, clear, move a row by drag and drop, load the demo, import from and export to the
// clipboard, import a file (a script file, a DevTools recording or a Selenium IDE project). The rows live in the model;
// the view gives the selection. Main thread only.

#include "shell/action_list_model.h"

#include <QCoreApplication>

#include <functional>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace zelvane::shell {

class ActionListView;
class TactionFrm;

class ActionListEditor {
    // Its log lines are in the window's language.
    Q_DECLARE_TR_FUNCTIONS(zelvane::shell::ActionListEditor)

public:
    struct Hooks {
        std::function<bool(TactionFrm&)> execDialog; // true when the dialog was confirmed
        std::function<script::Language()> language;  // the language the rows are named in
        std::function<void(const std::string&)> log; // one line into the window's log
        // The data table the window will run with (its Data file field), empty when none; a file import
        // keeps the Selenium IDE variables it gives values as variables. Unset: none.
        std::function<std::string()> dataFile;
        // The character set it is read in (the system's code page once the user agreed to it at Start).
        // Unset: UTF-8.
        std::function<std::string(const std::string& dataFile)> dataCharset;
    };
    // dialogParent parents the action dialogs.
    ActionListEditor(ActionListModel& model, ActionListView* view, QWidget* dialogParent, Hooks hooks);

    void add();
    void editSelected(); // one dialog per selected row, the lowest row first
    void deleteSelected();
    void clear(); // logs the script first, so it can be copied back
    void dropped(QObject* source, int targetRow);
    void loadDemo(bool chinese);
    void importFromClipboard();
    void exportToClipboard();
    // Appends the file's steps as the clipboard import does and logs what was left out; a file that
    // cannot be read or is of no known format adds nothing and logs why. A data file that cannot be read
    // is logged and the import goes on as without one.
    void importFromFile(const std::string& path);

private:
    std::vector<int> selectedRows() const; // ascending
    void selectOnly(int row);

    ActionListModel& model_;
    ActionListView* view_;
    QWidget* dialogParent_;
    Hooks hooks_;
};

} // namespace zelvane::shell
