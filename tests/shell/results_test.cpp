// The results window: rows from profile results (ok, failed at a step, not started) in list order, the
// failed IDs on the clipboard, the last screenshot opened and previewed, the HTML report saved, and the
// window following a run from its start to its end.
#include "shell_test_registry.h"
#include "shell_test_support.h"

#include "platform/atomic_file.h"
#include "shell/evidence_panel.h"
#include "shell/results_window.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <thread>

using namespace zelvane;
using namespace zelvane::shell;
using namespace zelvane::shell::testing;

namespace {

runner::StepResult step(std::size_t index, int type, runner::StepOutcome outcome, long long ms,
                        std::string error = {}) {
    // Fields are set one by one; error defaults to empty and is moved into place.
    runner::StepResult s;
    s.index = index;
    s.type = type;
    s.outcome = outcome;
    s.milliseconds = ms;
    s.error = std::move(error);
    return s;
}

// Three profiles as a run over "ok1;a;b" reports them: ok1 took a screenshot, a found nothing at its
// second step (a picture on failure taken), b never started.
struct Profiles {
    // The pictures live in this temporary folder and go with it when the Profiles object is
    // destroyed, so each test has its own copy.
    QTemporaryDir dir;
    std::string okShot, failShot;
    std::vector<runner::ProfileResult> results;

    Profiles() {
        okShot = (dir.path() + "/ok1.png").toStdString();
        failShot = (dir.path() + "/a-step2-failed.png").toStdString();
        // Two real 320×200 PNGs are written so thumbnails and the preview can load. earlier.png,
        // named below, is never written.
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(QString::fromStdString(okShot), "PNG");
        picture.save(QString::fromStdString(failShot), "PNG");

        runner::ProfileResult ok;
        ok.profileId = "ok1";
        ok.listIndex = 0;
        ok.started = ok.sessionOpened = true;
        // Durations add up per profile. 1200 + 300 ms shows as "1.5 s", a's 1000 + 2500 + 0 ms as
        // "3.5 s", and b, with no steps, as "0.0 s".
        ok.steps = {step(0, 0, runner::StepOutcome::Ok, 1200), step(1, 16, runner::StepOutcome::Ok, 300)};
        ok.steps[1].screenshotFile = okShot;

        runner::ProfileResult failed;
        failed.profileId = "a";
        failed.listIndex = 1;
        failed.started = failed.sessionOpened = true;
        // The rows name type 4 "FindElementByID", and step index 1 shows as "Step 2".
        failed.steps = {step(0, 0, runner::StepOutcome::Ok, 1000),
                        step(1, 4, runner::StepOutcome::NotFound, 2500, "Can't find :#login"),
                        step(2, 7, runner::StepOutcome::Skipped, 0)};
        failed.steps[0].screenshotFile = (dir.path() + "/earlier.png").toStdString();
        failed.steps[1].failureScreenshotFile = failShot;

        runner::ProfileResult notStarted;
        notStarted.profileId = "b";
        notStarted.listIndex = 2;
        // b is left with started false and no steps, only an error text, which its row shows as
        // the reason.
        notStarted.error = "the run was stopped before this profile";

        results = {ok, failed, notStarted};
    }
};

QString cell(ResultsModel& model, int row, int column, int role = Qt::DisplayRole) {
    return model.data(model.index(row, column), role).toString();
}

// Results windows made here always speak English and get the system temp folder as their
// directory, unless a test passes its own services.
std::unique_ptr<ResultsWindow> makeResults(ResultsWindow::Services services = {}) {
    return std::make_unique<ResultsWindow>([] { return script::Language::English; }, QDir::tempPath(),
                                           std::move(services));
}

} // namespace

class ResultsTest : public QObject {
    Q_OBJECT
private slots:
    // This runs before each test. Creating a main window installs the translators, and index 0
    // with the wait makes every caption English before the test starts.
    void init() {
        // The captions under test are the English ones.
        languageWindow_ = WindowFixture{}.makeWindow();
        languageWindow_->LangComboBox1->setCurrentIndex(0);
        QTRY_COMPARE(languageWindow_->StartButton1->text(), QStringLiteral("Start automated testing"));
    }
    // The window is dropped after each test, so its translators do not carry into the next one.
    void cleanup() { languageWindow_.reset(); }

