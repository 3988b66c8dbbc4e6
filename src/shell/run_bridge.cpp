#include "shell/run_bridge.h"

#include <QThread>

namespace zelvane::shell {

namespace {

// Marks a hand-over done when the posted call has run, or when Qt discards it unrun (its receiver went).
class Completion {
public:
    Completion(std::shared_ptr<HandOverGate> gate, std::shared_ptr<bool> done, std::mutex& mutex,
               std::condition_variable& cv)
        : gate_(std::move(gate)), done_(std::move(done)), mutex_(mutex), cv_(cv) {}
    Completion(Completion&& other) noexcept
        : gate_(std::move(other.gate_)), done_(std::move(other.done_)), mutex_(other.mutex_), cv_(other.cv_) {}
    Completion(const Completion&) = delete;
    ~Completion() {
        if (!done_)
            return;
        {
            std::lock_guard lock(mutex_);
            *done_ = true;
        }
        cv_.notify_all();
    }

private:
    std::shared_ptr<HandOverGate> gate_;
    std::shared_ptr<bool> done_;
    std::mutex& mutex_;
    std::condition_variable& cv_;
};

} // namespace

void HandOverGate::cut() {
    {
        std::lock_guard lock(mutex_);
        cut_.store(true);
    }
    done_.notify_all();
}

bool handOver(QObject* target, const std::shared_ptr<HandOverGate>& gate, std::function<void()> fn) {
    if (gate->isCut())
        return false;
    if (QThread::currentThread() == target->thread()) {
        fn();
        return true;
    }
    auto done = std::make_shared<bool>(false);
    std::unique_lock lock(gate->mutex_);
    if (gate->cut_.load())
        return false;
    auto completion = std::make_shared<Completion>(gate, done, gate->mutex_, gate->done_);
    QMetaObject::invokeMethod(
        target,
        [gate, completion, fn = std::move(fn)]() mutable {
            if (gate->openOnArrival())
                fn();
            completion.reset(); // wakes the waiting runner
        },
        Qt::QueuedConnection);
    // The posted call holds the only reference now; let go of ours without the lock, since dropping the
    // last one takes it.
    lock.unlock();
    completion.reset();
    lock.lock();
    gate->done_.wait(lock, [&] { return *done || gate->cut_.load(); });
    return *done;
}

bool postToMain(QObject* target, const std::shared_ptr<HandOverGate>& gate, std::function<void()> fn) {
    std::lock_guard lock(gate->mutex_);
    if (gate->cut_.load())
        return false;
    QMetaObject::invokeMethod(
        target,
        [gate, fn = std::move(fn)] {
            if (gate->openOnArrival())
                fn();
        },
        Qt::QueuedConnection);
    return true;
}

} // namespace zelvane::shell
