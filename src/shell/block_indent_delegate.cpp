/*
 * Paints and sizes the Action column's cells indented by the row's block depth, read from the
 * model's DepthRole and scaled by the widget's logical DPI against 96.
 */
#include "shell/block_indent_delegate.h"

#include "shell/action_list_model.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

namespace zelvane::shell {

int BlockIndentDelegate::indent(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int depth = index.data(ActionListModel::DepthRole).toInt();
    // For example, depth 2 at 144 dpi indents by 2 × kIndentPerDepth × 1.5; without a widget there
    // is no scaling.
    const qreal scale = option.widget ? option.widget->logicalDpiX() / 96.0 : 1.0;
    return static_cast<int>(depth * kIndentPerDepth * scale);
}

void BlockIndentDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int by = indent(option, index);
    if (by == 0)
        return QStyledItemDelegate::paint(painter, option, index);
    // The selection fills the whole cell; only the text moves in.
    QStyleOptionViewItem background = option;
    // The cell is drawn twice: first its full-width background and selection with no text or icon,
    // then only the text, in the shifted rect.
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = {};
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
    QStyleOptionViewItem moved = option;
    moved.rect.adjust(by, 0, 0, 0);
    // The text pass clears the selected and focus states so that no second, shifted highlight is
    // painted; the highlighted text colour is set by hand instead.
    moved.state &= ~QStyle::State_Selected;
    moved.state &= ~QStyle::State_HasFocus;
    QStyleOptionViewItem text = moved;
    initStyleOption(&text, index);
    text.backgroundBrush = Qt::NoBrush;
    if (option.state & QStyle::State_Selected)
        text.palette.setColor(QPalette::Text, option.palette.color(QPalette::HighlightedText));
    style->drawControl(QStyle::CE_ItemViewItem, &text, painter, widget);
}

QSize BlockIndentDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The width asked for grows by the indent, so the column can fit the moved text.
    size.rwidth() += indent(option, index);
    return size;
}

} // namespace zelvane::shell