    void rowsShowStatusFailingStepDurationAndScreenshot() {
        Profiles p;
        auto w = makeResults();
        ResultsModel& model = w->model();
        // Several profiles at once end out of order; the rows stay in list order.
        for (int i : {2, 0, 1})
            model.add(p.results[static_cast<std::size_t>(i)]);
        QCOMPARE(model.rowCount(), 3);
        const QStringList expected[] = {
            {"ok1", "OK", "", "1.5 s"},
            {"a", "Failed", "Step 2 (FindElementByID): Can't find :#login", "3.5 s"},
            {"b", "Not started", "the run was stopped before this profile", "0.0 s"},
        };
        for (int row = 0; row < 3; ++row) {
            QStringList shown;
            // The columns before the screenshot are profile, status, failure and duration, in that
            // order.
            for (int column = 0; column < ResultsModel::ScreenshotColumn; ++column)
                shown << cell(model, row, column);
            QCOMPARE(shown, expected[row]);
        }
        // The last picture of a row, the one taken on failure before an earlier step's own.
        QCOMPARE(model.screenshotPath(0), QString::fromStdString(p.okShot));
        QCOMPARE(model.screenshotPath(1), QString::fromStdString(p.failShot));
        QCOMPARE(model.screenshotPath(2), QString());
        // The failed row's thumbnail is scaled to kThumbnailHeight, whatever the picture's own
        // 200-pixel height.
        const auto thumb = model.data(model.index(1, ResultsModel::ScreenshotColumn), Qt::DecorationRole);
        QVERIFY(thumb.canConvert<QPixmap>());
        QCOMPARE(thumb.value<QPixmap>().height(), ResultsModel::kThumbnailHeight);
        // Row b has no picture at all, so it gets no decoration.
        QVERIFY(!model.data(model.index(2, ResultsModel::ScreenshotColumn), Qt::DecorationRole).isValid());
        // The summary counts each outcome once over the three rows.
        QVERIFY(w->SummaryLabel1->text().contains(QStringLiteral("3 profiles: 1 OK, 1 failed, 1 not started")));
    }

    void aMissingOrBrokenPictureShowsItsNameOnly() {
        Profiles p;
        auto w = makeResults();
        runner::ProfileResult result = p.results[0];
        // Row 0 names a file that does not exist, and row 1 a file that exists but is not a
        // picture. Both must fall back to showing a name without a thumbnail.
        result.steps[1].screenshotFile = (p.dir.path() + "/gone.png").toStdString();
        w->model().add(result);
        // The copy moves to list position 1, so it becomes the second row.
        result.listIndex = 1;
        const std::string broken = (p.dir.path() + "/broken.bmp").toStdString();
        writeFile(broken, "not a picture");
        result.steps[1].screenshotFile = broken;
        w->model().add(result);
        for (int row : {0, 1}) {
            QVERIFY(
                !w->model().data(w->model().index(row, ResultsModel::ScreenshotColumn), Qt::DecorationRole).isValid());
            QVERIFY(!cell(w->model(), row, ResultsModel::ScreenshotColumn).isEmpty());
        }
        // Selecting the broken row leaves the preview pixmap empty and shows a text naming the
        // file instead.
        w->ResultsView1->setCurrentIndex(w->model().index(1, 0));
        QVERIFY(w->PreviewLabel1->pixmap().isNull());
        QVERIFY(w->PreviewLabel1->text().contains(QStringLiteral("broken.bmp")));
    }

    void copyFailedIdsPutsThemOnTheClipboard() {
        Profiles p;
        auto w = makeResults();
        w->model().add(p.results[0]);
        QVERIFY(!w->CopyIdsButton1->isEnabled()); // nothing failed yet
        w->model().add(p.results[1]);
        w->model().add(p.results[2]);
        // Once a and b are added the button is enabled, so a profile that never started counts
        // with the failed ones.
        QVERIFY(w->CopyIdsButton1->isEnabled());
        // The clipboard is filled first so the check proves the click wrote it.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::mouseClick(w->CopyIdsButton1, Qt::LeftButton);
        // The IDs are joined with ";" in list order, the separator the main window's profile ID
        // list uses.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a;b"));
        // The status reports how many IDs were copied.
        QVERIFY(w->StatusLabel1->text().contains(QStringLiteral("2")));
    }

