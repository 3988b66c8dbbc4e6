// The keyboard's way through the main window, as a user presses Tab in the shown window: every control
// is reached once, each step goes right along a row or down to a later one, Tab leaves the log (which
// still takes typing), and the empty action list shows that it has the focus.
#include "shell_test_registry.h"
#include "shell_test_support.h"

#include "shell/action_list_view.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace zelvane;
using namespace zelvane::shell;
using namespace zelvane::shell::testing;

namespace {

// The controls a user can reach with Tab: every visible, enabled widget of the window that takes focus
// by Tab (a spin box's editor is reached through the spin box).
QSet<QWidget*> reachable(QWidget* window) {
    QSet<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if ((w->focusPolicy() & Qt::TabFocus) == 0 || !w->isVisibleTo(window) || !w->isEnabled())
            continue;
        if (w->focusProxy() || (w->parentWidget() && w->parentWidget()->focusProxy() == w))
            continue;
        if (w->window() != window)
            continue;
        out.insert(w);
    }
    return out;
}

QString nameOf(QWidget* w) {
    return w ? w->objectName() : QStringLiteral("(none)");
}

// Pressing Tab from the first control until the focus comes back to it: the controls in the order reached.
QList<QWidget*> tabThrough(QWidget* window, QWidget* first, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QList<QWidget*> order;
    first->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 200; ++i) {
        QWidget* focused = QApplication::focusWidget();
        if (!focused || (i > 0 && focused == first))
            break;
        order.append(focused);
        QTest::keyClick(focused, Qt::Key_Tab, modifiers);
    }
    Q_UNUSED(window);
    return order;
}

QRect placeOf(QWidget* w, QWidget* window) {
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void tabGoesThroughEveryControlInReadingOrderInBothLanguages() {
        for (int language : {0, 1}) {
            WindowFixture f;
            auto w = f.makeWindow();
            w->LangComboBox1->setCurrentIndex(language);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w.get()));

            const QList<QWidget*> order = tabThrough(w.get(), w->ApitokenEdit1);
            QStringList names;
            for (QWidget* c : order)
                names << nameOf(c);
            const QString trace = QStringLiteral("language %1: %2").arg(language).arg(names.join(QStringLiteral(" > ")));

            // Every control once, the log and the language box and the results button among them.
            QCOMPARE(QSet<QWidget*>(order.begin(), order.end()), reachable(w.get()));
            QCOMPARE(order.size(), reachable(w.get()).size());
            for (QWidget* c : {static_cast<QWidget*>(w->Memo1), static_cast<QWidget*>(w->ListView1),
                               static_cast<QWidget*>(w->LangComboBox1), static_cast<QWidget*>(w->ResultsButton1)})
                QVERIFY2(order.contains(c), qPrintable(nameOf(c) + " not reached; " + trace));

            // Reading order: the next control is to the right in the same row, or lower down.
            for (qsizetype i = 1; i < order.size(); ++i) {
                const QRect a = placeOf(order[i - 1], w.get()), b = placeOf(order[i], w.get());
                const bool sameRow = b.top() < a.bottom() && a.top() < b.bottom();
                const bool onward = sameRow ? b.left() > a.left() : b.top() >= a.bottom();
                QVERIFY2(onward, qPrintable(nameOf(order[i - 1]) + " > " + nameOf(order[i]) + " goes back; " + trace));
            }

            // Shift+Tab walks the same way back.
            QList<QWidget*> back = tabThrough(w.get(), w->ApitokenEdit1, Qt::ShiftModifier);
            std::reverse(back.begin() + 1, back.end());
            QCOMPARE(back, order);
        }
    }

    void tabLeavesTheLogWhichStillTakesTyping() {
        WindowFixture f;
        auto w = f.makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        const QString before = w->Memo1->toPlainText();
        w->Memo1->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(w->Memo1, QStringLiteral("note"));
        QVERIFY(w->Memo1->toPlainText().contains(QStringLiteral("note")));
        QTest::keyClick(w->Memo1, Qt::Key_Tab);
        QVERIFY(!w->Memo1->toPlainText().contains(QLatin1Char('\t')));
        QVERIFY(QApplication::focusWidget() != w->Memo1);
        QCOMPARE(w->Memo1->toPlainText(), before + QStringLiteral("note"));
    }

    void theEmptyListShowsItHasTheFocus() {
        WindowFixture f;
        auto w = f.makeWindow();
        w->actionList().removeRows(0, w->actionList().rowCount());
        QCOMPARE(w->actionList().rowCount(), 0);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->ApitokenEdit1->setFocus();
        QApplication::processEvents();
        const QImage without = w->ListView1->viewport()->grab().toImage();
        w->ListView1->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(w->ListView1->hasFocus());
        QApplication::processEvents();
        const QImage with = w->ListView1->viewport()->grab().toImage();
        QVERIFY(without != with);
    }
};

ZELVANE_SHELL_TEST(KeyboardTest);
#include "keyboard_test.moc"
