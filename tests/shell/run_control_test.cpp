// Start and Stop from the window: the button states, what the runner is given, the end of a run in the
// buttons and the log, progress in the status bar, closing during a run, and the two checks off the
// main thread. The run bookkeeping itself is RunControllerTest's.
#include "shell_test_registry.h"
#include "shell_test_support.h"

#include "data/data_table.h"
#include "shell/action_list_view.h"
#include "shell/settings_file.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QSpinBox>
#include <QtTest>

#include <filesystem>
#include <future>
#include <thread>

using namespace zelvane;
using namespace zelvane::shell;
using namespace zelvane::shell::testing;

namespace {

struct Buttons {
    bool start, stop;
};

Buttons buttons(const TZelvaneFrm& w) {
    return {w.StartButton1->isEnabled(), w.StopButton1->isEnabled()};
}

// A macro rather than a function because QCOMPARE returns from the function it expands in: here
// that leaves the test slot on a mismatch. The do/while(0) lets the macro stand as one statement,
// even after an if without braces.
#define COMPARE_BUTTONS(w, s, t)                                                                                       \
    do {                                                                                                               \
        QCOMPARE(buttons(*(w)).start, (s));                                                                            \
        QCOMPARE(buttons(*(w)).stop, (t));                                                                             \
    } while (0)

} // namespace

// Each private slot is one QtTest case, and a slot ending in _data supplies the rows for the slot
// of the same name. Every case builds its own WindowFixture, so no window, file or fake runner
// carries over from one case to the next.
class RunControlTest : public QObject {
    Q_OBJECT
private slots:
    void openedStateAndEmptyScript() {
        WindowFixture f;
        auto w = f.makeWindow();
        // Start is enabled on a fresh window, and so is Stop.
        COMPARE_BUTTONS(w, true, true); // opened: both enabled
        w->StartButton1Click();         // empty list: "[]", no run
        COMPARE_BUTTONS(w, true, true);
        // No entry in the fake runners list means the runner factory was never called.
        QVERIFY(f.runners.runs.empty());
        QVERIFY(w->Memo1->toPlainText().isEmpty());
    }

