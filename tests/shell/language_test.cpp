// Switching the user-interface language while the window runs: captions, the action dialog and its
// type names, Qt's standard buttons, rows that keep their names, log texts, and the fields a switch
// must leave alone, and a translation file without unfinished captions.
#include "shell_test_registry.h"
#include "shell_test_support.h"

#include "shell/action_dialog.h"
#include "shell/action_list_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QXmlStreamReader>
#include <QtTest>

using namespace zelvane;
using namespace zelvane::shell;
using namespace zelvane::shell::testing;

namespace {

// The dialog's type for a code; nothing (no type selected) for a negative one.
std::optional<script::ActionType> typeOf(int code) {
    // Any code from 0 up goes into the enum unchanged, so typeOf(7) selects the entry the dialog
    // lists at index 7, which reads "Click" in English and "点击" in Chinese in the tests below.
    return code < 0 ? std::nullopt : std::optional(script::ActionType{code});
}

QString header(const TZelvaneFrm& w, int column) {
    // The cast lets actionList() be called through the const reference. The caption comes from the
    // model's horizontal header with DisplayRole: column 0 holds "ID", 1 the action and 2 the
    // content.
    return const_cast<TZelvaneFrm&>(w).actionList().headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

} // namespace

class LanguageTest : public QObject {
    Q_OBJECT
private slots:
    // The fixture's default window starts in Chinese. So the English checks pass only once index 0
    // has been applied, and the Chinese ones only once index 1 has been applied again.
    void captionsFollowTheLanguageBox() {
        WindowFixture f;
        auto w = f.makeWindow();
        QCOMPARE(w->LangComboBox1->count(), 2);
        QCOMPARE(w->LangComboBox1->itemText(0), QStringLiteral("English"));
        QCOMPARE(w->LangComboBox1->itemText(1), QStringLiteral("Simplified Chinese"));
        QCOMPARE(w->windowTitle(), QString::fromUtf8("Brennix 浏览器自动化测试工具 Ver 1.1.1.6"));
        QCOMPARE(w->StartButton1->text(), QString::fromUtf8("开始自动化测试"));

        w->LangComboBox1->setCurrentIndex(0);
        // QTRY waits for the title to change, so the captions below are read only after the switch
        // has reached the whole window.
        QTRY_COMPARE(w->windowTitle(), QStringLiteral("Brennix Browser automation test tool Ver 1.1.1.6"));
        // Each caption is copied when the table is built, after the wait. The check uses contains,
        // so a caption may carry more text around the expected words.
        const std::vector<std::pair<QString, QString>> english{
            {w->GroupBox1->title(), "Brennix API information"},
            {w->Label1->text(), "Api token:"},
            {w->Button1->text(), "Test token"},
            {w->GroupBox5->title(), "Brennix automation settings"},
            {w->Label3->text(), "Port:"},
            {w->Button5->text(), "Testing"},
            {w->GroupBox2->title(), "Browser automation test options"},
            {w->ApiProfileButton1->text(), "Cycle all profile browsers"},
            {w->ProfilelistButton1->text(), "Specify the Profile ID (multiple IDS can be separated by ;)"},
            {w->StartButton1->text(), "Start automated testing"},
            {w->StopButton1->text(), "Stop automated testing"},
            {w->GroupBox3->title(), "Browser Test Action List"},
            {header(*w, 0), "ID"},
            {header(*w, 1), "Action"},
            {header(*w, 2), "Content"},
            {w->Button3->text(), "Import action"},
            {w->Button4->text(), "Export action"},
            {w->Button6->text(), "Clear list"},
            {w->Label5->text(), "Demo example"},
            {w->Button2->text(), "Add action"},
            {w->GroupBox4->title(), "Logging"},
            {w->Label4->text(), "Language:"},
            {w->N3->text(), "Edit action"},
            {w->N1->text(), "Delete Select"},
            {w->ImportFileItem->text(), QString::fromUtf8("Import from file…")},
        };
        for (const auto& [shown, expected] : english)
            QVERIFY2(shown.contains(expected), qPrintable(shown + " / " + expected));

        w->LangComboBox1->setCurrentIndex(1);
        QTRY_COMPARE(w->windowTitle(), QString::fromUtf8("Brennix 浏览器自动化测试工具 Ver 1.1.1.6"));
        // Label4 reads "Language:" here too, so the caption beside the box is the same in both
        // languages.
        const std::vector<std::pair<QString, QString>> chinese{
            {w->GroupBox1->title(), "Brennix API 信息"},
            {w->Label1->text(), "Api token："},
            {w->Button1->text(), "检测 token"},
            {w->GroupBox5->title(), "Brennix 自动化设置"},
            {w->Label3->text(), "端口："},
            {w->Button5->text(), "检测"},
            {w->GroupBox2->title(), "自动化测试设置"},
            {w->ApiProfileButton1->text(), "循环所有配置文件浏览器"},
            {w->ProfilelistButton1->text(), "指定配置ID（多个ID可以用;号分隔）"},
            {w->StartButton1->text(), "开始自动化测试"},
            {w->StopButton1->text(), "停止自动化测试"},
            {w->GroupBox3->title(), "浏览器测试动作列表"},
            {header(*w, 1), "动作"},
            {header(*w, 2), "内容"},
            {w->Button3->text(), "导入动作"},
            {w->Button4->text(), "导出动作"},
            {w->Button6->text(), "清空列表"},
            {w->Label5->text(), "Demo 示例"},
            {w->Button2->text(), "添加动作"},
            {w->GroupBox4->title(), "日志"},
            {w->Label4->text(), "Language:"},
            {w->N3->text(), "编辑动作"},
            {w->N1->text(), "删除选中"},
            {w->ImportFileItem->text(), "从文件导入…"},
        };
        for (const auto& [shown, expected] : chinese)
            QVERIFY2(shown.contains(expected), qPrintable(shown + " / " + expected));
    }

