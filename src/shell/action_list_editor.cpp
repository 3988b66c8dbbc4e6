/*
 * Carries out the window's list edits on an ActionListModel, reading the selection from the
 * ActionListView and reaching the window only through Hooks: the action dialog runs through
 * execDialog, names come from language, and every message goes to log. Adding and editing build
 * rows from the dialog's type name and content. Deleting, moving and importing go through the
 * model's own operations, which keep the view informed. The demo, the clipboard and files all end
 * in the model's importScript; a file is first converted by importForeign.
 */
#include "shell/action_list_editor.h"

#include "data/data_table.h"
#include "data/variables.h"
#include "base/ascii_text.h"
#include "platform/atomic_file.h"
#include "platform/utf8_path.h"
#include "script/action_catalogue.h"
#include "script/foreign_import.h"
#include "script/last_json.h"
#include "shell/action_dialog.h"
#include "shell/action_list_view.h"
#include "shell/demo_script.h"
#include "shell/qt_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>

#include <algorithm>
#include <optional>

namespace zelvane::shell {

ActionListEditor::ActionListEditor(ActionListModel& model, ActionListView* view, QWidget* dialogParent, Hooks hooks)
    : model_(model), view_(view), dialogParent_(dialogParent), hooks_(std::move(hooks)) {}

// The selection model gives rows in selection order, so they are sorted here; the callers walk
// them from the end or take the lowest.
std::vector<int> ActionListEditor::selectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : view_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// ClearAndSelect with Rows drops every other selected row and makes the whole row current, so
// after a drop only the moved row stays selected.
void ActionListEditor::selectOnly(int row) {
    QModelIndex index = model_.index(row, 0);
    view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// A cancelled dialog, or one with no type picked, adds nothing.
void ActionListEditor::add() {
    TactionFrm dialog(hooks_.language(), dialogParent_);
    if (!hooks_.execDialog(dialog) || dialog.selectedType() < 0)
        return;
    // The new row's ID is the count plus one (4 for a list of 3), and the others are not
    // renumbered; the content loses blanks at both ends.
    model_.appendRow(
        {std::to_string(model_.count() + 1), dialog.selectedTypeName(), base::trimBlanks(dialog.content())});
}

void ActionListEditor::editSelected() {
    std::vector<int> rows = selectedRows();
    // Walks from the highest selected row down, one dialog per row; an index at or past the count
    // is skipped.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int row = *it;
        if (row >= model_.count())
            continue;
        // A copy, not a reference, since setRow below replaces this row; the dialog opens on its
        // type, or on none when the name is not in the catalogue.
        const script::ActionRow current = model_.rows()[static_cast<std::size_t>(row)];
        TactionFrm dialog(hooks_.language(), dialogParent_);
        dialog.selectType(script::ActionTypeFromName(current.action));
        dialog.setContent(current.content);
        if (hooks_.execDialog(dialog) && dialog.selectedType() >= 0) {
            // Content that comes back unchanged stays as it was, blanks at its ends included.
            std::string content = dialog.content();
            if (content != current.content)
                content = base::trimBlanks(content);
            model_.setRow(row, {std::to_string(model_.count()), dialog.selectedTypeName(), std::move(content)});
        }
    }
}

// Rows out of range are ignored by removeRowAt.
void ActionListEditor::deleteSelected() {
    std::vector<int> rows = selectedRows();
    // From the last row to the first, so the indexes still to come stay valid. No renumbering.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        model_.removeRowAt(*it);
}

void ActionListEditor::clear() {
    // The log line is written even when the list is already empty.
    hooks_.log(model_.scriptText());
    model_.clear();
}

void ActionListEditor::dropped(QObject* source, int targetRow) {
    // Only drops whose source is this editor's view move rows.
    if (source != view_)
        return;
    std::vector<int> rows = selectedRows();
    if (rows.empty())
        return;                    // nothing was picked up, so nothing moves
    const int from = rows.front(); // with several rows selected only the first moves
    // A target of -1 (below the last row) or past the end means the end: with 5 rows, -1 gives
    // before = 5, so the row goes last.
    const int before = targetRow < 0 || targetRow >= model_.count() ? model_.count() : targetRow;
    const int landed = model_.moveRowBefore(from, before);
    selectOnly(landed);
    // All IDs are redone 1, 2, 3 … to match the new order.
    model_.renumber();
}

void ActionListEditor::loadDemo(bool chinese) {
    // Replaces the list rather than appending to it, then logs each hint as its own line.
    model_.clear();
    model_.importScript(chinese ? kDemoScriptChinese : kDemoScriptEnglish, hooks_.language());
    for (std::string_view hint : kDemoHints)
        hooks_.log(std::string(hint));
}

void ActionListEditor::importFromClipboard() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    // The clipboard text is trimmed before import, and nothing is logged here.
    model_.importScript(base::trimBlanks(clipboard->text().toStdString()), hooks_.language());
}

