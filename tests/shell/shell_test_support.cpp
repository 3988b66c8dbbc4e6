/*
 * Reads and sets up the window's row list and log for tests, and reads and writes whole files byte
 * for byte.
 */
#include "shell_test_support.h"

#include "shell/action_list_view.h"

#include <QItemSelectionModel>
#include <QPlainTextEdit>

#include <fstream>
#include <sstream>

namespace zelvane::shell::testing {

std::vector<std::string> rowTexts(const TZelvaneFrm& window) {
    std::vector<std::string> out;
    // actionList() is reached through a non-const reference, but the rows are only read here.
    for (const auto& row : const_cast<TZelvaneFrm&>(window).actionList().rows())
        out.push_back(row.id + "|" + row.action + "|" + row.content);
    return out;
}

std::string contents(const TZelvaneFrm& window) {
    std::string out;
    for (const auto& row : const_cast<TZelvaneFrm&>(window).actionList().rows())
        out += row.content;
    return out;
}

QStringList logLines(const TZelvaneFrm& window) {
    QString text = window.Memo1->toPlainText();
    // Split on an empty text would give one empty line, so an empty log yields no lines instead.
    return text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void selectRows(TZelvaneFrm& window, const std::vector<int>& rows) {
    QItemSelectionModel* selection = window.ListView1->selectionModel();
    // Clearing first makes the selection exactly the given rows, not those added to an earlier
    // one.
    selection->clearSelection();
    for (int row : rows)
        selection->select(window.actionList().index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void fillRows(TZelvaneFrm& window, const std::vector<std::string>& contents) {
    window.actionList().clear();
    for (const auto& content : contents)
        window.actionList().appendRow({std::to_string(window.actionList().count() + 1), "Click", content});
}

} // namespace zelvane::shell::testing
