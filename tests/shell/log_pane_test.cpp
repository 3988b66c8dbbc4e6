// The log pane on its own: what it says about itself (a run's file that cannot be opened, lines dropped
// from the box) is in the current language, English or Chinese.
#include "shell_test_registry.h"

#include "shell/current_language.h"
#include "shell/log_pane.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>
#include <fstream>

using namespace zelvane;
using namespace zelvane::shell;

namespace {

QStringList lines(const QPlainTextEdit& box) {
    return box.toPlainText().split(QLatin1Char('\n'));
}

} // namespace

class LogPaneTest : public QObject {
    Q_OBJECT
private slots:
    void aRunFileThatCannotBeOpenedIsSaidOnce_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("saying");
        QTest::newRow("English") << 0 << "The log cannot be saved: ";
        QTest::newRow("Chinese") << 1 << QString::fromUtf8("无法保存日志：");
    }
    void aRunFileThatCannotBeOpenedIsSaidOnce() {
        QFETCH(int, language);
        QFETCH(QString, saying);
        CurrentLanguage current;
        current.setLanguage(CurrentLanguage::ofBoxIndex(language));
        QTemporaryDir dir;
        // A file where the logs folder should be: neither the folder nor a file in it can be made.
        const std::filesystem::path folder = std::filesystem::path(dir.path().toStdString()) / "logs";
        std::ofstream(folder) << "in the way";
        QPlainTextEdit box;
        LogPane pane(&box);
        pane.runStarted(true, folder);
        pane.append("first line");
        const QStringList shown = lines(box);
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[0].startsWith(saying) && shown[0].contains(QStringLiteral("logs")), qPrintable(shown[0]));
        QCOMPARE(shown[1], QStringLiteral("first line"));
    }

    // Past kLogViewLines the box drops its oldest lines and says so once, in Chinese in a Chinese window.
    void theBoxSaysInChineseThatItDroppedOlderLines() {
        CurrentLanguage current;
        current.setLanguage(script::Language::SimplifiedChinese);
        QPlainTextEdit box;
        LogPane pane(&box);
        const int total = kLogViewLines + 10;
        for (int i = 0; i < total; ++i)
            pane.append(std::to_string(i));
        const QStringList shown = lines(box);
        QCOMPARE(shown.size(), kLogViewLines);
        QCOMPARE(shown.back(), QString::number(total - 1));
        QCOMPARE(shown.filter(QString::fromUtf8("较早的行")),
                 QStringList{QString::fromUtf8(
                     "较早的行已从此处移除（此处只保留最近 100000 行）；打开“将日志保存到文件”可保留完整日志")});
    }
};

ZELVANE_SHELL_TEST(LogPaneTest);
#include "log_pane_test.moc"