void ActionListEditor::exportToClipboard() {
    // The same text goes to the clipboard and to the log, so it is kept even when no clipboard is
    // available.
    const std::string text = model_.scriptText();
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(QString::fromStdString(text));
    hooks_.log(text);
}

void ActionListEditor::importFromFile(const std::string& path) {
    const QString file = qs(path);
    // At most kMaxScriptFileBytes is read; a larger file is logged with the limit, any other
    // failure with a general message, and neither adds rows.
    const auto read = platform::readWholeFile(platform::pathFromUtf8(path), platform::kMaxScriptFileBytes);
    if (!read && read.error().kind == platform::FileError::Kind::TooLarge) {
        hooks_.log(str(tr("Import from file %1: larger than %2, not read")
                           .arg(file, qs(platform::sizeLimitText(platform::kMaxScriptFileBytes)))));
        return;
    }
    if (!read) {
        hooks_.log(str(tr("Import from file %1: cannot read it").arg(file)));
        return;
    }
    const std::string& bytes = *read;
    std::optional<data::DataTable> table;
    // The if-initializer trims the name once; an unset dataFile hook gives an empty name and skips
    // the table.
    if (const std::string dataFile = hooks_.dataFile ? base::trimBlanks(hooks_.dataFile()) : std::string();
        !dataFile.empty()) {
        // Without a dataCharset hook the table is read as utf-8.
        const std::string charset = hooks_.dataCharset ? hooks_.dataCharset(dataFile) : std::string("utf-8");
        if (auto readTable = data::readDataTableFile(dataFile, charset))
            table = std::move(*readTable);
        else
            hooks_.log(str(tr("Import from file %1: the data file was not read (%2); its variables are imported as "
                              "without a data table")
                               .arg(file, qs(readTable.error().text(hooks_.language())))));
    }
    // With no table, known stays empty; otherwise the lambda answers whether a name is one of the
    // table's variables, holding table by reference, which lives past the importForeign call.
    script::KnownVariable known;
    if (table)
        known = [&table](std::string_view name) { return data::isTableVariable(*table, name); };
    const script::ImportResult result =
        script::importForeign(script::skipUtf8Bom(bytes), script::ImportFormat::Auto, {}, known);
    if (!result.error.empty()) {
        hooks_.log(str(tr("Import from file %1: %2").arg(file, qs(result.errorText(hooks_.language())))));
        return;
    }
    // The summary gives the appended rows and the count of each warning kind; then each warning
    // follows on its own line, prefixed by its kind.
    const std::size_t added = model_.importScript(result.scriptText, hooks_.language());
    hooks_.log(str(tr("Import from file %1: %2 rows; %3 steps left out, %4 changed, %5 notes")
                       .arg(file)
                       .arg(static_cast<qulonglong>(added))
                       .arg(static_cast<qulonglong>(result.count(script::WarningKind::LeftOut)))
                       .arg(static_cast<qulonglong>(result.count(script::WarningKind::Changed)))
                       .arg(static_cast<qulonglong>(result.count(script::WarningKind::Note)))));
    for (const script::ImportWarning& warning : result.warnings) {
        const QString line = qs(warning.text(hooks_.language()));
        switch (warning.category) {
        case script::WarningKind::LeftOut:
            hooks_.log(str(tr("left out: %1").arg(line)));
            break;
        case script::WarningKind::Changed:
            hooks_.log(str(tr("changed: %1").arg(line)));
            break;
        case script::WarningKind::Note:
            hooks_.log(str(tr("note: %1").arg(line)));
            break;
        }
    }
}

} // namespace zelvane::shell