    void doubleClickOpensTheLastScreenshotAndSelectionPreviewsIt() {
        Profiles p;
        QStringList opened;
        ResultsWindow::Services services;
        // openFile records each path and succeeds only on the first call.
        services.openFile = [&](const QString& file) {
            opened << file;
            return opened.size() == 1; // the second open fails
        };
        auto w = makeResults(services);
        for (const auto& r : p.results)
            w->model().add(r);
        QVERIFY(w->PreviewLabel1->pixmap().isNull());

        // Selecting a row previews its last picture, with the native path as the tooltip.
        w->ResultsView1->setCurrentIndex(w->model().index(1, ResultsModel::ProfileColumn));
        QVERIFY(!w->PreviewLabel1->pixmap().isNull());
        QCOMPARE(w->PreviewLabel1->toolTip(), QDir::toNativeSeparators(QString::fromStdString(p.failShot)));

        emit w->ResultsView1->doubleClicked(w->model().index(1, ResultsModel::StatusColumn));
        emit w->ResultsView1->doubleClicked(w->model().index(2, ResultsModel::StatusColumn)); // no picture
        // Row 2 has no picture, so its double-click opens nothing, and only the failed shot was
        // asked for.
        QCOMPARE(opened, QStringList{QString::fromStdString(p.failShot)});
        // A successful open leaves the status empty.
        QVERIFY(w->StatusLabel1->text().isEmpty());
        // The second open, here for row 0, fails in openFile as set above, and the status says so.
        w->openScreenshot(0);
        QCOMPARE(opened.size(), 2);
        QVERIFY(w->StatusLabel1->text().contains(QStringLiteral("Cannot open")));
    }

    // The failing step's panel: shown for the profile whose step has evidence, hidden for the others; the
    // address is plain text; "Open the saved page" hands the saved page to the system's program.
    void evidencePanelShowsTheFailingPageAndOpensTheSavedPage() {
        Profiles p;
        runner::FailureEvidence evidence;
        // The address and title carry markup to prove that both are shown as plain text rather
        // than rendered.
        evidence.url = "https://shop.example/login?next=<b>";
        evidence.title = "<i>Log in</i>";
        evidence.pageFile = (p.dir.path() + "/a-step2-failed.html").toStdString();
        evidence.console = {"error: Uncaught Error: boom", "warning: slow"};
        // The page error is the tool's own reason, so its text follows the language, unlike the
        // console lines.
        evidence.pageError = runner::Reason(runner::ReasonId::PageCut, {"5"});
        p.results[1].steps[1].evidence = evidence;
        QStringList opened;
        ResultsWindow::Services services;
        services.openFile = [&](const QString& file) {
            opened << file;
            return opened.size() == 1;
        };
        auto w = makeResults(services);
        for (const auto& r : p.results)
            w->model().add(r);
        // The window is shown so that isVisible reflects the panel's own state; a child of a
        // hidden window is never visible.
        w->show();
        auto* panel = w->EvidencePanel1;
        // Row ok1 has no evidence, so the panel is hidden for it.
        w->ResultsView1->setCurrentIndex(w->model().index(0, ResultsModel::ProfileColumn));
        QVERIFY(!panel->isVisible());

        w->ResultsView1->setCurrentIndex(w->model().index(1, ResultsModel::ProfileColumn));
        QVERIFY(panel->isVisible());
        // The title counts steps from 1, so evidence on index 1 reads "Step 2".
        QCOMPARE(panel->title(), QStringLiteral("Step 2: the page at the failure"));
        QCOMPARE(panel->AddressEdit1->text(), QStringLiteral("https://shop.example/login?next=<b>"));
        QVERIFY(panel->AddressEdit1->isReadOnly());
        QCOMPARE(panel->PageTitleLabel1->textFormat(), Qt::PlainText);
        QCOMPARE(panel->PageTitleLabel1->text(), QStringLiteral("<i>Log in</i>"));
        QCOMPARE(panel->ConsoleView1->toPlainText(), QStringLiteral("error: Uncaught Error: boom\nwarning: slow"));
        QVERIFY(panel->NoteLabel1->text().contains(QStringLiteral("was cut there")));
        QCOMPARE(panel->OpenPageButton1->text(), QStringLiteral("Open the saved page"));

        QTest::mouseClick(panel->OpenPageButton1, Qt::LeftButton);
        QCOMPARE(opened, QStringList{QString::fromStdString(evidence.pageFile)});
        QVERIFY(w->StatusLabel1->text().isEmpty());
        QTest::mouseClick(panel->OpenPageButton1, Qt::LeftButton); // the second open fails, and says so
        QVERIFY(w->StatusLabel1->text().contains(QStringLiteral("Cannot open")));

        // Moving to the not-started row hides the panel again.
        w->ResultsView1->setCurrentIndex(w->model().index(2, ResultsModel::ProfileColumn));
        QVERIFY(!panel->isVisible());

        // In Chinese: the captions and the tool's own reason.
        ResultsWindow zh([] { return script::Language::SimplifiedChinese; }, QDir::tempPath(), services);
        for (const auto& r : p.results)
            zh.model().add(r);
        // zh's language function already returns Chinese, but its captions come from the
        // translators, which switch only with the main window's box. QTRY waits for that switch to
        // land.
        languageWindow_->LangComboBox1->setCurrentIndex(1);
        zh.show();
        zh.ResultsView1->setCurrentIndex(zh.model().index(1, ResultsModel::ProfileColumn));
        QTRY_COMPARE(zh.EvidencePanel1->OpenPageButton1->text(), QString::fromUtf8("打开保存的页面"));
        QCOMPARE(zh.EvidencePanel1->title(), QString::fromUtf8("第 2 步：失败时的页面"));
        QVERIFY(zh.EvidencePanel1->NoteLabel1->text().contains(QString::fromUtf8("已在此处截断")));
    }