    // The log has a vertical scroll bar only: a long line wraps at the memo's width.
    void logWrapsLongLines() {
        WindowFixture f;
        auto w = f.makeWindow();
        // The window is shown and exposed first: a line can only wrap once the memo is laid out at
        // a real width.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // 600 'x' with no blank leaves no word break, so the layout must break inside the word to
        // fit the width.
        const std::string line = "[{\"content\":\"" + std::string(600, 'x') + "\",\"type\":0}]"; // no blank in it
        w->AddLogLine(line);
        // QTRY_VERIFY keeps processing events until the layout reports more than one visual line,
        // since layout can be deferred.
        QTRY_VERIFY(w->Memo1->document()->firstBlock().layout()->lineCount() > 1);
        // A maximum of 0 means the horizontal scroll bar has no range at all, not merely that it
        // is hidden.
        QCOMPARE(w->Memo1->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(w->Memo1->toPlainText(), QString::fromStdString(line)); // wrapped on screen only
    }

    void aRunnerThatCannotBeCreatedStillEnablesStop() {
        WindowFixture f;
        auto w = f.makeWindow();
        fillRows(*w, {"x"});
        // Pressing Stop with no run sets the buttons to Start on and Stop off, which gives the
        // rest of the case a known starting point.
        w->StopButton1Click();
        COMPARE_BUTTONS(w, true, false);
        // Replace the factory by one that fails.
        ShellServices services;
        // This factory throws on every call, standing for a runner whose thread cannot be made.
        services.runnerFactory = [](const runner::RunSettings&, runner::RunObserver&,
                                    const runner::StringTable&) -> std::unique_ptr<RunHandle> {
            throw std::runtime_error("no thread");
        };
        // This second window gets its own services, and endProcess is a lambda that does nothing,
        // so any call of it leaves the test process running.
        services.endProcess = [] {};
        // The window lives on the stack and shares the fixture's paths, so it reads and writes the
        // same directory as f.
        TZelvaneFrm failing(f.paths(), std::move(services));
        // Loads a one-step script from JSON, so Start has a non-empty list and calls the factory.
        failing.ImportJsonConfig(R"([{"content":"","type":14}])");
        failing.StopButton1Click();
        failing.StartButton1Click();
        // Even though creating the runner threw, the buttons show a run in progress: Start off and
        // Stop on. The user can still press Stop, while the controller counts no active run.
        COMPARE_BUTTONS(&failing, false, true);
        QCOMPARE(failing.runController().activeRunCount(), 0);
        failing.StopButton1Click();
        // Stop brings the buttons back to the idle pair even though no runner exists.
        COMPARE_BUTTONS(&failing, true, false);
    }

    void stopBeforeAnyRun() {
        WindowFixture f;
        auto w = f.makeWindow();
        // Stop with nothing running creates no runner and writes nothing to the log.
        w->StopButton1Click();
        COMPARE_BUTTONS(w, true, false);
        QVERIFY(f.runners.runs.empty());
        QVERIFY(w->Memo1->toPlainText().isEmpty());
    }

    void settingsGivenToTheRunner_data() {
        QTest::addColumn<bool>("allProfiles");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("expectedIp");
        QTest::addColumn<int>("expectedPort");
        // Rows give the address and port as typed and what the runner must receive.
        QTest::newRow("ID list, plain") << false << "127.0.0.1"
                                        << "35000"
                                        << "127.0.0.1" << 35000;
        QTest::newRow("blanks around the address") << false << "  10.0.0.5 \t"
                                                   << "35001"
                                                   << "10.0.0.5" << 35001;
        // A port that is not a number falls back to 35000.
        QTest::newRow("port not a number") << true << "127.0.0.1"
                                           << "35x"
                                           << "127.0.0.1" << 35000;
        // 70000 does not fit in 16 bits, so the port keeps 70000 - 65536 = 4464.
        QTest::newRow("port 70000 keeps its low 16 bits") << true << "127.0.0.1"
                                                          << "70000"
                                                          << "127.0.0.1" << 4464;
        // An empty port also falls back to 35000, and a one-letter host is passed through
        // unchanged.
        QTest::newRow("empty port") << false << "h"
                                    << ""
                                    << "h" << 35000;
    }
    void settingsGivenToTheRunner() {
        QFETCH(bool, allProfiles);
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(QString, expectedIp);
        QFETCH(int, expectedPort);
        WindowFixture f;
        // The base URL in config.ini is expected back as settings.apiBaseUrl.
        writeFile(f.file("config.ini"), "[api]\nbaseurl=http://127.0.0.1:1234\n");
        auto w = f.makeWindow();
        fillRows(*w, {"x"});
        (allProfiles ? w->ApiProfileButton1 : w->ProfilelistButton1)->setChecked(true);
        // The blanks around the token are kept on purpose, to show the token reaches the runner
        // untrimmed in API-profile mode.
        w->ApitokenEdit1->setText(QStringLiteral(" tok "));
        // Splitting " a; ;b " at ';' gives three entries. The trimmed IDs keep an empty middle
        // entry, and the typed list keeps each entry's blanks.
        w->ProfileidListEdit1->setText(QStringLiteral(" a; ;b "));
        w->BXIPEdit1->setText(ip);
        w->BXPortEdit1->setText(port);
        w->StartButton1Click();
        QCOMPARE(f.runners.runs.size(), 1u);
        const auto& run = *f.runners.runs[0];
        QVERIFY(run.started);
        // Blanks and tabs around the address are trimmed before it reaches the runner.
        QCOMPARE(run.settings.FBrennixIP, expectedIp.toStdString());
        // The port field is narrower than int, so it is widened before the comparison; row four
        // shows the 16-bit wrap.
        QCOMPARE(static_cast<int>(run.settings.FBrennixPort), expectedPort);
        // The single row from fillRows arrives as JSON, with "x" as its content and type 7.
        QCOMPARE(run.settings.FactionList, std::string(R"([{"content":"x","type":7}])"));
        QCOMPARE(run.settings.FUseAPiProifle, allProfiles);
        // The token is passed only in API-profile mode; in ID-list mode it is empty.
        QCOMPARE(run.settings.FAPiToken, allProfiles ? std::string(" tok ") : std::string());
        // The typed list, split once: the IDs to run, and the entries as typed, which the log echoes.
        using List = std::vector<std::string>;
        // In API-profile mode both lists stay empty, whatever the ID field holds.
        const List ids = allProfiles ? List{} : List{"a", "", "b"};
        const List typed = allProfiles ? List{} : List{" a", " ", "b "};
        QCOMPARE(run.settings.FProfileIds, ids);
        QCOMPARE(run.settings.typedProfileList, typed);
        QCOMPARE(run.settings.apiBaseUrl, std::string("http://127.0.0.1:1234"));
        // The program directory given to the runner is the fixture's temporary directory.
        QCOMPARE(run.settings.paths.programDir.string(), f.dir.path().toStdString());
        COMPARE_BUTTONS(w, false, true);
    }

    void profilesAtOnceBox_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("shown");
        // The spin box shows the [run] parallel value clamped to 1..32, and 1 when the key is
        // missing.
        QTest::newRow("no key") << "[api]\nprofile=0\n" << 1;
        QTest::newRow("kept value") << "[api]\nprofile=0\n[run]\nparallel=4\n" << 4;
        QTest::newRow("too many") << "[api]\nprofile=0\n[run]\nparallel=40\n" << 32;
        QTest::newRow("too few") << "[api]\nprofile=0\n[run]\nparallel=0\n" << 1;
    }
    void profilesAtOnceBox() {
        QFETCH(QString, file);
        QFETCH(int, shown);
        WindowFixture f;
        writeFile(f.file("config.ini"), file.toStdString());
        auto w = f.makeWindow();
        QCOMPARE(w->ParallelSpinBox1->value(), shown);
        QCOMPARE(w->ParallelSpinBox1->minimum(), 1);
        QCOMPARE(w->ParallelSpinBox1->maximum(), 32);
        // The window opens in Simplified Chinese here (the fixture's system language).
        QCOMPARE(w->ParallelLabel1->text(), QString::fromUtf8("同时运行数"));
        // Showing the file writes nothing.
        QCOMPARE(readFile(f.file("config.ini")), file.toStdString());
        // A change in the box is written to config.ini at once: the [run] parallel key is set and
        // the existing [api] key keeps its value.
        w->ParallelSpinBox1->setValue(3);
        SettingsFile settings(f.file("config.ini"));
        // reload() reads the file again from disk, so the assertions below see what was written,
        // not a cached copy.
        QVERIFY(settings.reload());
        QCOMPARE(settings.readInt("run", "parallel", -1), 3);
        QCOMPARE(settings.readInt("api", "profile", -1), 0);
    }

