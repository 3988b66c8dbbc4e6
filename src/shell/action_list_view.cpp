#include "shell/action_list_view.h"

#include "shell/action_list_model.h"
#include "shell/block_indent_delegate.h"

#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QUrl>

namespace zelvane::shell {

ActionListView::ActionListView(QWidget* parent) : QTableView(parent) {
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setItemDelegateForColumn(ActionListModel::ActionColumn, new BlockIndentDelegate(this));
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6); // one line a row, as a report list
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
}

int ActionListView::rowAt(const QPoint& viewportPoint) const {
    QModelIndex index = indexAt(viewportPoint);
    return index.isValid() ? index.row() : -1;
}

void ActionListView::startDrag(Qt::DropActions supportedActions) {
    // The drop handler moves the row itself; the base class would also remove the dragged rows after
    // a move, so the drag is run here without that.
    QModelIndexList indexes = selectionModel()->selectedRows();
    if (indexes.isEmpty())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(model()->mimeData(indexes));
    drag->exec(supportedActions & Qt::MoveAction ? Qt::MoveAction : supportedActions, Qt::MoveAction);
}

namespace {

// The local files a drag from outside carries; empty when it carries anything else as well (a remote
// address, text), so such a drag stays refused as a whole.
QStringList localFiles(const QDropEvent* event, const QObject* self) {
    QStringList paths;
    const QMimeData* data = event->mimeData();
    if (event->source() == self || !data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile() || url.toLocalFile().isEmpty())
            return {};
        paths << url.toLocalFile();
    }
    return paths;
}

// A drag from outside the list: files are taken as a copy, anything else is refused. False for the
// list's own rows, which the caller handles.
bool settleOutsideDrag(QDragMoveEvent* event, const QObject* self) {
    if (!localFiles(event, self).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return true;
    }
    if (event->source() != self) {
        event->ignore();
        return true;
    }
    return false;
}

} // namespace

// Only the list's own rows are moved here, and files are taken as a copy. Anything else dragged in (a
// line of the log, text from another program) is refused, so its source never takes the drop for a
// completed move and deletes it.
void ActionListView::dragEnterEvent(QDragEnterEvent* event) {
    if (settleOutsideDrag(event, this))
        return;
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void ActionListView::dragMoveEvent(QDragMoveEvent* event) {
    if (settleOutsideDrag(event, this))
        return;
    // The drop decides whether anything happens. The base class scrolls near the edges and draws the
    // drop indicator.
    QTableView::dragMoveEvent(event);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void ActionListView::dropEvent(QDropEvent* event) {
    const QStringList files = localFiles(event, this);
    if (!files.isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        emit filesDropped(files);
        return;
    }
    if (event->source() != this) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    emit rowDropped(event->source(), rowAt(event->position().toPoint()));
}

void ActionListView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Delete:
        emit deleteRequested();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit editRequested();
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}

void ActionListView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (!hasFocus() || currentIndex().isValid())
        return;
    QPainter painter(viewport());
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = viewport()->rect().adjusted(1, 1, -1, -1);
    option.backgroundColor = palette().color(QPalette::Base);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void ActionListView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    viewport()->update();
}

void ActionListView::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

} // namespace zelvane::shell