    void aReportThatCannotBeWrittenIsToldInTheWindowsLanguage() {
        Profiles p;
        // No "missing" folder exists, so the report cannot be written there.
        const QString answer = p.dir.path() + QStringLiteral("/missing/report.html");
        ResultsWindow::Services services;
        services.askReportPath = [&](const QString&) { return answer; };
        ResultsWindow w([] { return script::Language::SimplifiedChinese; }, QDir::tempPath(), services);
        for (const auto& r : p.results)
            w.model().add(r);
        w.saveReportClick();
        // The file error in Chinese; the system's own reason is kept as the system gives it.
        const QString status = w.StatusLabel1->text();
        // The save goes through a temporary file beside the target, and it is that step that
        // fails. The path is shown with native separators.
        QVERIFY2(status.contains(QStringLiteral("无法在 ") + QDir::toNativeSeparators(answer) + QStringLiteral(" 旁创建临时文件：")),
                 qPrintable(status));
        // A failed save leaves no file at the chosen path.
        QVERIFY(!QFile::exists(answer));
    }

    // A report file that cannot be read (missing, or no report) is told in the window's language, and the
    // text follows a language switch; what the window showed stays.
    void aReportFileThatCannotBeReadIsToldInTheWindowsLanguage() {
        Profiles p;
        // The window reads its language through this variable each time, so changing it changes
        // what the next re-translation produces.
        script::Language language = script::Language::SimplifiedChinese;
        ResultsWindow w([&] { return language; }, QDir::tempPath(), {});
        w.model().add(p.results[1]);
        const QString missing = p.dir.path() + QStringLiteral("/missing.json");
        const QString notReport = p.dir.path() + QStringLiteral("/list.json");
        // The file is valid JSON, an array, but not a report.
        QVERIFY(platform::writeFileAtomically(notReport.toStdString(), "[1, 2]"));

        // A file that does not exist fails the read, and the status starts with the Chinese text
        // and the path.
        QVERIFY(!w.showReportFile(missing));
        QVERIFY2(w.StatusLabel1->text().startsWith(QString::fromUtf8("无法读取 ") + missing + QString::fromUtf8("：")),
                 qPrintable(w.StatusLabel1->text()));
        // The window is shown and keeps its earlier row even though the read failed.
        QVERIFY(w.isVisible());
        QCOMPARE(w.model().rowCount(), 1);

        const auto unread = w.showReportFile(notReport);
        QVERIFY(!unread);
        // The returned message stays English whatever the window's language; only the status is
        // translated.
        QCOMPARE(QString::fromStdString(unread.message()), QStringLiteral("cannot read ") + notReport + QStringLiteral(" as a report"));
        QCOMPARE(w.StatusLabel1->text(), QString::fromUtf8("无法将 ") + notReport + QString::fromUtf8(" 作为报告读取"));
        language = script::Language::English;
        // init left the box at 0, so setting 1 and then 0 is what produces a change; setting 0
        // alone would not emit one.
        languageWindow_->LangComboBox1->setCurrentIndex(1); // a language change reaches every window
        languageWindow_->LangComboBox1->setCurrentIndex(0);
        QTRY_COMPARE(w.StatusLabel1->text(), QStringLiteral("cannot read ") + notReport + QStringLiteral(" as a report"));
    }

