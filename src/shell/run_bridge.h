#pragma once
// The bridge between the window (main thread) and a runner (its own thread): a seam that creates the
// runner, and the blocking hand-over that shows a runner's log line on the main thread before log()
// returns. The hand-over can be cut: a runner blocked in it returns at once and later calls return
// immediately, so closing the window never waits for a runner.
// RunHandle and the factory are used on the main thread; HandOverGate and handOver() on any thread.

#include "runner/run_observer.h"
#include "runner/run_settings.h"
#include "runner/string_table.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace zelvane::shell {

// One run as the window sees it. The real one is the core's TBxZelrunThread.
class RunHandle {
public:
    virtual ~RunHandle() = default;
    virtual void Start() = 0;
    virtual void Terminate() = 0;
    virtual bool Terminated() const = 0;
    virtual bool Finished() const = 0;
};

using RunnerFactory = std::function<std::unique_ptr<RunHandle>(const runner::RunSettings&, runner::RunObserver&,
                                                               const runner::StringTable&)>;

// Creates the core's runner thread.
RunnerFactory coreRunnerFactory();

class HandOverGate {
public:
    bool isCut() const { return cut_.load(); }
    // After cut() returns no hand-over posts anything more and every waiting one has returned.
    void cut();

private:
    friend bool handOver(QObject*, const std::shared_ptr<HandOverGate>&, std::function<void()>);
    friend bool postToMain(QObject*, const std::shared_ptr<HandOverGate>&, std::function<void()>);
    // On the thread a posted call runs on: whether the gate is still open. Taking the mutex, which the
    // posting thread held while it posted, orders all it built before the call ahead of the call's run
    // where ThreadSanitizer can see it; the event queue that carries the call is Qt's and not visible.
    bool openOnArrival() {
        std::lock_guard lock(mutex_);
        return !cut_.load();
    }

    std::atomic<bool> cut_{false};
    std::mutex mutex_;
    std::condition_variable done_;
};

// Runs fn on target's thread and waits until it has run, or until the gate is cut. On target's own
// thread fn runs at once. False when the gate was cut and fn did not run.
bool handOver(QObject* target, const std::shared_ptr<HandOverGate>& gate, std::function<void()> fn);

// Posts fn to target's thread without waiting (dropped once the gate is cut).
bool postToMain(QObject* target, const std::shared_ptr<HandOverGate>& gate, std::function<void()> fn);

} // namespace zelvane::shell
