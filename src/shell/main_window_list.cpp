// Editing the action list from the main window: add, edit, delete, clear, drag and drop, the demo,
// and the script text's import from and export to the clipboard.
#include "shell/main_window.h"

#include "platform/text_util.h"
#include "script/action_catalogue.h"
#include "shell/action_dialog.h"
#include "shell/action_list_view.h"
#include "shell/demo_script.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace zelvane::shell {

namespace {

// Enables a control again however the handler ends, so a failure never leaves it disabled.
class DisabledWhile {
public:
    explicit DisabledWhile(QWidget* widget) : widget_(widget) { widget_->setEnabled(false); }
    ~DisabledWhile() { widget_->setEnabled(true); }
    DisabledWhile(const DisabledWhile&) = delete;
    DisabledWhile& operator=(const DisabledWhile&) = delete;

private:
    QWidget* widget_;
};

} // namespace

std::string TZelvaneFrm::ReadListViewToJson() const {
    return model_.scriptText();
}

void TZelvaneFrm::ImportJsonConfig(const std::string& text) {
    model_.importScript(text, languageName());
}

std::vector<int> TZelvaneFrm::selectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : ListView1->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TZelvaneFrm::selectOnly(int row) {
    QModelIndex index = model_.index(row, 0);
    ListView1->selectionModel()->setCurrentIndex(index,
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TZelvaneFrm::Button2Click() {
    TactionFrm dialog(languageName(), this);
    if (!services_.execDialog(dialog) || dialog.selectedType() < 0)
        return;
    model_.appendRow(
        {std::to_string(model_.count() + 1), dialog.selectedTypeName(), platform::trimBlanks(dialog.content())});
}

void TZelvaneFrm::N3Click() {
    try {
        std::vector<int> rows = selectedRows();
        // One dialog per selected row, the lowest row of the list first.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            const int row = *it;
            if (row >= model_.count())
                continue;
            const script::ActionRow current = model_.rows()[static_cast<std::size_t>(row)];
            TactionFrm dialog(languageName(), this);
            dialog.selectType(script::ActionTypeFromName(current.action).value_or(-1));
            dialog.setContent(current.content);
            if (services_.execDialog(dialog) && dialog.selectedType() >= 0)
                model_.setRow(row, {std::to_string(model_.count()), dialog.selectedTypeName(),
                                    platform::trimBlanks(dialog.content())});
        }
    } catch (const std::exception&) {
        // Rows already edited stay as they are.
    }
}

void TZelvaneFrm::N1Click() {
    std::vector<int> rows = selectedRows();
    // From the last row to the first, so the indexes still to come stay valid. No renumbering.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        model_.removeRowAt(*it);
}

void TZelvaneFrm::Button6Click() {
    DisabledWhile busy(Button6);
    // The log keeps the cleared script, so it can be copied back and imported.
    AddLogLine(ReadListViewToJson());
    model_.clear();
}

void TZelvaneFrm::ListView1DragDrop(QObject* source, int targetRow) {
    if (source != ListView1)
        return;
    std::vector<int> rows = selectedRows();
    if (rows.empty())
        return;                    // nothing was picked up, so nothing moves
    const int from = rows.front(); // with several rows selected only the first moves
    const int before = targetRow < 0 || targetRow >= model_.count() ? model_.count() : targetRow;
    const int landed = model_.moveRowBefore(from, before);
    selectOnly(landed);
    model_.renumber();
}

void TZelvaneFrm::Label5Click() {
    DisabledWhile busy(Label5);
    const bool chinese = languages_.language() == runner::Language::SimplifiedChinese;
    model_.clear();
    model_.importScript(chinese ? kDemoScriptChinese : kDemoScriptEnglish, languageName());
    for (std::string_view hint : kDemoHints)
        AddLogLine(std::string(hint));
}

void TZelvaneFrm::Button3Click() {
    DisabledWhile busy(Button3);
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    model_.importScript(platform::trimBlanks(clipboard->text().toStdString()), languageName());
}

void TZelvaneFrm::Button4Click() {
    DisabledWhile busy(Button4);
    const std::string text = ReadListViewToJson();
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(QString::fromStdString(text));
    AddLogLine(text);
}

} // namespace zelvane::shell
