#include "shell/run_controller.h"

#include <QTimer>

#include <system_error>

namespace zelvane::shell {

// A run's reports, handed to the controller on its thread. Log lines and the end wait until they have
// been handled (or the hand-over is cut); progress is posted without waiting.
class RunController::Observer : public runner::RunObserver {
public:
    Observer(RunController* controller, std::shared_ptr<HandOverGate> gate, int runId)
        : controller_(controller), gate_(std::move(gate)), runId_(runId) {}

    void log(const std::string& line) override {
        handOver(controller_, gate_, [c = controller_, line] { c->runLog(line); });
    }
    void finished() override {
        handOver(controller_, gate_, [c = controller_, id = runId_] { c->runFinished(id); });
    }
    void profileStarted(std::size_t index, std::size_t count, const std::string& profileId) override {
        postToMain(controller_, gate_, [c = controller_, id = runId_, index, count, profileId] {
            c->runProfileStarted(id, index, count, profileId);
        });
    }
    void stepStarted(std::size_t index, std::size_t count, script::ActionType) override {
        postToMain(controller_, gate_,
                   [c = controller_, id = runId_, index, count] { c->runStepStarted(id, index, count); });
    }

    void inFlight(const std::vector<runner::InFlightProfile>& profiles) override {
        postToMain(controller_, gate_, [c = controller_, id = runId_, profiles] { c->runInFlight(id, profiles); });
    }
    // Posted like progress; they reach the main thread before finished(), which is queued after them.
    void profileFinished(const runner::ProfileResult& result) override {
        postToMain(controller_, gate_, [c = controller_, id = runId_, result] { c->runProfileFinished(id, result); });
    }
    void profileListFailed(const runner::Reason& why) override {
        postToMain(controller_, gate_, [c = controller_, id = runId_, why] { c->runProfileListFailed(id, why); });
    }

private:
    RunController* controller_;
    std::shared_ptr<HandOverGate> gate_;
    int runId_;
};

RunController::RunController(RunnerFactory factory, const runner::StringTable& strings, QObject* parent)
    : QObject(parent), factory_(std::move(factory)), strings_(strings), gate_(std::make_shared<HandOverGate>()) {}

RunController::~RunController() {
    cutAndTerminate();
}

bool RunController::start(const runner::RunSettings& settings) {
    if (!factory_)
        return false;
    auto slot = std::make_unique<RunSlot>();
    slot->id = nextRunId_++;
    slot->observer = std::make_unique<Observer>(this, gate_, slot->id);
    try {
        slot->runner = factory_(settings, *slot->observer, strings_);
    } catch (const std::exception& e) {
        // The factory is the host's seam; a runner it cannot make is a Start that does nothing but say why.
        emit logLine(tr("The run could not start: %1").arg(QString::fromUtf8(e.what())).toStdString());
        return false;
    }
    if (!slot->runner)
        return false;
    RunHandle* runner = slot->runner.get();
    runs_.push_back(std::move(slot));
    currentRunId_ = runs_.back()->id;
    progress_ = RunProgress{};
    setRunning(true);
    try {
        runner->Start();
    } catch (const std::system_error& e) {
        // No thread for it: a runner that never started never finishes, so forget it here.
        emit logLine(tr("The run could not start: %1").arg(QString::fromUtf8(e.what())).toStdString());
        runs_.pop_back();
        currentRunId_ = 0;
        setRunning(false);
        return false;
    }
    latestRunId_ = currentRunId_;
    emit resultsStarted();
    return true;
}

void RunController::stop() {
    for (auto& slot : runs_)
        if (slot->id == currentRunId_) {
            slot->stopped = true;
            if (!slot->runner->Terminated())
                slot->runner->Terminate();
        }
    // The stopped run finishes its step in the background; it is no longer the current one.
    currentRunId_ = 0;
    setRunning(false);
}

void RunController::cutAndTerminate() {
    gate_->cut();
    for (auto& slot : runs_)
        if (!slot->runner->Terminated())
            slot->runner->Terminate();
}

bool RunController::anyRunGoing() const {
    for (const auto& slot : runs_)
        if (!slot->runner->Finished())
            return true;
    return false;
}

void RunController::setRunning(bool running) {
    progress_.running = running;
    emit progressChanged(progress_);
}

void RunController::runLog(const std::string& line) {
    emit logLine(line);
}

void RunController::runFinished(int runId) {
    bool stopped = false;
    for (auto& slot : runs_)
        if (slot->id == runId) {
            slot->finishedSeen = true;
            stopped = slot->stopped;
        }
    if (runId == currentRunId_) {
        currentRunId_ = 0;
        emit currentRunEnded();
        setRunning(false);
    }
    if (runId == latestRunId_)
        emit resultsEnded(stopped);
    // The runner returns from its last call after this; release it once its thread has ended.
    QTimer::singleShot(0, this, &RunController::reapFinishedRuns);
}

void RunController::reapFinishedRuns() {
    bool waiting = false;
    for (auto it = runs_.begin(); it != runs_.end();) {
        RunSlot& slot = **it;
        if (slot.finishedSeen && slot.runner->Finished()) {
            slot.runner.reset(); // joins a thread that has already left its run
            it = runs_.erase(it);
        } else {
            waiting = waiting || slot.finishedSeen;
            ++it;
        }
    }
    if (waiting)
        QTimer::singleShot(5, this, &RunController::reapFinishedRuns);
}

void RunController::runProfileStarted(int runId, std::size_t index, std::size_t count, const std::string& profileId) {
    if (runId != currentRunId_)
        return;
    progress_.profileIndex = index;
    progress_.profileCount = count;
    progress_.profileId = profileId;
    progress_.inProfile = true;
    progress_.inStep = false;
    emit progressChanged(progress_);
}

void RunController::runStepStarted(int runId, std::size_t index, std::size_t count) {
    if (runId != currentRunId_)
        return;
    progress_.stepIndex = index;
    progress_.stepCount = count;
    progress_.inStep = true;
    emit progressChanged(progress_);
}

void RunController::runProfileFinished(int runId, const runner::ProfileResult& result) {
    if (runId == latestRunId_)
        emit profileFinished(result);
}

void RunController::runProfileListFailed(int runId, const runner::Reason& why) {
    if (runId == latestRunId_)
        emit profileListFailed(why);
}

void RunController::runInFlight(int runId, const std::vector<runner::InFlightProfile>& profiles) {
    if (runId != currentRunId_)
        return;
    progress_.inFlight = profiles;
    emit progressChanged(progress_);
}

} // namespace zelvane::shell