    void saveHtmlReportWritesTheChosenFile() {
        Profiles p;
        QString answer;
        ResultsWindow::Services services;
        services.askReportPath = [&](const QString& suggested) {
            // A suggestion that is not report.html reads as a cancel, so a wrong suggested name
            // fails the test.
            if (!suggested.endsWith(QStringLiteral("/report.html")))
                return QString();
            return answer;
        };
        auto w = makeResults(services);
        QVERIFY(!w->SaveReportButton1->isEnabled()); // nothing to report yet
        for (const auto& r : p.results)
            w->model().add(r);

        answer.clear(); // cancelled: nothing written, nothing said
        w->saveReportClick();
        QVERIFY(w->StatusLabel1->text().isEmpty());

        // The out folder does not exist yet, so this save fails and writes nothing.
        answer = p.dir.path() + QStringLiteral("/out/report.html");
        w->saveReportClick();
        QVERIFY(w->StatusLabel1->text().contains(QStringLiteral("Cannot save the report")));
        QVERIFY(!QFile::exists(answer));

        QVERIFY(QDir(p.dir.path()).mkpath(QStringLiteral("out")));
        // Once the folder exists, a real click on the button takes the same path and succeeds.
        QTest::mouseClick(w->SaveReportButton1, Qt::LeftButton);
        QCOMPARE(w->StatusLabel1->text(), QStringLiteral("Report saved to ") + QDir::toNativeSeparators(answer));
        const std::string html = readFile(answer.toStdString());
        // rfind at position 0 checks that the file starts with the doctype.
        QVERIFY(html.rfind("<!DOCTYPE html>", 0) == 0);
        // The profile ID, the failure's text and the screenshot embedded as a base64 data URI must
        // all appear.
        for (const char* text : {">ok1<", "find :#login", "data:image/png;base64,"})
            QVERIFY2(html.find(text) != std::string::npos, text);
    }

