/*
 * Keeps the action rows in a vector and shows them to Qt as a flat three-column table, with each
 * change wrapped in the insert, remove, move, reset or dataChanged signals the view needs. The
 * Action column also answers DepthRole, each row's block nesting. depth() works this out for the
 * whole list on first request and caches it until a row signal marks it stale. An import announces
 * only its appended rows. Drags are offered as moves only; the move itself is done in
 * moveRowBefore, called from outside.
 */
#include "shell/action_list_model.h"

#include "script/action_catalogue.h"
#include "script/step_blocks.h"
#include "shell/qt_text.h"

#include <iterator>

namespace zelvane::shell {

ActionListModel::ActionListModel(QObject* parent) : QAbstractTableModel(parent) {
    // Any change of rows may move the blocks.
    const auto changed = [this] { depthsKnown_ = false; };
    connect(this, &QAbstractItemModel::rowsInserted, this, changed);
    connect(this, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(this, &QAbstractItemModel::rowsMoved, this, changed);
    connect(this, &QAbstractItemModel::modelReset, this, changed);
    connect(this, &QAbstractItemModel::dataChanged, this, changed);
}

int ActionListModel::depth(int row) const {
    if (!depthsKnown_) {
        std::vector<script::ActionType> types;
        types.reserve(rows_.size());
        for (const auto& r : rows_)
            types.push_back(script::ActionTypeFromName(r.action).value_or(script::ActionType{-1}));
        depths_ = script::blocksOf(types).depth;
        depthsKnown_ = true;
    }
    // The row is not checked here; data() asks only for rows below count().
    return depths_[static_cast<std::size_t>(row)];
}

std::string ActionListModel::scriptText() const {
    return script::ReadListViewToJson(rows_);
}

std::size_t ActionListModel::importScript(std::string_view text, script::Language language) {
    // The core numbers the new rows from the list's own length, so import into the real rows and then
    // announce the appended tail to the view.
    const std::size_t before = rows_.size();
    // Swapping leaves rows_ empty while the core appends to work. For example, with 3 rows and 2
    // imported, work holds 5; the last 2 become tail, work is cut back to 3 and swapped back, and
    // the view sees rows 3 to 4 inserted.
    std::vector<script::ActionRow> work;
    work.swap(rows_);
    const std::size_t added = script::ImportJsonConfig(work, text, language);
    std::vector<script::ActionRow> tail(std::make_move_iterator(work.begin() + static_cast<std::ptrdiff_t>(before)),
                                        std::make_move_iterator(work.end()));
    work.resize(before);
    rows_.swap(work);
    // An import that adds nothing emits no signal.
    if (tail.empty())
        return 0;
    beginInsertRows({}, static_cast<int>(before), static_cast<int>(before + tail.size() - 1));
    rows_.insert(rows_.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
    endInsertRows();
    return added;
}

void ActionListModel::appendRow(script::ActionRow row) {
    beginInsertRows({}, count(), count());
    rows_.push_back(std::move(row));
    endInsertRows();
}

void ActionListModel::setRow(int index, script::ActionRow row) {
    if (index < 0 || index >= count())
        return;
    rows_[static_cast<std::size_t>(index)] = std::move(row);
    // This repaints the three cells of the changed row.
    emit dataChanged(this->index(index, 0), this->index(index, ColumnCount - 1));
    // A row that became (or stopped being) an If, Else, End ... moves the rows after it.
    emit dataChanged(this->index(0, ActionColumn), this->index(count() - 1, ActionColumn), {DepthRole});
}

void ActionListModel::removeRowAt(int index) {
    if (index < 0 || index >= count())
        return;
    beginRemoveRows({}, index, index);
    rows_.erase(rows_.begin() + index);
    endRemoveRows();
}

void ActionListModel::clear() {
    if (rows_.empty())
        return;
    // A reset rather than a removal, since every row goes; an empty list emits nothing.
    beginResetModel();
    rows_.clear();
    endResetModel();
}

int ActionListModel::moveRowBefore(int from, int before) {
    if (from < 0 || from >= count())
        return from;
    if (before < 0 || before > count())
        before = count();
    // Moving a row before itself or before its own successor leaves the order as it is.
    if (before == from || before == from + 1)
        return from;
    // Qt takes the destination as an index before the move, while the vector insert needs the
    // index after the erase, which is one less when moving down: from 1, before 4 gives to = 3.
    beginMoveRows({}, from, from, {}, before);
    script::ActionRow moved = std::move(rows_[static_cast<std::size_t>(from)]);
    rows_.erase(rows_.begin() + from);
    const int to = before > from ? before - 1 : before;
    rows_.insert(rows_.begin() + to, std::move(moved));
    endMoveRows();
    return to;
}

void ActionListModel::renumber() {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i].id = std::to_string(i + 1);
    // Only the ID column changes, so only it is signalled, and nothing is signalled for an empty
    // list.
    if (!rows_.empty())
        emit dataChanged(index(0, IdColumn), index(count() - 1, IdColumn), {Qt::DisplayRole});
}

void ActionListModel::setHeaders(const QStringList& headers) {
    headers_ = headers;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int ActionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int ActionListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ActionListModel::data(const QModelIndex& index, int role) const {
    // DepthRole is answered before the role filter below, which lets only display and tooltip
    // through.
    if (role == DepthRole && index.isValid() && index.row() < count() && index.column() == ActionColumn)
        return depth(index.row());
    if (!index.isValid() || index.row() >= count() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const auto& row = rows_[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case IdColumn:
        return qs(row.id);
    case ActionColumn:
        return qs(row.action);
    case ContentColumn:
        return qs(row.content);
    default:
        return {};
    }
}

QVariant ActionListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
        return headers_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ActionListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

Qt::DropActions ActionListModel::supportedDropActions() const {
    return Qt::MoveAction;
}

Qt::DropActions ActionListModel::supportedDragActions() const {
    return Qt::MoveAction;
}

} // namespace zelvane::shell
