// A night's run through the window: many profiles of a 10-step script at once against instant fakes
// (local API, browser endpoint, and a driver executable that answers WebDriver commands at once), with a
// Sleeper that does not wait, started with the window's Start and stopped with its Stop. Measures the
// window's resident memory at profile 100 and when Stop is pressed, the longest lateness of a 5 ms timer
// while the log streams (an event-loop stall), the log box's line count, how long Stop takes to end the
// run, and open files and threads before and after.
//
//   window_soak [profiles] [parallel] [stop at]        (default 1000 8 900; run under xvfb-run)
//
// The driver executable is this program itself: started as "window_soak --port=N" it serves the fake
// WebDriver protocol on 127.0.0.1:N until it is terminated.

#include "bench_process.h"
#include "support/fake_profile_service.h"
#include "runner/runner.h"
#include "shell/main_window.h"
#include "shell/run_bridge.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <string>

using namespace zelvane;

namespace {

class SoakRun final : public shell::RunHandle {
public:
    SoakRun(const runner::RunSettings& settings, runner::RunObserver& observer, const runner::StringTable& strings,
            platform::Sleeper& sleeper)
        : thread_(settings, observer, strings, sleeper) {}
    void Start() override { thread_.Start(); }
    void Terminate() override { thread_.Terminate(); }
    bool Terminated() const override { return thread_.Terminated(); }
    bool Finished() const override { return thread_.Finished(); }

private:
    runner::TBxZelrunThread thread_;
};

constexpr const char* kScript = R"([{"content":"250","type":2},{"content":"kw","type":4},{"content":"abc","type":6},)"
                                R"({"content":"btn","type":7},{"content":"return 1","type":10},)"
                                R"({"content":"2","type":12},{"content":"//a","type":5},{"type":14},)"
                                R"({"content":"href","type":16},{"content":"0","type":3}])";

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strncmp(argv[1], "--port=", 7) == 0)
        return bench::serveFakeDriver(std::atoi(argv[1] + 7));

    QApplication app(argc, argv);
    const int profiles = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int parallel = argc > 2 ? std::atoi(argv[2]) : 8;
    const int stopAt = argc > 3 ? std::atoi(argv[3]) : 900;
    const std::string self = bench::ownExecutable();
    if (self.empty() || profiles < 100 || parallel < 1 || parallel > runner::kMaxParallel)
        return 2;

    test::FakeHttpServer browser([](const test::RecordedRequest&) { return test::FakeResponse{200, "[]"}; });
    const std::string startAnswer =
        R"({"status":"OK","value":")" + browser.baseUrl() + R"(","chromedriver":")" + self + "\"}";
    test::FakeProfileService localApi([&](const std::string&) { return test::FakeResponse{200, startAnswer}; });

    QTemporaryDir dir;
    bench::ZeroSleeper sleeper;
    shell::ShellServices services;
    services.runnerFactory = [&sleeper](const runner::RunSettings& settings, runner::RunObserver& observer,
                                        const runner::StringTable& strings) {
        return std::unique_ptr<shell::RunHandle>(std::make_unique<SoakRun>(settings, observer, strings, sleeper));
    };
    services.endProcess = [] {};
    services.systemLanguageIndex = 0;
    shell::TZelvaneFrm window(platform::AppPaths{dir.path().toStdString()}, std::move(services));
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    window.ImportJsonConfig(kScript);
    std::string ids;
    for (int i = 0; i < profiles; ++i)
        ids += (i ? ";p" : "p") + std::to_string(i);
    window.BXIPEdit1->setText(QStringLiteral("127.0.0.1"));
    window.BXPortEdit1->setText(QString::number(localApi.port()));
    window.ProfilelistButton1->setChecked(true);
    window.ProfileidListEdit1->setText(QString::fromStdString(ids));
    window.ParallelSpinBox1->setValue(parallel);
    QTest::qWait(200);

    // The event loop's stalls: how late a 5 ms timer fires while the log streams (until Stop).
    QElapsedTimer tick;
    qint64 longestStallMs = 0;
    int stallAtProfile = 0, stallsOver100 = 0;
    int finished = 0;
    QTimer stallTimer;
    stallTimer.setInterval(5);
    QObject::connect(&stallTimer, &QTimer::timeout, &window, [&] {
        const qint64 late = tick.restart() - 5;
        if (late >= 100)
            ++stallsOver100;
        if (late > longestStallMs) {
            longestStallMs = late;
            stallAtProfile = finished;
        }
    });

    const long rssBefore = bench::rssKb();
    const int filesBefore = bench::openFiles();
    const int threadsBefore = bench::threadCount();
    long rssAt100 = -1, rssAtStop = -1;
    QElapsedTimer stopClock;
    qint64 stopTookMs = -1;
    QEventLoop loop;
    shell::RunController& runs = window.runController();
    QObject::connect(&runs, &shell::RunController::profileFinished, &window, [&](const runner::ProfileResult&) {
        ++finished;
        if (finished == 100)
            rssAt100 = bench::rssKb();
        if (finished == stopAt) {
            stallTimer.stop(); // the log has streamed; what follows is the end of the run
            rssAtStop = bench::rssKb();
            stopClock.start();
            window.StopButton1Click();
        }
    });
    QObject::connect(&runs, &shell::RunController::resultsEnded, &window, [&](bool) {
        if (stopClock.isValid())
            stopTookMs = stopClock.elapsed();
        loop.quit();
    });


    QElapsedTimer wall;
    wall.start();
    tick.start();
    stallTimer.start();
    window.StartButton1Click();
    loop.exec();
    stallTimer.stop();
    const double wallS = static_cast<double>(wall.elapsed()) / 1000.0;
    // The stopped run's thread leaves once its last call is handled.
    for (int i = 0; i < 500 && runs.anyRunGoing(); ++i)
        QTest::qWait(10);
    QTest::qWait(100);
    const int logLines = window.Memo1->document()->blockCount();
    const long rssEnd = bench::rssKb();
    const int filesEnd = bench::openFiles();
    const int threadsEnd = bench::threadCount();
    const int children = bench::childProcesses();

    std::printf("window soak: %d profiles x 10 steps, %d at once, Stop at profile %d; %d profiles reported, wall "
                "%.1f s\n",
                profiles, parallel, stopAt, finished, wallS);
    std::printf("RSS: %ld kB before, %ld kB at profile 100, %ld kB at Stop, %ld kB at the end: growth %ld kB from "
                "profile 100 to Stop (goal < 20480 kB)\n",
                rssBefore, rssAt100, rssAtStop, rssEnd, rssAtStop - rssAt100);
    std::printf("longest event-loop stall: %lld ms, after profile %d; %d stalls of 100 ms or more (goal: none); log "
                "box: %d lines; Stop ended the run in %lld ms\n",
                static_cast<long long>(longestStallMs), stallAtProfile, stallsOver100, logLines,
                static_cast<long long>(stopTookMs));
    std::printf("open files: %d before, %d after; threads: %d before, %d after; child processes left: %d\n",
                filesBefore, filesEnd, threadsBefore, threadsEnd, children);
    const bool ok = finished == profiles && rssAtStop - rssAt100 < 20480 && longestStallMs < 100 &&
                    stopTookMs >= 0 && filesEnd <= filesBefore && threadsEnd <= threadsBefore && children == 0;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    window.runController().cutAndTerminate();
    return ok ? 0 : 1;
}
