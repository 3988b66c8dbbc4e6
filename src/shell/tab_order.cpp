/*
 * Lists the widgets that take Tab focus in the order their layouts show them, then chains them
 * with QWidget::setTabOrder. visitLayout picks the order of a layout's items: a grid row by row
 * and then by column, a reversed box backwards. visitItem steps into nested widgets and layouts.
 * visitWidget records a widget before the contents of its own layout. The walk is depth first, so
 * a nested group's controls come right where the group sits.
 */
#include "shell/tab_order.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLayout>
#include <QMainWindow>
#include <QStatusBar>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace zelvane::shell {

namespace {

// Declared ahead because visitWidget and visitLayout call each other.
void visitLayout(QLayout* layout, QList<QWidget*>& order);

void visitWidget(QWidget* widget, QList<QWidget*>& order) {
    // Hidden and disabled widgets keep their place: Tab passes them by while they are.
    if (!widget)
        return;
    // A widget with a focus proxy is left out, because focus given to it goes on to the proxy.
    if ((widget->focusPolicy() & Qt::TabFocus) != 0 && !widget->focusProxy())
        order.append(widget);
    if (widget->layout())
        visitLayout(widget->layout(), order);
}

void visitItem(QLayoutItem* item, QList<QWidget*>& order) {
    if (item->widget())
        visitWidget(item->widget(), order);
    else if (item->layout())
        visitLayout(item->layout(), order);
}

void visitLayout(QLayout* layout, QList<QWidget*>& order) {
    std::vector<int> indexes;
    for (int i = 0; i < layout->count(); ++i)
        indexes.push_back(i);
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        // Row by row, each row left to right, whatever order the items were added in.
        auto position = [grid](int index) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            // std::pair compares the row first, so (0,2) sorts before (1,0). stable_sort keeps the
            // order in which items were added when they start in the same cell.
            return std::pair(row, column);
        };
        std::stable_sort(indexes.begin(), indexes.end(),
                         [&](int a, int b) { return position(a) < position(b); });
    } else if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
        // A reversed direction draws item 0 at the right or the bottom, so the indexes are walked
        // backwards to match what shows.
        if (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop)
            std::reverse(indexes.begin(), indexes.end());
    }
    for (int index : indexes)
        visitItem(layout->itemAt(index), order);
}

} // namespace

QList<QWidget*> layoutTabOrder(QWidget* root) {
    QList<QWidget*> order;
    // For a main window, only the central widget and then the status bar are walked, not the main
    // window's own layout.
    if (auto* window = qobject_cast<QMainWindow*>(root)) {
        visitWidget(window->centralWidget(), order);
        if (window->statusBar())
            visitWidget(window->statusBar(), order);
        return order;
    }
    if (root && root->layout())
        visitLayout(root->layout(), order);
    return order;
}

void applyLayoutTabOrder(QWidget* root) {
    const QList<QWidget*> order = layoutTabOrder(root);
    // Each step links the previous widget to the next. With fewer than two widgets the loop does
    // nothing.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace zelvane::shell
