#pragma once
// The runs started from the window: it creates each runner through the factory, starts and stops it,
// hands its log lines over to the main thread (blocking, cut at close), follows the current run's
// progress and releases a runner once its thread has left the run. Only the current run (the last one
// started and not stopped) ends the run as the window sees it; a stopped run finishes its step in the
// background and is released then. The latest run started, stopped or not, also reports its profiles'
// results until its own end, so a results view can show every profile of it. No widgets: the window
// listens to the signals.
// Main thread only; the runners' observers call back through the hand-over.

#include "runner/run_observer.h"
#include "runner/run_settings.h"
#include "runner/string_table.h"
#include "shell/run_bridge.h"

#include <QObject>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zelvane::shell {

// Where the current run is, as its runner last reported it.
struct RunProgress {
    std::size_t profileIndex = 0, profileCount = 0, stepIndex = 0, stepCount = 0;
    std::string profileId;
    bool running = false, inProfile = false, inStep = false;
    std::vector<runner::InFlightProfile> inFlight; // with several profiles at once; empty otherwise
};

class RunController : public QObject {
    Q_OBJECT
public:
    // strings is handed to every runner and must outlive this controller.
    RunController(RunnerFactory factory, const runner::StringTable& strings, QObject* parent = nullptr);
    // Cuts the hand-over and terminates every runner, then waits for the runners' threads.
    ~RunController() override;

    // Creates a runner for settings, makes it the current run and starts it. False when no runner was
    // created (no factory, the factory failed or gave none) or it could not start; a failure with a reason
    // (the factory's error, no thread for the run) is said on logLine.
    bool start(const runner::RunSettings& settings);
    // Terminates the current run; it is no longer current.
    void stop();
    // Cuts every runner's hand-over and asks every runner to terminate (closing does this).
    void cutAndTerminate();

    // Runs started and not yet released; whether the current one exists; whether any runner's thread
    // is still in its run.
    int activeRunCount() const { return static_cast<int>(runs_.size()); }
    bool hasCurrentRun() const { return currentRunId_ != 0; }
    bool anyRunGoing() const;
    const RunProgress& progress() const { return progress_; }

signals:
    // A log line of any run; the runner waits in log() until the receivers have returned.
    void logLine(const std::string& line);
    // The current run has ended by itself.
    void currentRunEnded();
    void progressChanged(const zelvane::shell::RunProgress& progress);
    // The latest run: a new one has started (earlier results are void), one of its profiles has ended
    // (in the order they end), its profile list could not be read, and its last call (stopped: Stop was
    // pressed while it was current). A stopped run keeps reporting the profiles it skips.
    void resultsStarted();
    void profileFinished(const zelvane::runner::ProfileResult& result);
    void profileListFailed(const zelvane::runner::Reason& why);
    void resultsEnded(bool stopped);

private:
    class Observer;
    struct RunSlot {
        int id = 0;
        std::unique_ptr<runner::RunObserver> observer;
        std::unique_ptr<RunHandle> runner; // destroyed before its observer
        bool finishedSeen = false;         // the run's last call has been handled
        bool stopped = false;              // Stop was pressed while it was the current run
    };

    void runLog(const std::string& line);
    void runFinished(int runId);
    void runProfileStarted(int runId, std::size_t index, std::size_t count, const std::string& profileId);
    void runStepStarted(int runId, std::size_t index, std::size_t count);
    void runInFlight(int runId, const std::vector<runner::InFlightProfile>& profiles);
    void runProfileFinished(int runId, const runner::ProfileResult& result);
    void runProfileListFailed(int runId, const runner::Reason& why);
    void reapFinishedRuns();
    void setRunning(bool running);

    RunnerFactory factory_;
    const runner::StringTable& strings_;
    std::shared_ptr<HandOverGate> gate_;
    std::vector<std::unique_ptr<RunSlot>> runs_;
    int currentRunId_ = 0;
    int latestRunId_ = 0; // the last run started, current or stopped, until the next one starts
    int nextRunId_ = 1;
    RunProgress progress_;
};

} // namespace zelvane::shell
