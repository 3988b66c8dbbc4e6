// Window benchmarks, each against a baseline measured in the same run:
//   start-up: constructing and showing the main window vs. an empty QMainWindow; idle RSS after it
//   log: 100,000 lines through the runner's blocking hand-over vs. appending them on the main thread,
//        with the number of log repaints while the lines arrive
//   script: import and export of a 10,000-row script through the window's model vs. the core on a
//           plain row vector
// Usage: gui_measure [--lines N] [--rows N]   (run under xvfb-run, or QT_QPA_PLATFORM=offscreen)
#include "shell/main_window.h"

#include "script/action_list.h"

#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <time.h>

using namespace zelvane;
using Clock = std::chrono::steady_clock;

namespace {

double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long rssKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

class PaintCounter : public QObject {
public:
    std::atomic<int> paints{0};
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A run that only hands its observer to the benchmark.
struct CapturedRun : shell::RunHandle {
    void Start() override {}
    void Terminate() override {}
    bool Terminated() const override { return false; }
    bool Finished() const override { return true; }
};

std::string scriptOf(int rows) {
    std::string text = "[";
    for (int i = 0; i < rows; ++i) {
        if (i)
            text += ',';
        text +=
            "{\"content\":\"//div[@id=\\\"row" + std::to_string(i) + "\\\"]\",\"type\":" + std::to_string(i % 18) + "}";
    }
    return text + "]";
}

} // namespace

int main(int argc, char** argv) {
    const auto processStart = Clock::now();
    QApplication app(argc, argv);
    int lines = 100000, rows = 10000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--lines")
            lines = std::stoi(argv[i + 1]);
        if (std::string(argv[i]) == "--rows")
            rows = std::stoi(argv[i + 1]);
    }
    QTemporaryDir dir;
    const platform::AppPaths paths{dir.path().toStdString()};

    // --- start-up ---------------------------------------------------------------------------------
    auto t0 = Clock::now();
    {
        QMainWindow bare;
        bare.resize(780, 657);
        bare.show();
        (void)QTest::qWaitForWindowExposed(&bare);
    }
    const double bareMs = msSince(t0);

    runner::RunObserver* observer = nullptr;
    shell::ShellServices services;
    services.runnerFactory = [&](const runner::RunSettings&, runner::RunObserver& o, const runner::StringTable&) {
        observer = &o;
        return std::unique_ptr<shell::RunHandle>(std::make_unique<CapturedRun>());
    };
    services.endProcess = [] {};
    t0 = Clock::now();
    shell::TZelvaneFrm window(paths, std::move(services));
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    const double windowMs = msSince(t0);
    const double sinceProcessMs = msSince(processStart);
    QTest::qWait(200);
    const long idleRss = rssKiB();
    std::printf("start-up: window shown in %.1f ms (empty QMainWindow %.1f ms, ratio %.2f); %.1f ms since main; "
                "idle RSS %ld KiB\n",
                windowMs, bareMs, windowMs / bareMs, sinceProcessMs, idleRss);

    // --- log hand-over ------------------------------------------------------------------------------
    window.ImportJsonConfig(R"([{"content":"x","type":7}])");
    window.StartButton1Click();
    // What the box holds before the run's lines (an empty box still counts one block).
    const int before = window.Memo1->document()->isEmpty() ? 0 : window.Memo1->document()->blockCount();
    PaintCounter painter;
    window.Memo1->viewport()->installEventFilter(&painter);
    std::atomic<bool> done{false};
    double cpu0 = cpuMs();
    t0 = Clock::now();
    std::thread run([&] {
        for (int i = 0; i < lines; ++i)
            observer->log("2026-12-13 09:00:00 step " + std::to_string(i) + " :FindElementByXPath //div[@id=\"x\"]");
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    run.join();
    const double handOverMs = msSince(t0);
    const double handOverCpu = cpuMs() - cpu0;
    const int paints = painter.paints;
    const int shown = window.Memo1->document()->blockCount();
    // The box keeps the last shell::kLogViewLines lines: every line of the run when they fit, else the last
    // ones, among them (once it is reached) the one notice that older lines were dropped, until later lines
    // push that out too. Either way the last line is the run's last, and the run's lines are in order.
    const int appended = before + lines + (before + lines > shell::kLogViewLines ? 1 : 0);
    const int expectedShown = std::min(appended, shell::kLogViewLines);
    // At least this many of the run's last lines are in view (the rest of the box: lines from before the
    // run, and the notice).
    const int runLinesInView = std::max(0, std::min(lines, expectedShown - before - 1));
    bool inOrder = true;
    {
        int step = lines - 1, seen = 0, others = 0;
        for (QTextBlock block = window.Memo1->document()->lastBlock(); block.isValid() && seen < runLinesInView;
             block = block.previous()) {
            const QString text = block.text();
            if (!text.contains(QStringLiteral(":FindElementByXPath"))) { // the notice
                inOrder = inOrder && ++others <= 1;
                continue;
            }
            inOrder = inOrder && text.contains(QStringLiteral(" step %1 :").arg(step));
            --step;
            ++seen;
        }
        inOrder = inOrder && seen == runLinesInView;
    }

    QPlainTextEdit direct;
    direct.resize(700, 150);
    direct.setUndoRedoEnabled(false);
    direct.show();
    cpu0 = cpuMs();
    t0 = Clock::now();
    for (int i = 0; i < lines; ++i)
        direct.appendPlainText(QString::fromStdString("2026-12-13 09:00:00 step " + std::to_string(i) +
                                                      " :FindElementByXPath //div[@id=\"x\"]"));
    QCoreApplication::processEvents();
    const double directMs = msSince(t0);
    const double directCpu = cpuMs() - cpu0;
    std::printf("log: %d lines through the hand-over in %.0f ms (%.0f ms CPU) = %.0f lines/s (%d lines kept, %d "
                "repaints meanwhile); direct append %.0f ms (%.0f ms CPU) = %.0f lines/s; ratio %.2f; RSS %ld KiB\n",
                lines, handOverMs, handOverCpu, lines / (handOverMs / 1000), shown, paints, directMs, directCpu,
                lines / (directMs / 1000), handOverMs / directMs, rssKiB());

    // --- script import and export -------------------------------------------------------------------
    const std::string text = scriptOf(rows);
    window.actionList().clear();
    t0 = Clock::now();
    window.ImportJsonConfig(text);
    QCoreApplication::processEvents();
    const double importMs = msSince(t0);
    t0 = Clock::now();
    const std::string exported = window.ReadListViewToJson();
    const double exportMs = msSince(t0);

    std::vector<script::ActionRow> plain;
    t0 = Clock::now();
    script::ImportJsonConfig(plain, text, script::Language::English);
    const double coreImportMs = msSince(t0);
    t0 = Clock::now();
    const std::string coreExported = script::ReadListViewToJson(plain);
    const double coreExportMs = msSince(t0);
    std::printf("script: %d rows (%zu bytes): import %.1f ms, export %.1f ms through the window; core alone %.1f / "
                "%.1f ms; ratios %.2f / %.2f; same text %s\n",
                window.actionList().count(), text.size(), importMs, exportMs, coreImportMs, coreExportMs,
                importMs / coreImportMs, exportMs / coreExportMs, exported == coreExported ? "yes" : "NO");

    window.runController().cutAndTerminate();
    std::printf("log box: %d lines kept of %d appended (cap %d), expected %d; the run's last lines in order: %s\n",
                shown, appended, shell::kLogViewLines, expectedShown, inOrder ? "yes" : "NO");
    return exported == coreExported && shown == expectedShown && inOrder ? 0 : 1;
}
