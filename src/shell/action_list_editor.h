#pragma once
// Editing the action list as the window's buttons, menu and drops ask: add and edit through the action
// dialog, delete, clear, move a row by drag and drop, load the demo, import from and export to the
// clipboard. The rows live in the model; the view gives the selection. Main thread only.

#include "shell/action_list_model.h"

#include <functional>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace zelvane::shell {

class ActionListView;
class TactionFrm;

class ActionListEditor {
public:
    struct Hooks {
        std::function<bool(TactionFrm&)> execDialog; // true when the dialog was confirmed
        std::function<script::Language()> language; // the language the rows are named in
        std::function<void(const std::string&)> log; // one line into the window's log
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

private:
    std::vector<int> selectedRows() const; // ascending
    void selectOnly(int row);

    ActionListModel& model_;
    ActionListView* view_;
    QWidget* dialogParent_;
    Hooks hooks_;
};

} // namespace zelvane::shell
