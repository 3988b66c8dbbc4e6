#pragma once
// What the window shows, checked as a person looking at it would: every control lies inside its window
// and has at least the room its content needs (a fixed-size window scaled for a high-DPI screen squeezes
// controls before it cuts them off), and every character of every caption, list heading and log line
// has a glyph in a font it is drawn with (no empty boxes where a language's font is missing). For the
// window's tests and its screenshot runs. Main thread only.

#include <QStringList>

class QWidget;

namespace zelvane::shell {

// One line a problem, naming the control by its object name; empty when the window shows everything.
// Looks at the visible controls of window itself, not at other windows it owns.
QStringList drawingProblems(const QWidget& window);

} // namespace zelvane::shell
