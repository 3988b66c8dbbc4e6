/*
 * Scales sizes laid out for 120 dpi to the widget's screen: each dimension is multiplied by
 * logical dpi over 120 and rounded to the nearest integer.
 */
#include "shell/scaling.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace zelvane::shell {

double scaleFrom120Dpi(const QWidget* widget) {
    const QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // With no screen or a non-positive dpi, 96 is assumed, a factor of 0.8; at 144 dpi the factor
    // is 1.2, so 100 becomes 120.
    return (dpi > 0 ? dpi : 96.0) / 120.0;
}

QSize scaledFrom120Dpi(QSize designed, const QWidget* widget) {
    const double f = scaleFrom120Dpi(widget);
    return QSize(static_cast<int>(std::lround(designed.width() * f)),
                 static_cast<int>(std::lround(designed.height() * f)));
}

int scaledFrom120Dpi(int designed, const QWidget* widget) {
    return static_cast<int>(std::lround(designed * scaleFrom120Dpi(widget)));
}

} // namespace zelvane::shell
