// A whole run through the window against profilehost (the local stand-in for the profile client
// application) with the real runner, ChromeDriver and a headless Chromium: Start, the log as the run
// writes it, the end of the run resetting the buttons, the runner released afterwards and the results
// window showing the profiles; with "Screenshot on failure" ticked, a failing step's picture in it. A search
// recorded in the window (the user played through a DevTools connection of its own) and replayed from the
// list as recorded in two other profiles.
#include "e2e/devtools_user.h"
#include "e2e/profilehost_fixture.h"
#include "shell/main_window.h"
#include "shell/record_controller.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <filesystem>

using namespace zelvane;
using namespace zelvane::shell;

namespace {

// Child processes of pid whose command name is comm, from /proc.
std::vector<int> childrenNamed(int pid, const std::string& comm) {
    // Walks every entry of /proc and keeps each process whose parent pid is pid and whose command
    // name is exactly comm; the result is in directory order, not sorted.
    std::vector<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only all-digit entries are processes; names such as self or sys are skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = test::readText(entry.path() / "stat");
        // A stat line reads "pid (comm) state ppid ...", and comm may itself hold spaces or
        // parentheses, so the name runs from the first '(' to the last ')', found with rfind.
        const auto open = stat.find('('), close = stat.rfind(')');
        // The ppid starts four characters past ')': a space, the one-letter state and a space;
        // text too short to reach it, or with no parentheses, is skipped.
        if (open == std::string::npos || close == std::string::npos || close + 4 >= stat.size())
            continue;
        int ppid = 0;
        // For example, "4321 (chromedriver) S 4300 ..." gives ppid 4300 and comm "chromedriver", a
        // match for childrenNamed(4300, "chromedriver").
        if (std::sscanf(stat.c_str() + close + 4, "%d", &ppid) == 1 && ppid == pid &&
            stat.substr(open + 1, close - open - 1) == comm)
            found.push_back(std::stoi(name));
    }
    return found;
}