    void dataFileAndRetriesGoIntoTheRunAndIntoConfigOnlyOnceSet() {
        WindowFixture f;
        const std::string before = "[api]\nprofile=0\n";
        writeFile(f.file("config.ini"), before);
        // A table with a profile_id column and a term column, with profiles d1 and d2.
        writeFile(f.file("data.csv"), "profile_id,term\nd1,cats\nd2,dogs\n");
        auto w = f.makeWindow();
        // A fresh window has no data file and zero retries.
        QCOMPARE(w->DataFileEdit1->text(), QString());
        QCOMPARE(w->RetriesSpinBox1->value(), 0);
        QCOMPARE(w->DataFileLabel1->text(), QString::fromUtf8("数据文件"));
        QCOMPARE(w->RetriesLabel1->text(), QString::fromUtf8("重试次数"));
        fillRows(*w, {"${term}"});
        // Without a data file nothing of it reaches the run or the file.
        w->StartButton1Click();
        QCOMPARE(f.runners.runs.size(), std::size_t{1});
        // Without a data file, settings.data stays empty.
        QVERIFY(!f.runners.runs.at(0)->settings.data);
        QCOMPARE(f.runners.runs.at(0)->settings.retries, 0);
        // config.ini stays byte for byte as it was, so a run alone writes no [run] keys.
        QCOMPARE(readFile(f.file("config.ini")), before);
        // Stop ends the fake run, so the next Start is not refused for a run still in progress.
        w->StopButton1Click();

        // Chosen and set: the table's rows are the profiles when no ID is typed.
        w->DataFileEdit1->setText(QString::fromStdString(f.file("data.csv")));
        w->RetriesSpinBox1->setValue(2);
        w->StartButton1Click();
        QCOMPARE(f.runners.runs.size(), std::size_t{2});
        const auto& settings = f.runners.runs.at(1)->settings;
        QVERIFY(settings.data);
        // No ID was typed, so the profiles come from the table's profile_id column, in file order.
        QCOMPARE(settings.FProfileIds, (std::vector<std::string>{"d1", "d2"}));
        QCOMPARE(settings.retries, 2);
        SettingsFile file(f.file("config.ini"));
        QVERIFY(file.reload());
        // Once the run starts with a data file and retries set, both are written to [run].
        QCOMPARE(file.readText("run", "datafile", ""), f.file("data.csv"));
        QCOMPARE(file.readInt("run", "retries", -1), 2);
        w->StopButton1Click();

        // A variable the table has no column for: a log line naming it (in the window's language), and no run.
        fillRows(*w, {"${nope}"});
        w->StartButton1Click();
        // The count stays at 2, so the bad variable stopped the run before the factory was called.
        QCOMPARE(f.runners.runs.size(), std::size_t{2});
        QVERIFY2(w->Memo1->toPlainText().contains(QString::fromUtf8("使用了 ${nope}，但数据表中没有这一列")),
                 qPrintable(w->Memo1->toPlainText()));
        // Start stays enabled, because no run began.
        QVERIFY(w->StartButton1->isEnabled());
    }