    // There is one row per language: the index to switch to, then the dialog's title, its item at
    // index 7, and its confirm and cancel buttons as they must read.
    void dialogOpensInTheCurrentLanguage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("click");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("English") << 0 << "Add new action"
                                 << "Click"
                                 << "Confirm"
                                 << "Cancel";
        QTest::newRow("Chinese") << 1 << QString::fromUtf8("添加新动作") << QString::fromUtf8("点击")
                                 << QString::fromUtf8("确认") << QString::fromUtf8("取消");
    }
    void dialogOpensInTheCurrentLanguage() {
        QFETCH(int, language);
        QFETCH(QString, title);
        QFETCH(QString, click);
        QFETCH(QString, confirm);
        QFETCH(QString, cancel);
        WindowFixture f;
        // For language 0 the window starts at index 1, and the reverse. The dialog must therefore
        // pick up the switch rather than the language the window opened in.
        f.systemLanguageIndex = 1 - language; // start in the other language and switch
        auto w = f.makeWindow();
        w->LangComboBox1->setCurrentIndex(language);
        QString shownTitle, shownClick, shownConfirm, shownCancel;
        int items = 0, selected = -2;
        // The hook receives the dialog as built and records what it shows. Returning false ends it
        // without adding a row, whereas the rows test returns true to add one.
        f.dialog = [&](TactionFrm& d) {
            shownTitle = d.windowTitle();
            shownClick = d.ActiontypeBox1->itemText(7);
            shownConfirm = d.Button1->text();
            shownCancel = d.Button2->text();
            items = d.ActiontypeBox1->count();
            selected = d.selectedType();
            return false;
        };
        w->Button2Click();
        QCOMPARE(shownTitle, title);
        QCOMPARE(shownClick, click);
        QCOMPARE(shownConfirm, confirm);
        QCOMPARE(shownCancel, cancel);
        QCOMPARE(items, 18 + 13); // the catalogue, then the flow steps
        // A value of -1 means no type is preselected. selected starts at -2, so the check also
        // fails if the hook never ran.
        QCOMPARE(selected, -1);
    }

    void qtStandardButtonsAreTranslated() {
        WindowFixture f;
        f.systemLanguageIndex = 1;
        auto w = f.makeWindow();
        // A box made now takes Qt's own Chinese caption, so the window's translation covers Qt's
        // standard texts as well as its own.
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("取消"));
        w->LangComboBox1->setCurrentIndex(0);
        // Waiting on the start button makes sure the English translation is in place before the
        // second box is built.
        QTRY_COMPARE(w->StartButton1->text(), QStringLiteral("Start automated testing"));
        QDialogButtonBox english(QDialogButtonBox::Cancel);
        QCOMPARE(english.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
    }

    void rowsKeepTheirNamesAcrossASwitch() {
        WindowFixture f;
        f.systemLanguageIndex = 1;
        auto w = f.makeWindow();
        // Each Button2Click adds one row of type 7 through this hook: first while the window is
        // Chinese, then after the switch to English.
        f.dialog = [](TactionFrm& d) {
            d.selectType(typeOf(7));
            return true;
        };
        w->Button2Click();
        w->LangComboBox1->setCurrentIndex(0);
        w->Button2Click();
        // The imported type 3 row is named while the window is English, which gives "Forced
        // waiting".
        w->ImportJsonConfig(R"([{"content":"","type":3}])");
        w->LangComboBox1->setCurrentIndex(1);
        // Rows keep the name they got when added. Switching back to Chinese leaves "Click" and
        // "Forced waiting" in English, while the JSON still holds only the type codes 7, 7 and 3.
        QCOMPARE(rowTexts(*w), (std::vector<std::string>{"1|点击|", "2|Click|", "3|Forced waiting|"}));
        QCOMPARE(w->ReadListViewToJson(),
                 std::string(R"([{"content":"","type":7},{"content":"","type":7},{"content":"","type":3}])"));
    }

