#pragma once
// The window's checks (token, port): each runs its work off the main thread and comes back with the
// result on the main thread, so the window goes on while a request waits. Counts the checks whose
// result has not come back yet. Main thread only; the work runs on Qt's thread pool.

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
#include <utility>

namespace zelvane::shell {

class BackgroundChecks : public QObject {
public:
    explicit BackgroundChecks(QObject* parent = nullptr) : QObject(parent) {}

    int pending() const { return pending_; }

    // Runs work() on a pool thread, then done(result) on this object's thread. A work that throws
    // gives failed instead.
    template <typename Result>
    void run(std::function<Result()> work, Result failed, std::function<void(const Result&)> done) {
        ++pending_;
        auto* watcher = new QFutureWatcher<Result>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, done = std::move(done)] {
            done(watcher->result());
            --pending_;
            watcher->deleteLater();
        });
        watcher->setFuture(QtConcurrent::run([work = std::move(work), failed = std::move(failed)]() -> Result {
            // An exception must not leave the pool thread: the future would rethrow it on the main
            // thread inside the watcher's slot. A check that fails reports its failure instead.
            try {
                return work();
            } catch (const std::exception&) {
                return failed;
            }
        }));
    }

private:
    int pending_ = 0;
};

} // namespace zelvane::shell