// True while pid exists and is not a zombie.
bool alive(int pid) {
    // The state letter stands two characters past the last ')'; 'Z' is a process that has exited
    // but is not yet reaped, so it counts as gone.
    const std::string stat = test::readText("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    // Text with no ')' or too short to hold a state also returns false.
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

} // namespace

// Each test builds a program folder in a QTemporaryDir with a config.ini whose [brennix] port
// points at the ProfileHost, builds TZelvaneFrm with the real runner factory, and waits with long
// QTRY timeouts for browser work.
class FullRunTest : public QObject {
    Q_OBJECT
private slots:
    // Columns of a data table fill ${...} placeholders per profile, while values of a secret_
    // column are logged only as ***.
    void aDataFileGivesEachProfileItsValues() {
        test::ProfileHost host;
        QVERIFY2(host.ready(), "profilehost did not start");
        QTemporaryDir dir;
        // Language index 0 gives the English log texts that the checks below compare.
        const std::string ini = "[Language]\nindex=0\n[brennix]\nport=" + std::to_string(host.port()) + "\n";
        {
            std::ofstream out(dir.filePath(QStringLiteral("config.ini")).toStdString());
            out << ini;
            std::ofstream table(dir.filePath(QStringLiteral("data.csv")).toStdString());
            // Two profiles, each row with its own term and password.
            table << "profile_id,term,secret_password\ndemo-1,cats,Pw-hidden-1\ndemo-2,dogs,Pw-hidden-2\n";
        }
        ShellServices services;
        services.runnerFactory = coreRunnerFactory();
        // The data file dialog is replaced so that clicking DataFileButton1 picks the table
        // without any user input.
        services.chooseDataFile = [&](QWidget*) { return dir.filePath(QStringLiteral("data.csv")); };
        TZelvaneFrm window(platform::AppPaths{dir.path().toStdString()}, std::move(services));
        window.show();
        window.ProfilelistButton1->setChecked(true);
        // The data file and the retries are not written until they are set.
        const std::string opened = test::readText(dir.filePath(QStringLiteral("config.ini")).toStdString());
        QVERIFY2(opened.find("datafile") == std::string::npos && opened.find("retries") == std::string::npos,
                 opened.c_str());
        QTest::mouseClick(window.DataFileButton1, Qt::LeftButton);
        QCOMPARE(window.DataFileEdit1->text(), dir.filePath(QStringLiteral("data.csv")));
        QVERIFY(test::readText(dir.filePath(QStringLiteral("config.ini")).toStdString()).find("datafile=") !=
                std::string::npos);
        // The slashes are escaped as \/ because the address sits inside a JSON string; JSON
        // decodes them back to "/".
        const std::string page = "127.0.0.1:" + std::to_string(host.port()) + "\\/demo\\/search";
        window.ImportJsonConfig("[{\"content\":\"" + page +
                                "\",\"type\":0},{\"content\":\"sb_form_q\",\"type\":4},"
                                "{\"content\":\"${term}\",\"type\":6},{\"content\":\"${secret_password}\",\"type\":6},"
                                "{\"content\":\"\",\"type\":17}]");
        QTest::mouseClick(window.StartButton1, Qt::LeftButton);
        // Start being enabled again marks the run's end; the runner count reaching 0 then shows it
        // was released.
        QTRY_VERIFY_WITH_TIMEOUT(window.StartButton1->isEnabled(), 240000);
        QTRY_COMPARE_WITH_TIMEOUT(window.runController().activeRunCount(), 0, 10000);

        const QString log = window.Memo1->toPlainText();
        QVERIFY2(log.contains(QStringLiteral("\nSendKey :cats\n")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("\nSendKey :dogs\n")));
        // One masked SendKey per profile, so exactly 2.
        QCOMPARE(log.count(QStringLiteral("\nSendKey :***\n")), 2);
        QVERIFY(!log.contains(QStringLiteral("Pw-hidden")));
        // The action list still shows what was written.
        QCOMPARE(window.actionList().rows().at(2).content, std::string("${term}"));
    }

    // The profile list typed into ProfileidListEdit1 drives a run of two profiles; the test checks
    // the button states, the log's framing lines, the screenshot files and the results window.
    void runTwoProfilesThroughTheWindow() {
        test::ProfileHost host;
        QVERIFY2(host.ready(), "profilehost did not start");
        QTemporaryDir dir;
        // English log texts; the typed profile list.
        {
            std::ofstream ini(dir.filePath(QStringLiteral("config.ini")).toStdString());
            ini << "[Language]\nindex=0\n[brennix]\nport=" << host.port() << "\n";
        }
        ShellServices services;
        services.runnerFactory = coreRunnerFactory();
        // Counts calls to endProcess; a run that ends by itself must not end the program, as
        // checked below.
        int endProcessCalls = 0;
        services.endProcess = [&] { ++endProcessCalls; };
        TZelvaneFrm window(platform::AppPaths{dir.path().toStdString()}, std::move(services));
        window.show();
        // The port from config.ini is shown in the window on start.
        QCOMPARE(window.BXPortEdit1->text(), QString::number(host.port()));
        window.ProfilelistButton1->setChecked(true);
        // The blank middle entry must start no profile: no bare "profileid=" line is expected.
        window.ProfileidListEdit1->setText(QStringLiteral("demo-1; ;demo-2"));
        const std::string page = "127.0.0.1:" + std::to_string(host.port()) + "\\/demo\\/search";
        window.ImportJsonConfig("[{\"content\":\"" + page +
                                "\",\"type\":0},{\"content\":\"sb_form_q\",\"type\":4},"
                                "{\"content\":\"zelvane window\",\"type\":6},{\"content\":\"sb_form_go\",\"type\":7},"
                                "{\"content\":\"500\",\"type\":3},{\"content\":\"\",\"type\":8},"
                                "{\"content\":\"\",\"type\":17}]");

        QTest::mouseClick(window.StartButton1, Qt::LeftButton);
        // Right after the click the buttons have already swapped, so the run goes on without
        // holding the window.
        QVERIFY(!window.StartButton1->isEnabled());
        QVERIFY(window.StopButton1->isEnabled());
        // The window stays responsive while the run goes on; the run ends by itself.
        QTRY_VERIFY_WITH_TIMEOUT(window.StartButton1->isEnabled(), 240000);
        QVERIFY(!window.StopButton1->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(window.runController().activeRunCount(), 0, 10000);

        // The log is split into lines; the first and the last begin with a "yyyy-MM-dd hh:mm:ss "
        // stamp, matched by the regular expression below.
        const QStringList lines = window.Memo1->toPlainText().split(QLatin1Char('\n'));
        const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "));
        QVERIFY(lines.front().contains(stamp));
        QVERIFY(lines.front().endsWith(QStringLiteral("Start automated test task...")));
        QVERIFY(lines.back().contains(stamp));
        QVERIFY(lines.back().endsWith(QStringLiteral("Automated testing has been completed.")));
        // One profileid= line for each real profile.
        for (const char* id : {"demo-1", "demo-2"})
            QVERIFY2(lines.contains(QStringLiteral("profileid=") + QLatin1String(id)), id);
        QVERIFY(!lines.contains(QStringLiteral("profileid=")));
        // Both profiles got a driver, ran the script and took a screenshot into the program folder.
        QCOMPARE(lines.filter(QStringLiteral("SendKey :zelvane window")).size(), 2);
        // Exactly one line of the form "port:<digits>" per profile.
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^port:\\d+$"))).size(), 2);
        for (const char* file : {"ScreenShot/demo-1.bmp", "ScreenShot/demo-2.bmp"}) {
            std::error_code ec;
            // The error_code overload makes a missing file set ec instead of throwing, so QVERIFY2
            // can report which file failed.
            const auto size = std::filesystem::file_size(dir.filePath(QLatin1String(file)).toStdString(), ec);
            QVERIFY2(!ec && size > 0, file);
        }
        // The typed list is logged one entry a line, the blank entry included.
        QVERIFY(window.Memo1->toPlainText().contains(QStringLiteral("\ndemo-1\n \ndemo-2\n")));
        QCOMPARE(endProcessCalls, 0);

        // The run's end opened the results: both profiles ran every step, each with its screenshot.
        ResultsWindow& results = window.results();
        // The results window may be shown after Start is enabled again, hence the wait with the
        // default QTRY timeout.
        QTRY_VERIFY(results.isVisible());
        ResultsModel& model = results.model();
        QCOMPARE(model.rowCount(), 2);
        // failedIds is empty when no profile failed.
        QCOMPARE(model.failedIds(), QString());
        for (int row = 0; row < 2; ++row) {
            const QString id = QStringLiteral("demo-%1").arg(row + 1);
            QCOMPARE(model.data(model.index(row, ResultsModel::ProfileColumn)).toString(), id);
            QCOMPARE(model.data(model.index(row, ResultsModel::StatusColumn)).toString(), QStringLiteral("OK"));
            QCOMPARE(model.screenshotPath(row), dir.filePath(QStringLiteral("ScreenShot/") + id + ".bmp"));
            // A valid DecorationRole value means the row's screenshot loaded as a picture.
            QVERIFY(model.data(model.index(row, ResultsModel::ScreenshotColumn), Qt::DecorationRole).isValid());
        }
    }

    // Here the profile list comes from the [api] section of config.ini, not from typing into the
    // window.
    void aFailingStepLeavesItsPictureInTheResults() {
        test::ProfileHost host;
        QVERIFY2(host.ready(), "profilehost did not start");
        QTemporaryDir dir;
        {
            std::ofstream ini(dir.filePath(QStringLiteral("config.ini")).toStdString());
            ini << "[Language]\nindex=0\n[brennix]\nport=" << host.port() << "\n[api]\nprofile=0\nprofilelist=demo-1\n";
        }
        ShellServices services;
        services.runnerFactory = coreRunnerFactory();
        services.endProcess = [] {};
        TZelvaneFrm window(platform::AppPaths{dir.path().toStdString()}, std::move(services));
        window.show();
        // A real click, so that the checkbox's own toggle handling runs; it starts unticked.
        QTest::mouseClick(window.FailShotCheckBox1, Qt::LeftButton);
        QVERIFY(window.FailShotCheckBox1->isChecked());
        const std::string page = "127.0.0.1:" + std::to_string(host.port()) + "\\/demo\\/search";
        // Step 2 looks for the id no_such_field, which the page lacks, so the run fails there.
        window.ImportJsonConfig("[{\"content\":\"" + page +
                                "\",\"type\":0},{\"content\":\"no_such_field\",\"type\":4},"
                                "{\"content\":\"\",\"type\":17}]");

        QTest::mouseClick(window.StartButton1, Qt::LeftButton);
        ResultsWindow& results = window.results();
        QTRY_VERIFY_WITH_TIMEOUT(results.isVisible(), 240000);
        ResultsModel& model = results.model();
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.data(model.index(0, ResultsModel::StatusColumn)).toString(), QStringLiteral("Failed"));
        QVERIFY(
            model.data(model.index(0, ResultsModel::FailureColumn)).toString().startsWith(QStringLiteral("Step 2 (")));
        QCOMPARE(model.failedIds(), QStringLiteral("demo-1"));
        // A failure picture is named <profile>-step<n>-failed.png, a PNG unlike the .bmp
        // screenshots of a successful run.
        const QString picture = dir.filePath(QStringLiteral("ScreenShot/demo-1-step2-failed.png"));
        QCOMPARE(model.screenshotPath(0), picture);
        QVERIFY(!QImage(picture).isNull());
        // Selecting the row loads its picture into the preview label.
        results.ResultsView1->setCurrentIndex(model.index(0, ResultsModel::ProfileColumn));
        QVERIFY(!results.PreviewLabel1->pixmap().isNull());
        // Waits for the runner's release before the window is destroyed at the end of the test.
        QTRY_COMPARE_WITH_TIMEOUT(window.runController().activeRunCount(), 0, 10000);
    }

    // The test records in profile rec-1 while a DevToolsUser acts in its browser, checks that the
    // rows arrive as the user acts, then replays them in rec-2 and rec-3 and checks that each ends
    // on the search result.
    void aSearchRecordedInTheWindowReplaysInTwoProfiles() {
        test::ProfileHost host;
        QVERIFY2(host.ready(), "profilehost did not start");
        const std::string origin = "http://127.0.0.1:" + std::to_string(host.port());
        QTemporaryDir dir;
        {
            std::ofstream ini(dir.filePath(QStringLiteral("config.ini")).toStdString());
            ini << "[Language]\nindex=0\n[brennix]\nport=" << host.port() << "\n";
        }
        ShellServices services;
        services.runnerFactory = coreRunnerFactory();
        services.endProcess = [] {};
        TZelvaneFrm window(platform::AppPaths{dir.path().toStdString()}, std::move(services));
        window.show();
        window.ProfilelistButton1->setChecked(true);
        window.ProfileidListEdit1->setText(QStringLiteral("rec-1;rec-2"));

        // "Record in profile…" asks for the profile, offering the list's first; the user also asks for the
        // profile to be stopped with the recording.
        QString offered;
        // The dialog holds its own event loop: offered is read right after trigger returns, so
        // this 50 ms timer is what answers it.
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&] {
            auto* id = window.findChild<QLineEdit*>(QStringLiteral("RecordProfileEdit1"));
            // Ticks before the dialog's edit exists and is shown do nothing.
            if (!id || !id->isVisible())
                return;
            // Stopped first, so a later tick cannot answer a second time.
            answer.stop();
            offered = id->text();
            id->parentWidget()->findChild<QCheckBox*>(QStringLiteral("RecordStopProfileCheckBox1"))->setChecked(true);
            id->parentWidget()->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        answer.start(50);
        RecordController& recorder = window.recorder();
        // The spy is made before recording starts, so the recordingEnded signal cannot be missed.
        QSignalSpy ended(&recorder, &RecordController::recordingEnded);
        recorder.recordAction()->trigger();
        QCOMPARE(offered, QStringLiteral("rec-1"));
        QVERIFY(recorder.recording());
        // Up to 60 s for the profile to start and for recording to report that it is ready.
        QTRY_VERIFY_WITH_TIMEOUT(
            window.Memo1->toPlainText().contains(QStringLiteral("Recording: use the browser; Stop recording ends it")),
            60000);

        // The user: types the demo pages' address, follows the link to the search form, types a query into
        // the field and clicks Search.
        const int port = test::startedProfilePort(host, "rec-1");
        QVERIFY(port > 0);
        test::DevToolsUser user(test::pageWebSocketUrl(port));
        QVERIFY(user.connect());
        QVERIFY2(user.open(origin + "/demo/"), user.lastError().c_str());
        // Each check waits for the page to hold the recorder and to be fully loaded, so the user
        // acts only once the recorder can see it.
        const std::string recorderIn = "!!document.__zelvaneRecorderInstalled&&document.readyState==='complete'&&";
        QVERIFY(user.holds(recorderIn + "location.pathname", "/demo/"));
        // The link is clicked as the user would, which the recorder turns into a link-text find
        // and a click.
        QVERIFY2(user.click("document.querySelector('a[href=\"/demo/search\"]')"), user.lastError().c_str());
        QVERIFY(user.holds(recorderIn + "location.pathname", "/demo/search"));
        QVERIFY2(user.click("document.getElementById('sb_form_q')"), user.lastError().c_str());
        QVERIFY2(user.type("zelvane window"), user.lastError().c_str());
        QVERIFY2(user.click("document.getElementById('sb_form_go')"), user.lastError().c_str());
        const std::string found = "(document.getElementById('result')||{}).textContent";
        // The search result shows that the clicks reached the page.
        QVERIFY(user.holds(found, "You searched for: zelvane window"));

        // Rows arrive as the user acts; the search's own page load is not a step.
        const std::vector<script::ActionRow> wanted = {
            {"1", "Implicit waiting", "10000"},
            {"2", "Open web address", origin + "/demo/"},
            {"3", "FindElementByLinkText", "Search form"},
            {"4", "Click", ""},
            {"5", "FindElementByID", "sb_form_q"},
            {"6", "Click", ""},
            {"7", "FindElementByID", "sb_form_q"},
            {"8", "SendKey", "zelvane window"},
            {"9", "FindElementByID", "sb_form_go"},
            {"10", "Click", ""},
        };
        // Waits for all ten rows before stopping, since rows arrive after each action.
        QTRY_COMPARE_WITH_TIMEOUT(window.actionList().count(), static_cast<int>(wanted.size()), 15000);
        recorder.stopAction()->trigger();
        // Stopping ends asynchronously; the signal fires once.
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 30000);
        QVERIFY2(window.Memo1->toPlainText().contains(QStringLiteral("Recording stopped")),
                 qPrintable(window.Memo1->toPlainText()));
        // The whole list must match, numbering and the leading implicit wait included.
        QCOMPARE(window.actionList().rows(), wanted);
        // The recorded profile was stopped: its browser's debugger is gone.
        QTRY_VERIFY_WITH_TIMEOUT(test::pageWebSocketUrl(port).empty(), 20000);

        // The replay: the rows as recorded, in two other profiles.
        window.ProfileidListEdit1->setText(QStringLiteral("rec-2;rec-3"));
        // The recorded rows run unchanged in the two new profiles.
        QTest::mouseClick(window.StartButton1, Qt::LeftButton);
        ResultsWindow& results = window.results();
        QTRY_VERIFY_WITH_TIMEOUT(results.isVisible(), 240000);
        QCOMPARE(results.model().rowCount(), 2);
        QCOMPARE(results.model().failedIds(), QString());
        // Each replayed browser must be left on the result page, reached through its own debugging
        // port.
        for (const std::string profile : {"rec-2", "rec-3"}) {
            const int replayPort = test::startedProfilePort(host, profile);
            QVERIFY2(replayPort > 0, profile.c_str());
            test::DevToolsUser replayed(test::pageWebSocketUrl(replayPort));
            QVERIFY2(replayed.connect(), profile.c_str());
            QVERIFY2(replayed.holds(found, "You searched for: zelvane window"), profile.c_str());
        }
        // Waits for the runners' release before teardown.
        QTRY_COMPARE_WITH_TIMEOUT(window.runController().activeRunCount(), 0, 10000);
    }

    // The program runs as its own process that closes its window during a run; the test checks
    // that the process ends, that every ChromeDriver started under it ends too, and that last.json
    // is left untouched.
    void closingDuringARunEndsTheProgramAndItsDrivers() {
        test::ProfileHost host;
        QVERIFY2(host.ready(), "profilehost did not start");
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        {
            std::ofstream ini(folder + "/config.ini");
            // The profile list demo-1 comes from config.ini.
            ini << "[api]\nprofile=0\nprofilelist=demo-1\n[brennix]\nport=" << host.port() << "\n[Language]\nindex=0\n";
        }
        // A script that holds its profile in a minute-long wait once the page is open.
        const std::string script = "[{\"content\":\"127.0.0.1:" + std::to_string(host.port()) +
                                   "\\/demo\\/search\",\"type\":0},{\"content\":\"60000\",\"type\":3}]";
        {
            std::ofstream last(folder + "/last.json", std::ios::binary);
            // Written with a UTF-8 byte order mark and CRLF so the byte-for-byte check at the end
            // shows the file was neither rewritten nor normalised.
            last << "\xEF\xBB\xBF" << script << "\r\n";
        }
        // The window closes this long after it is shown; the run must have started its ChromeDriver by then.
        constexpr int kCloseAfterMs = 20000;
        // The program's output goes to a file, quoted if no driver was seen.
        platform::SpawnOptions options;
        options.stdoutPath = folder + "/zelvanetool.log";
        std::string error;
        const auto started = std::chrono::steady_clock::now();
        // --start-run starts the saved script at once; --close-after-ms closes the window after
        // that many milliseconds.
        auto toolSpawn = platform::Process::spawn(
            std::string(ZELVANE_TEST_BIN_DIR) + "/zelvanetool",
            {"--program-dir", folder, "--start-run", "--close-after-ms", std::to_string(kCloseAfterMs)}, options);
        error = toolSpawn.message();
        // On a failed spawn an empty Process is used, whose valid() is false, so the QVERIFY2
        // below reports the spawn's message.
        platform::Process tool = toolSpawn ? std::move(toolSpawn).value() : platform::Process();
        QVERIFY2(tool.valid(), error.c_str());

        std::vector<int> drivers;
        // Polls every 100 ms for at most 60 s, gathering every chromedriver child ever seen, since
        // the drivers are reparented or gone once the program exits.
        while (tool.running() && std::chrono::steady_clock::now() - started < std::chrono::seconds(60)) {
            for (int pid : childrenNamed(tool.pid(), "chromedriver"))
                if (std::find(drivers.begin(), drivers.end(), pid) == drivers.end())
                    drivers.push_back(pid);
            QTest::qWait(100);
        }
        const auto ended = std::chrono::steady_clock::now() - started;
        QVERIFY2(!tool.running(), "the program did not end after its window closed");
        // It ended with the window, long before the minute-long wait of the run.
        QVERIFY(ended < std::chrono::seconds(50));
        QVERIFY2(!drivers.empty(), qPrintable(QStringLiteral("no ChromeDriver ran under the program in the %1 ms "
                                                             "before its window closed; its output:\n%2")
                                                  .arg(kCloseAfterMs)
                                                  .arg(QString::fromStdString(test::readText(options.stdoutPath)))));
        // Each driver seen must be gone or a zombie within 10 s.
        for (int pid : drivers)
            QTRY_VERIFY2_WITH_TIMEOUT(!alive(pid), "a ChromeDriver outlived the program", 10000);
        QCOMPARE(test::readText(folder + "/last.json"), "\xEF\xBB\xBF" + script + "\r\n");
    }
};

// This test class gets its own main, which creates the application and runs it.
QTEST_MAIN(FullRunTest)
#include "full_run_test.moc"
