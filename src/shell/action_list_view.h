#pragma once
// The report-style view of the action list (ListView1): grid lines, whole-row and multi-row selection,
// no in-place editing, rows dragged onto other rows; local files dragged in from a file manager are
// reported for import; any other drag from elsewhere is refused. A drop is reported with the row under
// the drop point (-1 below the last row); what it does is the window's business. Delete and Enter are reported as
// requests. The focus shows on an empty list too. Main thread only.

#include <QTableView>

namespace zelvane::shell {

class ActionListView : public QTableView {
    Q_OBJECT
public:
    explicit ActionListView(QWidget* parent = nullptr);

    // The row under a point of the viewport, -1 when no row lies there.
    int rowAt(const QPoint& viewportPoint) const;

signals:
    void rowDropped(QObject* source, int targetRow);
    void filesDropped(const QStringList& paths);
    void deleteRequested();
    void editRequested();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // With the focus and no current row (an empty list), a focus frame around the rows' area shows where
    // the keyboard is.
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace zelvane::shell
