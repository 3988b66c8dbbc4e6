#pragma once
// The one place a host keeps what a run did: it takes the run's result calls (a profile has finished, the
// online profile list could not be read) and holds the run's profile results in list order, its totals,
// whether it was interrupted, and when it started and how long it took. The command line and the
// window's results view both keep their run here; they only present it.
// Thread-safe: with several profiles at once the result calls come from the profiles' threads while
// another thread may read. The read accessors return copies, or run a reader under the lock.

#include "report/run_report.h"

#include <chrono>
#include <cstddef>
#include <mutex>
#include <utility>

namespace zelvane::report {

class RunCollector {
public:
    // A new run starts now: what was held is dropped, and the start time is read from the clock.
    void runStarted();
    // The run has made its last call: whether it was interrupted, and its wall time since runStarted()
    // (unknown when it was not started here).
    void runEnded(bool interrupted);
    // A finished run's report in place of what was held (a report read back).
    void load(RunReport report);
    // Nothing held.
    void clear();

    // The result calls of RunObserver. A profile takes its place by list position, after those with the
    // same or a lower one: several profiles at once end out of order. Returns the place it took.
    std::size_t profileFinished(const ProfileResult& result);
    void profileListFailed(const Reason& why = {});

    // The place a profile with this list position would take now.
    std::size_t placeFor(std::size_t listIndex) const;

    std::size_t size() const;
    RunReport report() const;
    RunTotals totals() const;

    // Calls read(const RunReport&) under the lock and returns what it returns; read must not call the
    // collector.
    template <typename Read> decltype(auto) read(Read&& read) const {
        std::lock_guard lock(mutex_);
        return std::forward<Read>(read)(std::as_const(report_));
    }

private:
    std::size_t placeForLocked(std::size_t listIndex) const;

    mutable std::mutex mutex_;
    RunReport report_;
    RunTotals totals_;
    std::chrono::steady_clock::time_point begin_;
    bool clockRunning_ = false;
};

} // namespace zelvane::report
