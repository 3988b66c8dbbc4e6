// Recording from the window: the context menu's entries and shortcut in both languages, the first ID of
// the ID list as the dialog's default, and a recording whose profile cannot be started, which must end
// with one clear log line and leave the window ready to record again.
#include "shell_test_registry.h"
#include "shell_test_support.h"

#include "shell/record_controller.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace zelvane;
using namespace zelvane::shell;
using namespace zelvane::shell::testing;

class RecordControllerTest : public QObject {
    Q_OBJECT
private slots:
    void menuEntriesFollowTheLanguage() {
        WindowFixture f;
        auto w = f.makeWindow();
        // The controller belongs to the window; its record and stop actions sit in the list's
        // context menu.
        RecordController& r = w->recorder();
        QVERIFY(w->PopupMenu1->actions().contains(r.recordAction()));
        QVERIFY(w->PopupMenu1->actions().contains(r.stopAction()));
        QVERIFY(w->actions().contains(r.recordAction())); // the shortcut works with the menu closed
        QCOMPARE(r.recordAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
        QCOMPARE(r.recordAction()->text(), QString::fromUtf8("在配置文件中录制…"));
        QCOMPARE(r.stopAction()->text(), QString::fromUtf8("停止录制"));
        // Stop stays disabled until a recording is running.
        QVERIFY(!r.stopAction()->isEnabled());

        w->LangComboBox1->setCurrentIndex(0);
        // The window starts in Chinese; after the switch, the wait lets the new captions reach
        // both actions.
        QTRY_COMPARE(r.recordAction()->text(), QString::fromUtf8("Record in profile…"));
        QCOMPARE(r.stopAction()->text(), QStringLiteral("Stop recording"));
    }

    // Blanks around an ID are trimmed and empty parts are skipped, so " ; ;  p2 ;p3" yields "p2".
    // An empty list, or one of separators only, yields an empty ID.
    void firstProfileIdOfTheList_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("first");
        QTest::newRow("one") << "p1"
                             << "p1";
        QTest::newRow("several") << "p1;p2;p3"
                                 << "p1";
        QTest::newRow("blanks and empty parts") << " ; ;  p2 ;p3"
                                                << "p2";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("separators only") << ";;"
                                         << "";
    }
    void firstProfileIdOfTheList() {
        QFETCH(QString, list);
        QFETCH(QString, first);
        // firstProfileId is static, so it is checked without a window.
        QCOMPARE(QString::fromStdString(RecordController::firstProfileId(list.toStdString())), first);
    }

    // The reason comes in the window's language, the service's own error as it came.
    void aProfileThatCannotStartEndsTheRecordingWithAReason_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("started");
        QTest::addColumn<QString>("ended");
        // The address in the end line is the IP and port the test sets on the window.
        QTest::newRow("English") << 0 << QStringLiteral("Recording in profile p1")
                                 << QStringLiteral("Recording ended: the profile start request to 127.0.0.1:1 failed: ");
        QTest::newRow("Chinese") << 1 << QString::fromUtf8("正在配置文件 p1 中录制")
                                 << QString::fromUtf8("录制已结束：向 127.0.0.1:1 发出的启动配置文件请求失败：");
    }
    void aProfileThatCannotStartEndsTheRecordingWithAReason() {
        QFETCH(int, language);
        QFETCH(QString, started);
        QFETCH(QString, ended);
        WindowFixture f;
        auto w = f.makeWindow();
        w->LangComboBox1->setCurrentIndex(language);
        w->BXIPEdit1->setText(QStringLiteral("127.0.0.1"));
        w->BXPortEdit1->setText(QStringLiteral("1")); // nothing listens there
        RecordController& r = w->recorder();
        // The spy is connected before the start, so the end signal cannot be missed.
        QSignalSpy endedSignal(&r, &RecordController::recordingEnded);
        r.startRecording("p1", false);
        // The actions flip as soon as the start is asked for, before the failed request comes
        // back.
        QVERIFY(r.recording());
        QVERIFY(!r.recordAction()->isEnabled());
        QVERIFY(r.stopAction()->isEnabled());
        // The long timeout covers the start request to a closed port failing; exactly one end
        // signal must arrive.
        QTRY_COMPARE_WITH_TIMEOUT(endedSignal.count(), 1, 60000);
        const QString log = w->Memo1->toPlainText();
        // The start line carries the profile ID. Only the start of the end line is checked, since
        // the service's own error that follows varies.
        QVERIFY2(log.contains(started), qPrintable(log));
        QVERIFY2(log.contains(ended), qPrintable(log));
        QVERIFY(!r.recording());
        QVERIFY(r.recordAction()->isEnabled());
        QVERIFY(!r.stopAction()->isEnabled());
        // After the end the window can record again, and the failed recording added no rows to the
        // action list.
        QCOMPARE(w->actionList().count(), 0);
    }
};

ZELVANE_SHELL_TEST(RecordControllerTest);
#include "record_controller_test.moc"
