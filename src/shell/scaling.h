#pragma once
// Sizes designed at 120 pixels per inch, scaled to the screen the widget is on (or the primary screen).
// Main thread only.

#include <QSize>

class QWidget;

namespace zelvane::shell {

double scaleFrom120Dpi(const QWidget* widget);
QSize scaledFrom120Dpi(QSize designed, const QWidget* widget);
int scaledFrom120Dpi(int designed, const QWidget* widget);

} // namespace zelvane::shell
