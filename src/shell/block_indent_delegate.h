#pragma once
// Draws the action list's Action column indented by the row's depth in blocks (ActionListModel::DepthRole),
// so the steps inside an If, Repeat or On failure stand out; the text itself is the row's, unchanged.
// Main thread only.

#include <QStyledItemDelegate>

namespace zelvane::shell {

class BlockIndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Pixels per depth at 96 dpi.
    static constexpr int kIndentPerDepth = 16;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int indent(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

} // namespace zelvane::shell
