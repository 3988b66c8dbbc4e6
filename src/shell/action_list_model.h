#pragma once
// The action list's rows as a Qt table model: the core's script::ActionRow vector, shown in three
// columns (ID, Action, Content) and never edited in place. Every change the window makes goes through
// the operations below, which keep the view informed. Failures: none; a row index out of range is
// ignored. Main thread only.

#include "script/action_list.h"

#include <QAbstractTableModel>

#include <string_view>
#include <vector>


namespace zelvane::shell {

class ActionListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { IdColumn = 0, ActionColumn = 1, ContentColumn = 2, ColumnCount = 3 };
    // The Action column's depth in blocks (If, Repeat, On failure ... End), by which the view indents it;
    // the texts of the columns stay as they are.
    static constexpr int DepthRole = Qt::UserRole + 1;

    explicit ActionListModel(QObject* parent = nullptr);

    const std::vector<script::ActionRow>& rows() const { return rows_; }
    int count() const { return static_cast<int>(rows_.size()); }

    // The script text of the whole list.
    std::string scriptText() const;
    // Appends the script's rows, named in `language`; the number appended.
    std::size_t importScript(std::string_view text, script::Language language);

    void appendRow(script::ActionRow row);
    void setRow(int index, script::ActionRow row);
    void removeRowAt(int index);
    void clear();
    // Moves the row at `from` so it lands directly before the row now at `before` (count(): the end).
    // Returns the row's new index.
    int moveRowBefore(int from, int before);
    // IDs 1, 2, 3 … in list order.
    void renumber();

    // The header captions, set by the window in the current language.
    void setHeaders(const QStringList& headers);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

private:
    int depth(int row) const;

    std::vector<script::ActionRow> rows_;
    mutable std::vector<int> depths_; // by row, worked out when first asked after a change
    mutable bool depthsKnown_ = false;
    QStringList headers_{QStringLiteral("ID"), QStringLiteral("Action"), QStringLiteral("Content")};
};

} // namespace zelvane::shell