    // A column per stored name, in the order first stored; "Save as CSV…" writes what --collect writes.
    void collectedValuesGetColumnsAndSaveAsCsv() {
        Profiles p;
        // ok1 stores balance first, so balance is the first extra column and status, first seen on
        // row a, is the second. a's own order does not change that.
        p.results[0].values = {{"balance", "12"}};
        p.results[1].values = {{"status", "=1+1"}, {"balance", "7"}};
        QString answer;
        ResultsWindow::Services services;
        services.askCsvPath = [&](const QString& suggested) {
            // As with the report, a path is given only when the suggested name is values.csv.
            return suggested.endsWith(QStringLiteral("/values.csv")) ? answer : QString();
        };
        auto w = makeResults(services);
        ResultsModel& model = w->model();
        QVERIFY(!w->SaveCsvButton1->isEnabled());
        for (const auto& r : p.results)
            model.add(r);
        QCOMPARE(model.columnCount(), ResultsModel::ColumnCount + 2);
        QCOMPARE(model.headerData(ResultsModel::ColumnCount, Qt::Horizontal).toString(), QStringLiteral("balance"));
        QCOMPARE(model.headerData(ResultsModel::ColumnCount + 1, Qt::Horizontal).toString(), QStringLiteral("status"));
        QCOMPARE(cell(model, 1, ResultsModel::ColumnCount), QStringLiteral("7"));
        QCOMPARE(cell(model, 1, ResultsModel::ColumnCount + 1), QStringLiteral("=1+1"));
        // Row b stored no values, so its cells are empty.
        QCOMPARE(cell(model, 2, ResultsModel::ColumnCount), QString());
        QCOMPARE(w->SaveCsvButton1->text(), QStringLiteral("Save as CSV…"));

        answer = p.dir.path() + QStringLiteral("/values.csv");
        QTest::mouseClick(w->SaveCsvButton1, Qt::LeftButton);
        QCOMPARE(w->StatusLabel1->text(), QStringLiteral("Values saved to ") + QDir::toNativeSeparators(answer));
        // The file starts with the UTF-8 byte order mark and ends lines with CRLF. Outcomes and
        // reasons are lowercase words, and "=1+1" gets a leading apostrophe so a spreadsheet does
        // not take it as a formula.
        QCOMPARE(QString::fromStdString(readFile(answer.toStdString())),
                 QString::fromUtf8("\xEF\xBB\xBFprofile_id,outcome,reason,balance,status\r\n"
                                   "ok1,ok,,12,\r\n"
                                   "a,failed,step 2 not-found: Can't find :#login,7,'=1+1\r\n"
                                   "b,not started,the run was stopped before this profile,,\r\n"));
        model.clear();
        // Clearing drops the value columns, back to the fixed ones.
        QCOMPARE(model.columnCount(), int(ResultsModel::ColumnCount));
    }

    void theWindowFollowsARunAndShowsItselfAtItsEnd() {
        WindowFixture f;
        f.systemLanguageIndex = 0;
        auto w = f.makeWindow();
        fillRows(*w, {"x"});
        ResultsWindow& results = w->results();
        QVERIFY(!results.isVisible());
        // The results window opens on demand from its button, without any run.
        QTest::mouseClick(w->ResultsButton1, Qt::LeftButton);
        QVERIFY(results.isVisible());
        results.hide();

        Profiles p;
        w->StartButton1Click();
        // f.runners records each run that is started. Its observer is fed from another thread, and
        // the rows arrive through the event loop, hence the QTRY after the join.
        auto run = f.runners.runs.at(0);
        std::thread t([&] {
            for (const auto& r : p.results)
                run->observer->profileFinished(r);
            run->observer->profileListFailed(runner::Reason(runner::ReasonId::ListAnswerUnreadable, {"invalid token"}));
        });
        t.join();
        QTRY_COMPARE(results.model().rowCount(), 3);
        QVERIFY(!results.isVisible()); // not before the run's end
        QVERIFY(results.SummaryLabel1->text().contains(QStringLiteral("running")));
        // A profile list failure is kept on the report rather than as a row.
        QVERIFY(results.model().report().profileListFailed);

        // finish runs on its own thread while QTRY spins the event loop, and the window shows
        // itself once the end reaches it.
        std::thread end([run] { run->finish(); });
        QTRY_VERIFY(results.isVisible());
        end.join();
        QVERIFY(!results.SummaryLabel1->text().contains(QStringLiteral("running")));
        QVERIFY(!results.model().report().startedAt.empty());
        QVERIFY(results.model().report().wallMilliseconds >= 0);
        // The run went to its end, so it is not marked interrupted.
        QVERIFY(!results.model().report().interrupted);

        // The next run starts empty.
        w->StartButton1Click();
        // Starting again empties the rows and resets the list failure flag.
        QTRY_COMPARE(results.model().rowCount(), 0);
        QVERIFY(!results.model().report().profileListFailed);
        // Stop is asked for before the second run reports. When it finishes, the report is marked
        // interrupted and the summary says stopped.
        w->StopButton1Click();
        auto second = f.runners.runs.at(1);
        std::thread stopped([&] {
            second->observer->profileFinished(p.results[2]);
            second->finish();
        });
        QTRY_COMPARE(results.model().rowCount(), 1);
        stopped.join();
        QTRY_VERIFY(results.model().report().interrupted);
        QVERIFY(results.SummaryLabel1->text().contains(QStringLiteral("stopped")));
    }

