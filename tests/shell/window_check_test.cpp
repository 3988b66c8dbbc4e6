// What the window shows: in either language every control fits the fixed-size window and every caption,
// heading and log line has its glyphs (run again by CTest with fonts at 144 dpi, the 150 % scaling of a
// Windows screen); and the check itself sees a squeezed control and a character no font has.
#include "shell_test_registry.h"
#include "shell_test_support.h"

#include "shell/app_font.h"
#include "shell/window_check.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace zelvane::shell;
using namespace zelvane::shell::testing;

class WindowCheckTest : public QObject {
    Q_OBJECT
private slots:
#ifndef _WIN32
    // Linux only: on Windows the offscreen platform has none of the system's fonts, so sizes there say
    // nothing of the window's; the Windows window is checked on its own platform under Wine instead
    // (scripts/wine-window-check, --check-drawing).
    void theWindowShowsEverythingInBothLanguages_data() {
        QTest::addColumn<int>("languageIndex");
        QTest::newRow("English") << 0;
        QTest::newRow("Simplified Chinese") << 1;
    }
    void theWindowShowsEverythingInBothLanguages() {
        QFETCH(int, languageIndex);
        WindowFixture f;
        f.systemLanguageIndex = 1 - languageIndex; // the box, not the start, sets the language
        auto w = f.makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->LangComboBox1->setCurrentIndex(languageIndex);
        w->Label5Click(); // the demo's rows and its hint lines in the log
        w->AddLogLine(w->strings().lookup(zelvane::runner::StringId::IDS_7));
        // The switch is posted; then the layouts take the new captions' sizes.
        QTRY_COMPARE(w->StartButton1->text(), languageIndex == 0 ? QStringLiteral("Start automated testing")
                                                                 : QString::fromUtf8("开始自动化测试"));
        QApplication::processEvents();
        for (QLayout* layout : w->findChildren<QLayout*>())
            layout->activate();
        QApplication::processEvents();
        const QStringList problems = drawingProblems(*w);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // The design's size, scaled from 120 dpi to the screen's (or its fonts') dots per inch.
        const double scale = w->screen()->logicalDotsPerInch() / 120.0;
        QCOMPARE(w->width(), qRound(975 * scale));
        QCOMPARE(w->height(), qRound(821 * scale));
    }
#endif

    // The window's font keeps the system's dialog font first, then asks for the Chinese families in order
    // (each once), and is left as it is where the system names none (Linux: fontconfig chooses).
    void theFontAsksForTheChineseFamiliesAfterItsOwn() {
        static constexpr std::string_view kWindows[] = {"Microsoft YaHei", "SimSun"};
        const QFont tahoma(QStringLiteral("Tahoma"));
        QCOMPARE(withFallbackFamilies(tahoma, kWindows).families(),
                 (QStringList{QStringLiteral("Tahoma"), QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun")}));
        QCOMPARE(withFallbackFamilies(QFont(QStringLiteral("simsun")), kWindows).families(),
                 (QStringList{QStringLiteral("simsun"), QStringLiteral("Microsoft YaHei")}));
        QCOMPARE(withFallbackFamilies(tahoma, {}), tahoma);
        QCOMPARE(withFallbackFamilies(tahoma, {}).families(), tahoma.families());
    }

    void aSqueezedControlAndAMissingGlyphAreSeen() {
        QWidget window;
        window.setObjectName(QStringLiteral("Small"));
        auto* layout = new QHBoxLayout(&window);
        auto* button = new QPushButton(QStringLiteral("A caption far too long for the room it is given"), &window);
        button->setObjectName(QStringLiteral("LongButton"));
        auto* label = new QLabel(QString(QChar(0xE0FF)) + QStringLiteral("x"), &window); // a private-use character
        label->setObjectName(QStringLiteral("OddLabel"));
        layout->addWidget(button);
        layout->addWidget(label);
        window.setFixedSize(120, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList problems = drawingProblems(window);
        QVERIFY2(problems.filter(QStringLiteral("LongButton is cut to")).size() == 1,
                 qPrintable(problems.join(QLatin1Char('\n'))));
        QVERIFY2(problems.filter(QStringLiteral("OddLabel draws boxes")).size() == 1,
                 qPrintable(problems.join(QLatin1Char('\n'))));

        // With the room it needs, nothing is said of the button.
        window.setFixedSize(window.minimumSizeHint().expandedTo(QSize(600, 60)));
        QApplication::processEvents();
        QVERIFY(drawingProblems(window).filter(QStringLiteral("LongButton")).isEmpty());
    }
};

ZELVANE_SHELL_TEST(WindowCheckTest);

#include "window_check_test.moc"
