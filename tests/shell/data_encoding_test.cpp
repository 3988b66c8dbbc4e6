// A data file that is not UTF-8 (Excel's "CSV (comma delimited)" on a Chinese Windows, in GBK): the window
// says so in its language and offers to read it in the system's code page, showing the first rows as they
// would be read; the run takes it so only once the user agrees.
#include "shell_test_registry.h"
#include "shell_test_support.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace zelvane::shell;
using namespace zelvane::shell::testing;

namespace {

const std::string kGbkTable = std::string(ZELVANE_SOURCE_DIR) + "/tests/data/fixtures/excel-gbk.csv";

} // namespace

class DataEncodingTest : public QObject {
    Q_OBJECT
private slots:
    void notUtf8IsOfferedInTheSystemsCodePage_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("refused");
        QTest::newRow("English") << 0 << QStringLiteral("is not UTF-8 text. Read it in the system's code page (GBK)?")
                                 << QStringLiteral("the table is not UTF-8 text");
        QTest::newRow("Chinese") << 1 << QString::fromUtf8("不是 UTF-8 文本。是否按系统代码页（GBK）读取？")
                                 << QString::fromUtf8("表格不是 UTF-8 文本");
    }
    void notUtf8IsOfferedInTheSystemsCodePage() {
        QFETCH(int, language);
        QFETCH(QString, asked);
        QFETCH(QString, refused);
        WindowFixture f;
        f.systemLanguageIndex = language;
        f.systemCharset = "cp936";
        QVERIFY(QFile::copy(QString::fromStdString(kGbkTable), QString::fromStdString(f.file("data.csv"))));
        auto w = f.makeWindow();
        fillRows(*w, {"${城市}"});
        w->DataFileEdit1->setText(QString::fromStdString(f.file("data.csv")));

        // Declined: the file is refused as before, nothing runs.
        w->StartButton1Click();
        QCOMPARE(f.codePageQuestions.size(), std::size_t{1});
        const QString question = f.codePageQuestions.front();
        QVERIFY2(question.contains(asked), qPrintable(question));
        QVERIFY(question.contains(QString::fromStdString(f.file("data.csv"))));
        QVERIFY2(question.contains(QString::fromUtf8("profile_id: 环境-1, 姓名: 张三, 城市: 北京, secret_密码: ***")),
                 qPrintable(question));
        QVERIFY(!question.contains(QStringLiteral("abc123"))); // a secret is never shown
        QVERIFY(f.runners.runs.empty());
        QVERIFY2(w->Memo1->toPlainText().contains(refused), qPrintable(w->Memo1->toPlainText()));
        QVERIFY(w->StartButton1->isEnabled());

        // Agreed: the run takes the values as shown, and the file is not asked about again.
        f.readInCodePage = true;
        w->StartButton1Click();
        QCOMPARE(f.codePageQuestions.size(), std::size_t{2});
        QCOMPARE(f.runners.runs.size(), std::size_t{1});
        const auto& settings = f.runners.runs.at(0)->settings;
        QVERIFY(settings.data);
        QCOMPARE(settings.FProfileIds, (std::vector<std::string>{"环境-1", "环境-2"}));
        QCOMPARE(settings.data->cell(1, "城市"), std::optional<std::string_view>("上海,浦东"));
        w->StopButton1Click();
        w->StartButton1Click();
        QCOMPARE(f.codePageQuestions.size(), std::size_t{2});
        QCOMPARE(f.runners.runs.size(), std::size_t{2});
        w->StopButton1Click();

        // A recording imported now reads the table as agreed: its ${城市} is a column, kept as a variable.
        const std::string side = f.file("p.side");
        writeFile(side, "{\"url\":\"http://h\",\"tests\":[{\"name\":\"t\",\"commands\":["
                        "{\"command\":\"type\",\"target\":\"id=q\",\"value\":\"${城市}\"}]}]}");
        f.importFile = QString::fromStdString(side);
        const qsizetype before = logLines(*w).size();
        w->ImportFileItem->trigger();
        const QStringList imported = logLines(*w).mid(before);
        // Only the import's summary: no "the data file was not read", no "typed as written".
        QCOMPARE(imported.size(), 1);
        QVERIFY2(!imported.front().contains(QStringLiteral("${")), qPrintable(imported.join('\n')));
    }

    // Where the system's code page is UTF-8 itself there is nothing to offer: the refusal alone.
    void aUtf8SystemHasNothingToOffer() {
        WindowFixture f;
        f.systemLanguageIndex = 0;
        QVERIFY(QFile::copy(QString::fromStdString(kGbkTable), QString::fromStdString(f.file("data.csv"))));
        auto w = f.makeWindow();
        fillRows(*w, {"x"});
        w->DataFileEdit1->setText(QString::fromStdString(f.file("data.csv")));
        w->StartButton1Click();
        QVERIFY(f.codePageQuestions.empty());
        QVERIFY(f.runners.runs.empty());
        QVERIFY(w->Memo1->toPlainText().contains(QStringLiteral("the table is not UTF-8 text")));
    }
};

ZELVANE_SHELL_TEST(DataEncodingTest);
#include "data_encoding_test.moc"
