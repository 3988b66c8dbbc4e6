/*
 * Checks a laid-out window for drawing faults and gives each one as a line of text. Every widget
 * shown in this window is tested three ways: whether its rectangle leaves the window's, whether it
 * is smaller than its minimum size hint when its content has a size of its own, and whether any
 * text it shows is drawn as missing-glyph boxes. textsOf gathers the texts each kind of control
 * draws, and missingGlyphs lays out each text to look for glyph index 0.
 */
#include "shell/window_check.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>

namespace zelvane::shell {

namespace {

QString nameOf(const QWidget* widget) {
    // The object name when one is set, else the class name, so an unnamed widget is still
    // reported.
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// The characters of text (one line) that the font's engines have no glyph for: the glyph index 0 is the
// font's "missing" box, in whichever fallback font a run ends up.
QString missingGlyphs(const QString& text, const QFont& font) {
    if (text.trimmed().isEmpty())
        return {};
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6); // one line, however long
    layout.endLayout();
    bool missing = false;
    for (const QGlyphRun& run : layout.glyphRuns())
        for (quint32 glyph : run.glyphIndexes())
            missing = missing || glyph == 0;
    if (!missing)
        return {};
    // Name the characters: those the primary font lacks and no fallback supplied are among these.
    QString lacking;
    // QFontMetrics::inFont asks only the primary font, so it narrows the report to characters that
    // are likely culprits.
    const QFontMetrics metrics(font);
    for (const QChar c : text)
        if (!c.isSpace() && !metrics.inFont(c) && !lacking.contains(c))
            lacking += c;
    // When a box was drawn but the primary font has every character, the whole text is named
    // rather than nothing.
    return lacking.isEmpty() ? text : lacking;
}

// The texts a control draws, one line each.
QStringList textsOf(const QWidget* widget) {
    QStringList texts;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        QTextDocument document;
        document.setHtml(label->text());
        // Rich text is reduced to its plain text so markup is not tested as characters; a plain
        // label is used as it is.
        texts << (Qt::mightBeRichText(label->text()) ? document.toPlainText() : label->text());
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        texts << button->text();
    } else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
        texts << box->title();
    } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        // Only Normal echo draws the typed text; the other modes show masks or nothing, so their
        // contents are skipped.
        if (edit->echoMode() == QLineEdit::Normal)
            texts << edit->text();
    } else if (const auto* log = qobject_cast<const QPlainTextEdit*>(widget)) {
        // The log is split at line breaks because missingGlyphs lays out a single line.
        texts << log->toPlainText().split(QLatin1Char('\n'));
    } else if (const auto* header = qobject_cast<const QHeaderView*>(widget)) {
        // A header without a model draws no texts to test.
        if (const QAbstractItemModel* model = header->model())
            for (int i = 0; i < header->count(); ++i)
                texts << model->headerData(i, header->orientation(), Qt::DisplayRole).toString();
    }
    return texts;
}

// Controls whose content has a size of its own; views, edits and the log scroll or elide instead.
bool needsItsSize(const QWidget* widget) {
    return qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QGroupBox*>(widget);
}

} // namespace

QStringList drawingProblems(const QWidget& window) {
    QStringList problems;
    const QRect inside = window.rect();
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        // Widgets in other top-level windows, such as dialogs and popups, and widgets not visible
        // within this window are skipped.
        if (widget->window() != &window || !widget->isVisibleTo(&window))
            continue;
        const QString name = nameOf(widget);
        // mapTo gives the widget's top-left corner in window coordinates. For example, a 100x30
        // button at 700,10 in a 760x400 window reaches x=800, so it is reported as lying outside.
        const QRect area(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        if (!inside.contains(area))
            problems << QStringLiteral("%1 lies outside the window (%2,%3 %4x%5 in %6x%7)")
                            .arg(name)
                            .arg(area.x())
                            .arg(area.y())
                            .arg(area.width())
                            .arg(area.height())
                            .arg(inside.width())
                            .arg(inside.height());
        // An invalid hint means the widget states no minimum, so its size is not judged.
        const QSize needed = widget->minimumSizeHint();
        if (needsItsSize(widget) && needed.isValid() &&
            (widget->width() < needed.width() || widget->height() < needed.height()))
            problems << QStringLiteral("%1 is cut to %2x%3, its content needs %4x%5")
                            .arg(name)
                            .arg(widget->width())
                            .arg(widget->height())
                            .arg(needed.width())
                            .arg(needed.height());
        // Each text is tested with the widget's own font, since a control's font can differ from
        // the window's.
        for (const QString& text : textsOf(widget))
            if (const QString lacking = missingGlyphs(text, widget->font()); !lacking.isEmpty())
                problems << QStringLiteral("%1 draws boxes for \"%2\" in \"%3\"").arg(name, lacking, text);
    }
    return problems;
}

} // namespace zelvane::shell
