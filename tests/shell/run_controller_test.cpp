// The run controller without a window: starting and stopping runners, the blocking hand-over of log
// lines and its cut, only the current run's end counting, releasing finished runners, progress of the
// current run only.
#include "shell_test_registry.h"
#include "shell_test_support.h"

#include "shell/run_controller.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

using namespace zelvane;
using namespace zelvane::shell;
using namespace zelvane::shell::testing;

namespace {

// A controller with fake runners, and what it said.
struct ControllerFixture {
    // Keeps every runner the factory made, in creation order, so tests reach them as runs[0],
    // runs[1] and so on.
    FakeRunnerLog runners;
    runner::StringTable strings{script::Language::English};
    // Declared after runners and strings because members are built in declaration order and the
    // controller is built from both.
    RunController controller{runners.factory(), strings};
    QStringList lines;
    // Counts currentRunEnded signals. A run that was stopped, or replaced before it ended, must
    // leave this count unchanged.
    int endings = 0;

    // The connections are made before any test calls start, so no line or end signal is missed.
    ControllerFixture() {
        QObject::connect(&controller, &RunController::logLine,
                         [this](const std::string& line) { lines << QString::fromStdString(line); });
        QObject::connect(&controller, &RunController::currentRunEnded, [this] { ++endings; });
    }
};

} // namespace

class RunControllerTest : public QObject {
    Q_OBJECT
private slots:
    // A started run gives its settings to the runner unchanged, counts as active and current, and
    // shows as running in progress.
    void startGivesTheSettingsAndStarts() {
        ControllerFixture f;
        runner::RunSettings settings;
        settings.FactionList = "[]";
        settings.FBrennixIP = "10.0.0.1";
        QVERIFY(f.controller.start(settings));
        QCOMPARE(f.runners.runs.size(), 1u);
        QVERIFY(f.runners.runs[0]->started);
        QCOMPARE(f.runners.runs[0]->settings.FBrennixIP, std::string("10.0.0.1"));
        QCOMPARE(f.controller.activeRunCount(), 1);
        QVERIFY(f.controller.hasCurrentRun());
        QVERIFY(f.controller.progress().running);
        QVERIFY(f.controller.anyRunGoing());
    }