    // What keeps a run with a data file from starting is said in the window's language: the table's own
    // faults, the file's, and the variables' check, values from outside (file names, columns) as they are.
    void dataChecksAreSaidInTheWindowsLanguage_data() {
        QTest::addColumn<int>("language");     // the language box's index
        QTest::addColumn<QByteArray>("table"); // "+" for a file one byte past the size bound
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("said"); // %1 stands for the data file
        QTest::newRow("no column, English") << 0 << QByteArray("profile_id,term\nd1,cats\n") << "${nope}"
                                            << "step 1 uses ${nope}, which is no column of the data table (row 1 (line "
                                               "2, profile d1) has no such value)";
        QTest::newRow("no column, Chinese")
            << 1 << QByteArray("profile_id,term\nd1,cats\n") << "${nope}"
            << QString::fromUtf8(
                   "第 1 步使用了 ${nope}，但数据表中没有这一列（第 1 行数据（文件第 2 行，配置文件 d1）没有这个值）");
        QTest::newRow("row lacks the value, Chinese")
            << 1 << QByteArray("profile_id,term\nd1,cats\nd2\n") << "${term}"
            << QString::fromUtf8("第 1 步使用了 ${term}，但第 2 行数据（文件第 3 行，配置文件 d2）没有这个值");
        // "${}" names no variable; the message also tells how to write a literal "${".
        QTest::newRow("malformed variable, Chinese")
            << 1 << QByteArray("profile_id\nd1\n") << "${}"
            << QString::fromUtf8("第 1 步：${} 没有指明变量（字面的 ${ 请写作 $${）");
        // The header has "id" but no "profile_id", which is a fault of the table itself, reported
        // with the file's path.
        QTest::newRow("no profile_id column, Chinese") << 1 << QByteArray("id,term\nd1,cats\n") << "x"
                                                       << QString::fromUtf8("数据文件 %1：表格中没有“profile_id”列");
        QTest::newRow("not UTF-8, English") << 0 << QByteArray("profile_id\n\xC3\xA8\xB1\n") << "x"
                                            << "data file %1: the table is not UTF-8 text (a spreadsheet's \"CSV "
                                               "UTF-8\" is; a GBK or other legacy file is not read, so that no value "
                                               "is typed wrongly): save it as UTF-8";
        QTest::newRow("profile twice, Chinese")
            << 1 << QByteArray("profile_id\nd1\nd1\n") << "x"
            << QString::fromUtf8("数据文件 %1：第 2 行数据（文件第 3 行，配置文件 d1）：配置文件 d1 已经有一行了");
        // The "+" row is not written as it stands; the case builds a file one byte over the bound
        // instead.
        QTest::newRow("too large, Chinese")
            << 1 << QByteArray("+") << "x" << QString::fromUtf8("无法读取数据文件 %1：文件大于 128 MiB");
    }
    void dataChecksAreSaidInTheWindowsLanguage() {
        QFETCH(int, language);
        QFETCH(QByteArray, table);
        QFETCH(QString, content);
        QFETCH(QString, said);
        WindowFixture f;
        // The language is set before the window is made, so the window opens in that language.
        f.systemLanguageIndex = language;
        const std::string path = f.file("data.csv");
        if (table == "+") {
            writeFile(path, "profile_id\n");
            // resize_file pads the valid header with zero bytes up to one byte past
            // kMaxDataFileBytes, so only the size check can refuse the file.
            std::filesystem::resize_file(path, data::kMaxDataFileBytes + 1);
        } else {
            writeFile(path, table.toStdString());
        }
        auto w = f.makeWindow();
        fillRows(*w, {content.toStdString()});
        w->DataFileEdit1->setText(QString::fromStdString(path));
        w->StartButton1Click();
        QVERIFY(f.runners.runs.empty());
        // Exactly one log line. %1 is replaced with the path only in messages that name the file.
        QCOMPARE(logLines(*w),
                 QStringList{said.contains(QStringLiteral("%1")) ? said.arg(QString::fromStdString(path)) : said});
        QVERIFY(w->StartButton1->isEnabled());
    }

    // A script whose blocks do not match is refused before a run in the window's language, and its row is
    // selected.
    void flowStepsThatCannotRunSelectTheirRow_data() {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("said");
        QTest::newRow("English") << 0 << QStringLiteral("step 3: End without an If, If found, Repeat or On failure to close");
        QTest::newRow("Chinese") << 1
                                 << QString::fromUtf8(
                                        "第 3 步：“结束块”前没有要结束的“如果”、“如果找到”、“重复”或“失败时”");
    }
    void flowStepsThatCannotRunSelectTheirRow() {
        QFETCH(int, language);
        QFETCH(QString, said);
        WindowFixture f;
        f.systemLanguageIndex = language;
        auto w = f.makeWindow();
        // The list is built by hand, because fillRows cannot make an End row without its opening
        // block. Each row holds its number, the action's name in the window's language, and its
        // content.
        w->actionList().clear();
        w->actionList().appendRow({"1", "Forced waiting", "1"});
        w->actionList().appendRow({"2", "Click", "x"});
        w->actionList().appendRow({"3", language == 0 ? "End" : "结束块", ""});
        // Row 0 is selected first, so the case shows the selection moving to the failing step
        // rather than just staying where it was.
        selectRows(*w, {0});
        w->StartButton1Click();
        QVERIFY(f.runners.runs.empty());
        QCOMPARE(logLines(*w), QStringList{said});
        const auto selected = w->ListView1->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        // Step 3 is row index 2, counting from zero.
        QCOMPARE(selected.front().row(), 2);
        QVERIFY(w->StartButton1->isEnabled());
    }