    void logTextsFollowTheLanguage() {
        WindowFixture f;
        f.systemLanguageIndex = 1;
        // testPort always answers Open, so each click logs the same success line, once per
        // language.
        f.testPort = [](const std::string&, const std::string&) { return profileservice::PortTestResult::Open; };
        auto w = f.makeWindow();
        w->Button5Click();
        // Button5 is disabled while a check runs. Waiting for it to come back means the first line
        // is logged before the switch.
        QTRY_VERIFY(w->Button5->isEnabled());
        w->LangComboBox1->setCurrentIndex(0);
        // No wait is needed: the window's strings take the new language as soon as the index is
        // set.
        QCOMPARE(w->strings().language(), script::Language::English);
        w->Button5Click();
        QTRY_VERIFY(w->Button5->isEnabled());
        // A line already written stays in the language it was written in; only the second line is
        // English.
        QCOMPARE(logLines(*w), (QStringList{QString::fromUtf8("Brennix 自动化端口开放正常。"),
                                            QStringLiteral("brennix automation port is open .")}));
    }

    void aSwitchLeavesTheFieldsAlone() {
        WindowFixture f;
        // The config file is written before the window exists, so the fields are filled from it at
        // start. The two switches that follow must neither reset the fields nor rewrite the stored
        // address.
        writeFile(f.file("config.ini"), "[brennix]\nip=10.9.8.7\nport=1234\n[api]\ntoken=t\nprofilelist=a;b\n");
        auto w = f.makeWindow();
        w->LangComboBox1->setCurrentIndex(0);
        QTRY_COMPARE(w->StartButton1->text(), QStringLiteral("Start automated testing"));
        w->LangComboBox1->setCurrentIndex(1);
        QTRY_COMPARE(w->StartButton1->text(), QString::fromUtf8("开始自动化测试"));
        QCOMPARE(w->BXIPEdit1->text(), QStringLiteral("10.9.8.7"));
        QCOMPARE(w->BXPortEdit1->text(), QStringLiteral("1234"));
        QCOMPARE(w->ApitokenEdit1->text(), QStringLiteral("t"));
        QCOMPARE(w->ProfileidListEdit1->text(), QStringLiteral("a;b"));
        QCOMPARE(readFile(f.file("config.ini")).find("ip=10.9.8.7") != std::string::npos, true);
    }

    // The .ts file is the only home of the Chinese captions: after lupdate a new caption shows up there
    // unfinished until it is translated, and it must not be committed that way.
    void everyCaptionIsTranslated() {
        // The file's path comes from the ZELVANE_TS_FILE build macro, and a failed open names that
        // path.
        const QString ts = QStringLiteral(ZELVANE_TS_FILE);
        QFile file(ts);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(ts));
        QXmlStreamReader xml(&file);
        int messages = 0;
        QString source;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            // In each message the source element comes before its translation, so source holds the
            // caption that the next failure names.
            if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                ++messages;
                // Linguist marks a caption that lupdate added but nobody translated with
                // type="unfinished". Any type attribute at all fails here, and so does an empty
                // translation text.
                const QString type = xml.attributes().value(QLatin1String("type")).toString();
                QVERIFY2(type.isEmpty(), qPrintable(source + QStringLiteral(": ") + type));
                QVERIFY2(!xml.readElementText().isEmpty(), qPrintable(source));
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // Counting translations guards against a file that parses but holds none, where the loop
        // would check nothing.
        QVERIFY(messages > 0);
    }

    void tokenIsMaskedUntilShown() {
        WindowFixture f;
        auto w = f.makeWindow();
        // The token field is masked by default, and the checkbox toggles the echo mode both ways
        // with no language switch involved.
        QCOMPARE(w->ApitokenEdit1->echoMode(), QLineEdit::Password);
        w->ShowTokenCheckBox1->setChecked(true);
        QCOMPARE(w->ApitokenEdit1->echoMode(), QLineEdit::Normal);
        w->ShowTokenCheckBox1->setChecked(false);
        QCOMPARE(w->ApitokenEdit1->echoMode(), QLineEdit::Password);
    }
};

ZELVANE_SHELL_TEST(LanguageTest);
#include "language_test.moc"
