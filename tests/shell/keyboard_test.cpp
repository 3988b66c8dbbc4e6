// The keyboard in the shown main window: Tab leaves the log, which still takes typing.
#include "shell_test_registry.h"
#include "shell_test_support.h"

#include "shell/action_list_view.h"
#include "shell/tab_order.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace zelvane;
using namespace zelvane::shell;
using namespace zelvane::shell::testing;


class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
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

    // Tab from the first control reaches every control the layouts show, each once, in their order (top
    // to bottom, left to right), and comes back round; in both languages (captions change widths).
    void tabGoesThroughEveryControlInLayoutOrder_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("English") << 0;
        QTest::newRow("Chinese") << 1;
    }
    void tabGoesThroughEveryControlInLayoutOrder() {
        QFETCH(int, language);
        WindowFixture f;
        auto w = f.makeWindow();
        w->LangComboBox1->setCurrentIndex(language);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));

        // What Tab must reach: the controls in layout order that can take focus now. A group of exclusive
        // radio buttons is one stop, where its first button stands.
        auto stopOf = [](QWidget* widget) -> QString {
            if (!widget)
                return QStringLiteral("(none)");
            if (auto* radio = qobject_cast<QRadioButton*>(widget); radio && radio->autoExclusive())
                return QStringLiteral("radio group of ") + radio->parentWidget()->objectName();
            return widget->objectName();
        };
        QStringList expected;
        QWidget* first = nullptr;
        for (QWidget* widget : layoutTabOrder(w.get())) {
            if (!widget->isVisible() || !widget->isEnabled() || expected.contains(stopOf(widget)))
                continue;
            if (!first)
                first = widget;
            expected << stopOf(widget);
        }
        QVERIFY(expected.size() > 10);
        QVERIFY(expected.contains(QStringLiteral("Memo1")));
        QVERIFY(expected.contains(QStringLiteral("LangComboBox1")));

        // Round once from the first control back to it. A label with links stops at each of its links.
        first->setFocus(Qt::TabFocusReason);
        QStringList reached{stopOf(first)};
        for (int presses = 0; presses < 3 * expected.size(); ++presses) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            // A widget whose inner editor takes the focus (a spin box) counts as itself.
            while (now && now->parentWidget() && now->parentWidget()->focusProxy() == now)
                now = now->parentWidget();
            if (now == first)
                break;
            if (reached.last() != stopOf(now))
                reached << stopOf(now);
        }
        QCOMPARE(reached, expected);
    }
};

ZELVANE_SHELL_TEST(KeyboardTest);
#include "keyboard_test.moc"
