#pragma once
// The keyboard's way through a window: the widgets Tab reaches, in the order their layouts place them
// (a box layout's items in its direction, a grid row by row and each row left to right, a widget with a
// layout of its own in its place with its contents), so a control added to a layout is in the tab order
// where it shows. Main thread only.

#include <QList>

class QWidget;

namespace zelvane::shell {

// The widgets under root that take focus by Tab, in layout order; for a main window its central widget
// and then its status bar.
QList<QWidget*> layoutTabOrder(QWidget* root);

// Chains the widgets of layoutTabOrder(root) with QWidget::setTabOrder.
void applyLayoutTabOrder(QWidget* root);

} // namespace zelvane::shell
