/*
 * Implements RunCollector, whose members each hold mutex_ for their whole body, so profile threads
 * adding results and another thread reading see the report and totals consistent. runStarted
 * resets everything and starts the steady clock; runEnded records wall time only while that clock
 * runs. profileFinished keeps profiles sorted by listIndex and adds each to the totals as it
 * arrives.
 */
#include "report/run_collector.h"

#include "runner/log_text.h"

#include <algorithm>

namespace zelvane::report {

void RunCollector::runStarted() {
    // The system clock gives the shown start time; the steady clock gives the duration, which a
    // clock change cannot distort.
    const auto now = std::chrono::system_clock::now();
    std::lock_guard lock(mutex_);
    report_ = RunReport{};
    report_.startedAt = runner::timeStamp(now);
    totals_ = RunTotals{};
    begin_ = std::chrono::steady_clock::now();
    clockRunning_ = true;
}

void RunCollector::runEnded(bool interrupted) {
    std::lock_guard lock(mutex_);
    report_.interrupted = interrupted;
    // After load() or clear() the clock is stopped, so a loaded report keeps its own wall time.
    if (clockRunning_)
        report_.wallMilliseconds =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin_).count();
    clockRunning_ = false;
}

void RunCollector::load(RunReport report) {
    std::lock_guard lock(mutex_);
    report_ = std::move(report);
    // A loaded report carries no totals, so they are counted from its profiles.
    totals_ = runTotals(report_.profiles);
    clockRunning_ = false;
}

void RunCollector::clear() {
    load(RunReport{});
}

std::size_t RunCollector::placeForLocked(std::size_t listIndex) const {
    const auto& profiles = report_.profiles;
    // upper_bound places the profile after every one with the same or a lower listIndex: with
    // indices 0, 2, 2, 5, a new 2 takes place 3. This relies on the list staying sorted, which
    // each insertion keeps.
    const auto at = std::upper_bound(profiles.begin(), profiles.end(), listIndex,
                                     [](std::size_t index, const ProfileResult& p) { return index < p.listIndex; });
    return static_cast<std::size_t>(at - profiles.begin());
}

std::size_t RunCollector::placeFor(std::size_t listIndex) const {
    std::lock_guard lock(mutex_);
    return placeForLocked(listIndex);
}

std::size_t RunCollector::profileFinished(const ProfileResult& result) {
    std::lock_guard lock(mutex_);
    const std::size_t place = placeForLocked(result.listIndex);
    // Inserting shifts every later profile, so a place returned earlier may no longer hold.
    report_.profiles.insert(report_.profiles.begin() + static_cast<std::ptrdiff_t>(place), result);
    totals_.add(result);
    return place;
}

void RunCollector::profileListFailed(const Reason& why) {
    std::lock_guard lock(mutex_);
    report_.profileListFailed = true;
    report_.profileListError = why;
}

std::size_t RunCollector::size() const {
    std::lock_guard lock(mutex_);
    return report_.profiles.size();
}

RunReport RunCollector::report() const {
    std::lock_guard lock(mutex_);
    return report_;
}

RunTotals RunCollector::totals() const {
    std::lock_guard lock(mutex_);
    return totals_;
}

} // namespace zelvane::report