    // An ID typed with a blank, a tab or a CR after it (a list pasted from a Windows file) is checked against its
    // own row, not the defaults row: a variable that row lacks keeps the run from starting, and a run that
    // starts binds that row.
    void aTypedIdWithBlanksAroundItTakesItsOwnRow_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field"); // what the field holds: a pasted line break becomes ";"
        // A pasted CR becomes ';' in the field, so "P2\r" is held as "P2;".
        QTest::newRow("CR") << QStringLiteral("P2\r") << QStringLiteral("P2;");
        QTest::newRow("blank") << QStringLiteral("P2 ") << QStringLiteral("P2 ");
        QTest::newRow("tab") << QStringLiteral("P2\t") << QStringLiteral("P2\t");
    }
    void aTypedIdWithBlanksAroundItTakesItsOwnRow() {
        QFETCH(QString, typed);
        QFETCH(QString, field);
        WindowFixture f;
        f.systemLanguageIndex = 0;
        const std::string path = f.file("data.csv");
        // The row with an empty profile_id, with term d and note dn, is the defaults row. P2's row
        // has term dogs but no note value.
        writeFile(path, "profile_id,term,note\n,d,dn\nP2,dogs\n");
        auto w = f.makeWindow();
        // In ID-list mode the typed IDs choose the table rows.
        w->ProfilelistButton1->setChecked(true);
        w->ProfileidListEdit1->setText(typed);
        QCOMPARE(w->ProfileidListEdit1->text(), field);
        w->DataFileEdit1->setText(QString::fromStdString(path));

        fillRows(*w, {"${note}"});
        w->StartButton1Click();
        QVERIFY(f.runners.runs.empty());
        QCOMPARE(logLines(*w),
                 QStringList{QStringLiteral("step 1 uses ${note}, which row 2 (line 3, profile P2) does not have")});
        QVERIFY(w->StartButton1->isEnabled());

        // P2's row has term, so this run starts.
        fillRows(*w, {"${term}"});
        w->StartButton1Click();
        QCOMPARE(f.runners.runs.size(), std::size_t{1});
        const auto& settings = f.runners.runs.at(0)->settings;
        QVERIFY(!settings.FProfileIds.empty());
        // The ID reaches the runner trimmed, as "P2".
        QCOMPARE(settings.FProfileIds.front(), std::string("P2"));
        QVERIFY(settings.data);
        // rowFor counts from zero, so 1 is P2's row and not defaults row 0.
        QCOMPARE(settings.data->rowFor("P2"), std::optional<std::size_t>(1));
    }

    void parallelRunShowsTheProfilesInFlight() {
        WindowFixture f;
        auto w = f.makeWindow();
        fillRows(*w, {"x"});
        w->ParallelSpinBox1->setValue(2);
        w->StartButton1Click();
        auto run = f.runners.runs.at(0);
        QCOMPARE(run->settings.parallel, 2);
        // inFlight is called from a separate thread, as a runner would call it. Entry a, at step 1
        // of 2, is shown with its step; entry b has zero steps and is shown with no step part.
        std::thread t([run] { run->observer->inFlight({{"a", 1, 2}, {"b", 0, 0}}); });
        // QTRY_COMPARE processes events until the cross-thread update reaches the label.
        QTRY_COMPARE(w->ProgressLabel1->text(), QString::fromUtf8("运行中：a（步骤 1/2）, b"));
        t.join();
        // The end of a run in order: a last in-flight list, two log lines, an empty in-flight
        // list, then finish().
        std::thread end([run] {
            run->observer->inFlight({{"b", 2, 2}});
            for (const char* line : {"b", "profileid=b"})
                run->observer->log(line);
            run->observer->inFlight({});
            run->finish();
        });
        // Start coming back on shows that the window has handled the end of the run.
        QTRY_COMPARE(buttons(*w).start, true);
        end.join();
        QCOMPARE(logLines(*w), (QStringList{QStringLiteral("b"), QStringLiteral("profileid=b")}));
        // The empty in-flight list leaves the label blank after the run.
        QCOMPARE(w->ProgressLabel1->text(), QString());
    }

    void endOfRunResetsButtonsAndReleasesTheRunner() {
        WindowFixture f;
        auto w = f.makeWindow();
        fillRows(*w, {"x"});
        w->StartButton1Click();
        auto run = f.runners.runs.at(0);
        // The log line and finish() come from another thread, so the window must carry both over
        // to the main thread.
        std::thread t([run] {
            run->observer->log("line one");
            run->finish();
        });
        // After the end, the buttons are back to the idle pair: Start on, Stop off.
        QTRY_COMPARE(buttons(*w).start, true);
        QCOMPARE(buttons(*w).stop, false);
        QCOMPARE(logLines(*w), QStringList{QStringLiteral("line one")});
        t.join();
        // released is polled, because the handle may be let go of only after the buttons have
        // changed.
        QTRY_VERIFY(run->released);
        // Once the runner is released, the controller counts no active run.
        QCOMPARE(w->runController().activeRunCount(), 0);
    }

    // "Save the log to a file": off and unwritten by default, and then no file is made; once ticked it is
    // kept in config.ini and each run's log, as the box shows it, goes to a file of its own under logs/.
    void saveTheLogWritesEachRunToAFileOfItsOwn() {
        WindowFixture f;
        const std::string before = "[api]\nprofile=0\n";
        writeFile(f.file("config.ini"), before);
        auto w = f.makeWindow();
        QVERIFY(!w->SaveLogCheckBox1->isChecked());
        QCOMPARE(w->SaveLogCheckBox1->text(), QString::fromUtf8("将日志保存到文件"));
        fillRows(*w, {"x"});
        const QDir logs(QString::fromStdString(f.file("logs")));
        // Plays one whole run: Start, the lines logged from a worker thread, a wait for Start to
        // come back on, then the join.
        auto playRun = [&](const std::vector<std::string>& lines) {
            w->StartButton1Click();
            // back() is the run this Start just created.
            auto run = f.runners.runs.back();
            std::thread t([run, lines] {
                for (const auto& line : lines)
                    run->observer->log(line);
                run->finish();
            });
            QTRY_COMPARE(buttons(*w).start, true);
            t.join();
        };
        playRun({"off"});
        // With the box off, no logs directory is made and config.ini is untouched.
        QVERIFY(!logs.exists());
        QCOMPARE(readFile(f.file("config.ini")), before);

        // A real mouse click takes the user's path, which writes savelog=1 in a new [run] section
        // after a blank line.
        QTest::mouseClick(w->SaveLogCheckBox1, Qt::LeftButton);
        QCOMPARE(readFile(f.file("config.ini")), before + "\n[run]\nsavelog=1\n");
        // CRLF and LF both split a line, so "两\r\nlines" gives two lines, and "p1\np2\n" gives p1,
        // p2 and an empty line. That is why the file ends "p2\n\n".
        playRun({"line one", "两\r\nlines", "p1\np2\n"});
        playRun({"second run"});
        const QStringList files = logs.entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 2);
        // Eight digits, a dash, six digits, then an optional dash and number, with the .log
        // extension.
        const QRegularExpression name(QStringLiteral("^run-\\d{8}-\\d{6}(-\\d+)?\\.log$"));
        for (const QString& file : files)
            QVERIFY2(name.match(file).hasMatch(), qPrintable(file));
        // Named by the time the run started; a run in the same second gets "-2".
        QStringList contents;
        for (const QString& file : files)
            contents << QString::fromStdString(readFile(logs.filePath(file).toStdString()));
        // The contents are sorted, so the comparison does not depend on which file name sorts
        // first.
        contents.sort();
        QCOMPARE(contents, (QStringList{QString::fromUtf8("line one\n两\nlines\np1\np2\n\n"),
                                        QStringLiteral("second run\n")}));
        // The box keeps every run's lines in a row, including "off" from the run before saving was
        // turned on.
        QCOMPARE(logLines(*w), (QStringList{"off", "line one", QString::fromUtf8("两"), "lines", "p1", "p2", "",
                                           "second run"}));
    }

    // The box keeps the last kLogViewLines lines and says once, past them, that older lines left the view
    // and where the whole log is; a saved log keeps every line.
    void logViewKeepsTheLatestLinesAndSaysSoOnce_data() {
        QTest::addColumn<bool>("saveLog");
        QTest::newRow("log not saved") << false;
        QTest::newRow("log saved") << true;
    }
    void logViewKeepsTheLatestLinesAndSaysSoOnce() {
        QFETCH(bool, saveLog);
        WindowFixture f;
        // English, so the notice can be found by its English text.
        f.systemLanguageIndex = 0;
        auto w = f.makeWindow();
        w->SaveLogCheckBox1->setChecked(saveLog);
        fillRows(*w, {"x"});
        w->StartButton1Click();
        // 50 lines past the limit force the view to drop older lines.
        const int total = kLogViewLines + 50;
        for (int i = 0; i < total; ++i)
            w->AddLogLine(std::to_string(i));
        const QStringList shown = logLines(*w);
        // The box holds exactly kLogViewLines lines, the notice among them.
        QCOMPARE(shown.size(), kLogViewLines);
        QCOMPARE(shown.back(), QString::number(total - 1));
        const QStringList notices = shown.filter(QStringLiteral("Older lines were dropped"));
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices[0].contains(QString::number(kLogViewLines)));
        // Around the notice, the latest lines in order.
        QStringList lines = shown;
        lines.removeAll(notices[0]);
        // Without the notice, the lines are the last lines.size() numbers in order, ending with
        // total - 1.
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(lines[i], QString::number(total - static_cast<int>(lines.size()) + i));
        const QDir logs(QString::fromStdString(f.file("logs")));
        if (!saveLog) {
            // When the log is not saved, the notice points to the save option, and no logs
            // directory is made.
            QVERIFY(notices[0].contains(QStringLiteral("turn on \"Save the log to a file\"")));
            QVERIFY(!logs.exists());
            return;
        }
        const QStringList files = logs.entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        // When the log is saved, the notice ends with the saved file's path, in the platform's
        // separators.
        QVERIFY2(notices[0].endsWith(QDir::toNativeSeparators(logs.filePath(files[0]))), qPrintable(notices[0]));
        const std::string saved = readFile(logs.filePath(files[0]).toStdString());
        std::string expected;
        for (int i = 0; i < total; ++i)
            expected += std::to_string(i) + "\n";
        // The file has all total lines, each ending "\n", including those dropped from the view.
        QVERIFY(saved == expected);
    }

    void closingDuringARunSavesAndEndsTheProcess() {
        WindowFixture f;
        auto w = f.makeWindow();
        fillRows(*w, {"x"});
        // Shown, so close() goes through the window's close event.
        w->show();
        w->StartButton1Click();
        auto run = f.runners.runs.at(0);
        QVERIFY(w->close());
        // endProcess is called exactly once: the window ends the process instead of waiting for
        // the runner.
        QCOMPARE(f.endProcessCalls, 1);
        QVERIFY(run->terminated);
        // The script is written to last.json even though a run was in progress.
        QCOMPARE(readFile(f.file("last.json")), std::string("\xEF\xBB\xBF[{\"content\":\"x\",\"type\":7}]\r\n"));
        // The runner's later calls return at once and show nothing.
        std::thread t([run] {
            run->observer->log("after close");
            run->finish();
        });
        t.join();
        // Delivers any calls queued from the worker thread before the log is checked.
        QCoreApplication::processEvents();
        QVERIFY(!w->Memo1->toPlainText().contains(QStringLiteral("after close")));
    }

    void closingWhenIdleEndsNormally() {
        WindowFixture f;
        auto w = f.makeWindow();
        w->show();
        QVERIFY(w->close());
        // Closing with no run does not end the process, and last.json holds the empty list.
        QCOMPARE(f.endProcessCalls, 0);
        QCOMPARE(readFile(f.file("last.json")), std::string("\xEF\xBB\xBF[]\r\n"));
    }

    void failedSaveAtCloseAsks_data() {
        QTest::addColumn<QList<int>>("choices");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("asked");
        // Each failed save takes the next queued choice. Retry fails again here, so the window
        // asks twice.
        QTest::newRow("keep the window open") << QList<int>{int(CloseChoice::KeepOpen)} << false << 1;
        QTest::newRow("close anyway") << QList<int>{int(CloseChoice::CloseAnyway)} << true << 1;
        QTest::newRow("retry, then keep open")
            << QList<int>{int(CloseChoice::Retry), int(CloseChoice::KeepOpen)} << false << 2;
    }
    void failedSaveAtCloseAsks() {
        QFETCH(QList<int>, choices);
        QFETCH(bool, closed);
        QFETCH(int, asked);
        WindowFixture f;
        for (int c : choices)
            f.closeChoices.push_back(static_cast<CloseChoice>(c));
        auto w = f.makeWindow();
        w->show();
        // A folder in last.json's place cannot be replaced by a file.
        QVERIFY(QDir(f.dir.path()).mkpath(QStringLiteral("last.json/inner")));
        // close() returns false when the user chose to keep the window open.
        QCOMPARE(w->close(), closed);
        QCOMPARE(static_cast<int>(f.saveFailures.size()), asked);
        QVERIFY(!f.saveFailures.front().isEmpty());
        // The window stays visible only when the close was refused.
        QCOMPARE(w->isVisible(), !closed);
    }

    void aFailedSaveIsShownInTheWindowsLanguage() {
        // The system's own reason stays as the system gives it; the rest is in the window's language.
        const struct {
            int languageIndex;
            QString start;
        } cases[] = {{0, QStringLiteral("cannot replace ")}, {1, QStringLiteral("无法替换 ")}};
        // A fresh fixture for each language, so no failure carries over.
        for (const auto& c : cases) {
            WindowFixture f;
            f.systemLanguageIndex = c.languageIndex;
            auto w = f.makeWindow();
            w->show();
            QVERIFY(QDir(f.dir.path()).mkpath(QStringLiteral("last.json/inner")));
            // With no choice queued, the close is refused here.
            QVERIFY(!w->close());
            QCOMPARE(f.saveFailures.size(), 1u);
            QVERIFY2(f.saveFailures.front().startsWith(c.start), qPrintable(f.saveFailures.front()));
            // The message names last.json, whatever the language.
            QVERIFY2(f.saveFailures.front().contains(QStringLiteral("last.json")), qPrintable(f.saveFailures.front()));
        }
    }

    void retryAfterTheCauseIsGoneSaves() {
        WindowFixture f;
        auto w = f.makeWindow();
        fillRows(*w, {"kept"});
        w->show();
        const QString path = f.dir.path() + QStringLiteral("/last.json");
        // An empty folder at last.json's path blocks the first save.
        QVERIFY(QDir().mkpath(path));
        f.closeChoices = {CloseChoice::Retry};
        // rmdir works because the folder is empty.
        f.onSaveFailure = [path] { QDir().rmdir(path); }; // the user frees the place, then retries
        QVERIFY(w->close());
        QCOMPARE(f.saveFailures.size(), 1u);
        // One ask only: after the retry the save succeeds and writes the script.
        QCOMPARE(readFile(f.file("last.json")), std::string("\xEF\xBB\xBF[{\"content\":\"kept\",\"type\":7}]\r\n"));
    }

    void progressFollowsTheCurrentRun() {
        WindowFixture f;
        f.systemLanguageIndex = 0;
        auto w = f.makeWindow();
        fillRows(*w, {"x"});
        w->StartButton1Click();
        auto run = f.runners.runs.at(0);
        std::thread t([run] {
            // Profile index 1 of 3 is shown as "Profile 2 of 3", and step index 0 of 4 as "step 1
            // of 4": both indices count from zero.
            run->observer->profileStarted(1, 3, "p2");
            run->observer->stepStarted(0, 4, script::ActionType::atClick);
        });
        // The thread is joined first, so both calls have been made; the label changes once events
        // are processed.
        t.join();
        QTRY_COMPARE(w->ProgressLabel1->text(), QStringLiteral("Profile 2 of 3 (p2), step 1 of 4"));
        // finish() here runs on the main thread, so the label is clear at once, without waiting
        // for events.
        run->finish();
        QCOMPARE(w->ProgressLabel1->text(), QString());
    }

    void portCheckRunsOffTheMainThread_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("line");
        QTest::newRow("open, English") << int(profileservice::PortTestResult::Open) << 0
                                       << "brennix automation port is open .";
        QTest::newRow("closed, English") << int(profileservice::PortTestResult::CannotConnect) << 0
                                         << "Brennix automation port cannot be connected, please check.";
        QTest::newRow("open, Chinese") << int(profileservice::PortTestResult::Open) << 1
                                       << QString::fromUtf8("Brennix 自动化端口开放正常。");
        QTest::newRow("closed, Chinese") << int(profileservice::PortTestResult::CannotConnect) << 1
                                         << QString::fromUtf8("Brennix 自动化端口连不上,请检查。");
    }
    void portCheckRunsOffTheMainThread() {
        QFETCH(int, result);
        QFETCH(int, language);
        QFETCH(QString, line);
        WindowFixture f;
        f.systemLanguageIndex = language;
        // The promise holds the check back until the case releases it, so the window's state can
        // be inspected while the check waits.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::string seenIp, seenPort;
        std::thread::id checkThread;
        // Records the arguments and its own thread, then blocks until released.
        f.testPort = [&, released](const std::string& ip, const std::string& port) {
            seenIp = ip;
            seenPort = port;
            checkThread = std::this_thread::get_id();
            released.wait();
            return static_cast<profileservice::PortTestResult>(result);
        };
        auto w = f.makeWindow();
        // A blank before the address and a port that is not a number, both passed on as typed.
        w->BXIPEdit1->setText(QStringLiteral(" 127.0.0.1"));
        w->BXPortEdit1->setText(QStringLiteral("x1"));
        w->Button5Click();
        QVERIFY(!w->Button5->isEnabled()); // the window goes on while the check waits
        QCOMPARE(w->pendingChecks(), 1);
        // Releasing lets the check return, and its result is delivered back to the window.
        release.set_value();
        QTRY_VERIFY(w->Button5->isEnabled());
        QCOMPARE(logLines(*w), QStringList{line});
        QCOMPARE(seenIp, std::string(" 127.0.0.1")); // as typed
        QCOMPARE(seenPort, std::string("x1"));
        // The check ran on a thread other than the main one.
        QVERIFY(checkThread != std::this_thread::get_id());
        QCOMPARE(w->pendingChecks(), 0);
    }

    void tokenCheckLines_data() {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("line");
        QTest::newRow("succeeded") << int(profileservice::TokenTestOutcome::Succeeded) << "{\"data\":[]}"
                                   << "Brennix API token test succeeded.";
        QTest::newRow("answer shown") << int(profileservice::TokenTestOutcome::AnswerShown) << "{\"msg\":\"bad token\"}"
                                      << "{\"msg\":\"bad token\"}";
        // -1 makes the fake return a network failure instead of an answer.
        QTest::newRow("failed") << -1 << ""
                                << "Brennix API token test failed.";
    }
    void tokenCheckLines() {
        QFETCH(int, outcome);
        QFETCH(QString, answer);
        QFETCH(QString, line);
        WindowFixture f;
        f.systemLanguageIndex = 0;
        // The base URL from config.ini is the one passed to the check.
        writeFile(f.file("config.ini"), "[api]\nbaseurl=http://127.0.0.1:5\n[Language]\nindex=0\n");
        std::string seenBase, seenToken;
        f.testToken = [&](const std::string& base, const std::string& token) {
            seenBase = base;
            seenToken = token;
            if (outcome < 0) // the request failed
                return base::Result<profileservice::TokenTestAnswer>(
                    base::fail(base::Failure::Network, "the request failed"));
            return base::Result<profileservice::TokenTestAnswer>(profileservice::TokenTestAnswer{
                static_cast<profileservice::TokenTestOutcome>(outcome), answer.toStdString()});
        };
        auto w = f.makeWindow();
        w->ApitokenEdit1->setText(QStringLiteral(" t0k "));
        w->Button1Click();
        // The button is off while the check runs and back on when the result arrives.
        QVERIFY(!w->Button1->isEnabled());
        QTRY_VERIFY(w->Button1->isEnabled());
        QCOMPARE(logLines(*w), QStringList{line});
        QCOMPARE(seenBase, std::string("http://127.0.0.1:5"));
        // The token is passed untrimmed.
        QCOMPARE(seenToken, std::string(" t0k "));
    }
};

ZELVANE_SHELL_TEST(RunControlTest);
#include "run_control_test.moc"