    // Three ways of getting no runner: kind 0 leaves the factory empty, kind 1 throws, and kind 2
    // returns a null handle.
    void aRunnerThatCannotBeCreatedIsNoRun_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("no factory") << 0;
        QTest::newRow("factory throws") << 1;
        QTest::newRow("factory gives none") << 2;
    }
    void aRunnerThatCannotBeCreatedIsNoRun() {
        QFETCH(int, kind);
        RunnerFactory factory;
        if (kind == 1)
            factory = [](const runner::RunSettings&, runner::RunObserver&,
                         const runner::StringTable&) -> std::unique_ptr<RunHandle> {
                throw std::runtime_error("no thread");
            };
        else if (kind == 2)
            factory = [](const runner::RunSettings&, runner::RunObserver&, const runner::StringTable&) {
                return std::unique_ptr<RunHandle>();
            };
        runner::StringTable strings(script::Language::English);
        RunController controller(factory, strings);
        QStringList lines;
        QObject::connect(&controller, &RunController::logLine,
                         [&](const std::string& line) { lines << QString::fromStdString(line); });
        // Each kind makes start return false and leaves no current run, no active count and no
        // running progress.
        QVERIFY(!controller.start(runner::RunSettings{}));
        // The factory's reason reaches the log; a failure without one says nothing.
        QCOMPARE(lines, kind == 1 ? QStringList{QStringLiteral("The run could not start: no thread")} : QStringList{});
        QCOMPARE(controller.activeRunCount(), 0);
        QVERIFY(!controller.hasCurrentRun());
        QVERIFY(!controller.progress().running);
    }

    // A stopped run may still be finishing on its own thread when the next run starts. Both must
    // be kept apart.
    void stopThenStartWhileTheOldRunFinishes() {
        ControllerFixture f;
        QVERIFY(f.controller.start(runner::RunSettings{}));
        // stop terminates the runner at once and drops it as the current run. It is released only
        // later, once it has finished.
        f.controller.stop();
        auto first = f.runners.runs.at(0);
        QVERIFY(first->terminated);
        QVERIFY(!f.controller.hasCurrentRun());
        QVERIFY(!f.controller.progress().running);
        QVERIFY(f.controller.start(runner::RunSettings{}));
        auto second = f.runners.runs.at(1);
        QVERIFY(!second->terminated);

        // The stopped run ends: its lines still come, but it is not the current run's end.
        std::thread t([first] {
            // log blocks this worker until the main thread has handled the line. The QTRY below
            // runs the event loop, and t.join follows it because joining first would never return.
            first->observer->log("old run ends");
            first->finish();
        });
        QTRY_VERIFY(first->released);
        t.join();
        // The old run's finish left the end count at 0 and did not clear the new current run.
        QCOMPARE(f.endings, 0);
        QVERIFY(f.controller.hasCurrentRun());
        QCOMPARE(f.lines, QStringList{QStringLiteral("old run ends")});

        // The current run finishing is the one end that counts. The endings count goes from 0 to
        // 1.
        std::thread t2([second] { second->finish(); });
        QTRY_COMPARE(f.endings, 1);
        t2.join();
        QTRY_VERIFY(second->released);
        // Both runners are released once finished, so nothing is active or going.
        QCOMPARE(f.controller.activeRunCount(), 0);
        QVERIFY(!f.controller.anyRunGoing());
    }

    void aFinishedCallBeforeTheThreadEndsIsReleasedLater() {
        ControllerFixture f;
        QVERIFY(f.controller.start(runner::RunSettings{}));
        auto run = f.runners.runs.at(0);
        // Because the runner's thread has not yet left, the end is counted at once but the runner
        // is not released.
        run->observer->finished(); // on the main thread: handled at once, the thread has not left yet
        QCOMPARE(f.endings, 1);
        QVERIFY(!f.controller.hasCurrentRun());
        // 20 ms of event handling shows that the release waits on the runner, not on time.
        QTest::qWait(20);
        QVERIFY(!run->released);
        QCOMPARE(f.controller.activeRunCount(), 1);
        // Only once this marks the thread as left does the controller release the runner and drop
        // the active count from 1 to 0.
        run->finished = true;
        QTRY_VERIFY(run->released);
        QCOMPARE(f.controller.activeRunCount(), 0);
    }

    void logReturnsOnlyAfterTheLineIsHandled() {
        ControllerFixture f;
        QVERIFY(f.controller.start(runner::RunSettings{}));
        auto run = f.runners.runs.at(0);
        std::atomic<int> handled{0};
        // An atomic count of handled lines, since the worker thread reads it while the main thread
        // raises it.
        QObject::connect(&f.controller, &RunController::logLine, [&](const std::string&) { ++handled; });
        std::vector<int> seenAfterReturn;
        std::thread t([&] {
            for (int i = 0; i < 50; ++i) {
                run->observer->log("line " + std::to_string(i));
                // This is read right after log returns. If log returned early, the value could lag
                // behind the number of lines sent.
                seenAfterReturn.push_back(handled.load());
            }
        });
        QTRY_COMPARE(f.lines.size(), 50);
        t.join();
        for (int i = 0; i < 50; ++i)
            QVERIFY2(seenAfterReturn[static_cast<std::size_t>(i)] >= i + 1,
                     "log() returned before its line was handled");
        QCOMPARE(f.lines.last(), QStringLiteral("line 49"));
    }

    // cutAndTerminate must free a worker stuck in log even though the main thread never runs its
    // event loop.
    void cuttingTheHandOverReleasesABlockedRunner() {
        ControllerFixture f;
        QVERIFY(f.controller.start(runner::RunSettings{}));
        auto run = f.runners.runs.at(0);
        std::promise<void> entered;
        std::thread t([&] {
            // Signals that the worker is running. It may reach log before or after the cut, and
            // both orders must return.
            entered.set_value();
            run->observer->log("never shown"); // the main thread does not handle events meanwhile
            run->observer->log("nor this");
            run->observer->finished();
        });
        entered.get_future().wait();
        f.controller.cutAndTerminate();
        t.join(); // returns without the main thread ever handling the hand-over
        QVERIFY(run->terminated);
        // Any hand-over still queued is flushed here, yet no line appears and no end is counted.
        QCoreApplication::processEvents();
        QVERIFY(f.lines.isEmpty());
        QCOMPARE(f.endings, 0);
    }

    // Results come from the latest run only, and keep coming after it was stopped, up to its end.
    void resultsFollowTheLatestRunThroughAStop() {
        ControllerFixture f;
        QStringList seen;
        std::vector<bool> ends;
        // starts counts resultsStarted, one for each start. listFailures counts profileListFailed.
        int starts = 0, listFailures = 0;
        QObject::connect(&f.controller, &RunController::resultsStarted, [&] { ++starts; });
        QObject::connect(&f.controller, &RunController::profileFinished,
                         [&](const runner::ProfileResult& r) { seen << QString::fromStdString(r.profileId); });
        QObject::connect(&f.controller, &RunController::profileListFailed, [&] { ++listFailures; });
        // resultsEnded carries whether the run was stopped; each element records one end.
        QObject::connect(&f.controller, &RunController::resultsEnded, [&](bool stopped) { ends.push_back(stopped); });
        // Builds a result carrying only its profile ID, which is all the checks look at.
        auto result = [](const char* id) {
            runner::ProfileResult r;
            r.profileId = id;
            return r;
        };

        QVERIFY(f.controller.start(runner::RunSettings{}));
        f.controller.stop();
        auto old = f.runners.runs.at(0);
        QVERIFY(f.controller.start(runner::RunSettings{}));
        auto run = f.runners.runs.at(1);
        QCOMPARE(starts, 2);
        // The stale run's result, list failure and finish are all dropped. Only the latest run's
        // "p1" arrives.
        std::thread t([&] {
            old->observer->profileFinished(result("stale"));
            old->observer->profileListFailed(runner::Reason(runner::ReasonId::ListAnswerUnreadable, {"x"}));
            old->finish();
            run->observer->profileFinished(result("p1"));
        });
        QTRY_COMPARE(seen, QStringList{QStringLiteral("p1")});
        t.join();
        // The old run's finish did not end results, since it was no longer the latest run.
        QVERIFY(ends.empty());
        QCOMPARE(listFailures, 0);

        // Once stopped, the run stays the latest for results, so its later reports still arrive.
        f.controller.stop();
        std::thread t2([&] {
            run->observer->profileFinished(result("p2"));
            run->observer->profileListFailed(runner::Reason(runner::ReasonId::ListAnswerUnreadable, {"x"}));
            run->finish();
        });
        // The stopped latest run's finish ends results once, with stopped set to true.
        QTRY_COMPARE(ends, std::vector<bool>{true});
        t2.join();
        QCOMPARE(seen, (QStringList{QStringLiteral("p1"), QStringLiteral("p2")}));
        QCOMPARE(listFailures, 1);
        QCOMPARE(f.endings, 0); // the stopped run was no longer the current one
    }

    void progressFollowsOnlyTheCurrentRun() {
        ControllerFixture f;
        // The spy counts every progressChanged so the final check can prove the stale report added
        // none.
        QSignalSpy changes(&f.controller, &RunController::progressChanged);
        QVERIFY(f.controller.start(runner::RunSettings{}));
        f.controller.stop();
        auto old = f.runners.runs.at(0);
        QVERIFY(f.controller.start(runner::RunSettings{}));
        auto run = f.runners.runs.at(1);
        // The worker is joined before any event handling, so these calls return without waiting
        // for the main thread, unlike log. Their effect arrives when the QTRY runs events.
        std::thread t([old, run] {
            old->observer->profileStarted(5, 9, "stale");
            run->observer->profileStarted(1, 3, "p2");
            run->observer->stepStarted(0, 4, script::ActionType::atClick);
        });
        t.join();
        QTRY_VERIFY(f.controller.progress().inStep);
        const RunProgress& p = f.controller.progress();
        QVERIFY(p.running && p.inProfile);
        // The values are passed through as given: profile 1 of 3, "p2", and step 0 of 4.
        QCOMPARE(p.profileIndex, 1u);
        QCOMPARE(p.profileCount, 3u);
        QCOMPARE(p.profileId, std::string("p2"));
        QCOMPARE(p.stepIndex, 0u);
        QCOMPARE(p.stepCount, 4u);
        // start, stop, start, profile, step: the stale run's report changed nothing.
        QCOMPARE(changes.size(), 5);
        // finish on the main thread is handled at once, so running is false with no wait.
        run->finish();
        QVERIFY(!f.controller.progress().running);
    }
};

ZELVANE_SHELL_TEST(RunControllerTest);
#include "run_controller_test.moc"
