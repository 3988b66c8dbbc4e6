// The keyboard in the shown main window: Tab leaves the log, which still takes typing.
#include "shell_test_registry.h"
#include "shell_test_support.h"

#include "shell/action_list_view.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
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
};

ZELVANE_SHELL_TEST(KeyboardTest);
#include "keyboard_test.moc"