    void captionsFollowTheLanguage() {
        Profiles p;
        auto w = makeResults();
        w->model().add(p.results[1]);
        QCOMPARE(w->windowTitle(), QStringLiteral("Results"));
        // The main window's box drives every window's captions, including the model's header and
        // status cells; the main window's own results button and checkbox switch with it.
        languageWindow_->LangComboBox1->setCurrentIndex(1);
        QTRY_COMPARE(w->windowTitle(), QString::fromUtf8("结果"));
        QCOMPARE(w->CopyIdsButton1->text(), QString::fromUtf8("复制失败的ID"));
        QCOMPARE(w->model().headerData(ResultsModel::StatusColumn, Qt::Horizontal).toString(),
                 QString::fromUtf8("状态"));
        QCOMPARE(cell(w->model(), 0, ResultsModel::StatusColumn), QString::fromUtf8("失败"));
        QCOMPARE(languageWindow_->ResultsButton1->text(), QString::fromUtf8("结果"));
        QCOMPARE(languageWindow_->FailShotCheckBox1->text(), QString::fromUtf8("失败时截图"));
    }

    // The reasons a row shows and the saved report follow the window's language; the driver's text stays.
    void reasonsAndTheSavedReportFollowTheLanguage() {
        Profiles p;
        script::Language language = script::Language::English;
        const QString saved = p.dir.path() + QStringLiteral("/zh.html");
        ResultsWindow::Services services;
        services.askReportPath = [&](const QString&) { return saved; };
        ResultsWindow w([&] { return language; }, QDir::tempPath(), services);
        runner::ProfileResult refused;
        refused.profileId = "r";
        refused.listIndex = 3;
        // This reason takes no arguments. listIndex 3 places r after a and b, so the rows are a,
        // b, r.
        refused.error = runner::Reason(runner::ReasonId::StartRequestFailed);
        for (const auto& r : {p.results[1], p.results[2], refused})
            w.model().add(r);
        const QStringList english{"Step 2 (FindElementByID): Can't find :#login",
                                  "the run was stopped before this profile", "the profile start request failed"};
        for (int row = 0; row < 3; ++row)
            QCOMPARE(cell(w.model(), row, ResultsModel::FailureColumn), english[row]);

        // Changing the variable alone changes nothing shown. The box switch, a real change since
        // init left it at 0, makes the window re-translate.
        language = script::Language::SimplifiedChinese;
        languageWindow_->LangComboBox1->setCurrentIndex(1);
        QTRY_COMPARE(w.windowTitle(), QString::fromUtf8("结果"));
        // Only the tool's own texts change; the driver's "Can't find :#login" stays as it came.
        const QStringList chinese{QString::fromUtf8("第 2 步（FindElementByID）：Can't find :#login"),
                                  QString::fromUtf8("运行在此配置文件开始前已停止"),
                                  QString::fromUtf8("启动配置文件的请求失败")};
        for (int row = 0; row < 3; ++row)
            QCOMPARE(cell(w.model(), row, ResultsModel::FailureColumn), chinese[row]);

        w.saveReportClick();
        QCOMPARE(w.StatusLabel1->text(), QString::fromUtf8("报告已保存到 ") + QDir::toNativeSeparators(saved));
        const QString html = QString::fromStdString(readFile(saved.toStdString()));
        // The saved report declares zh-CN, carries the Chinese reasons, and escapes the apostrophe
        // in the driver's text as &apos;.
        for (const QString& text : {QStringLiteral("<html lang=\"zh-CN\">"), chinese[1], chinese[2],
                                    QString::fromUtf8("<b>第 2 步（FindElementByID）未找到</b>：Can&apos;t find :#login")})
            QVERIFY2(html.contains(text), qPrintable(text));
    }

private:
    std::unique_ptr<TZelvaneFrm> languageWindow_; // holds the translators that switch every window's captions
};

ZELVANE_SHELL_TEST(ResultsTest);
#include "results_test.moc"
