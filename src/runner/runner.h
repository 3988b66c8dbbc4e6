#pragma once
// The runner: one run of a script over a list of profiles, on a thread of its own.
// Created by a host with the RunSettings runner::prepareRun gave it (run_preparation.h) and a RunObserver;
// Start() runs Execute() on a new thread, or the host calls Execute() on its own thread. Terminate() only
// sets the terminated flag, which the run reads before each profile and each step. The observer and string table must outlive the run.
// Nothing here throws to the host: failures show as log lines (or their absence) and results.

#include "data/variables.h"
#include "platform/sleeper.h"
#include "runner/run_observer.h"
#include "runner/run_random.h"
#include "runner/run_settings.h"
#include "runner/string_table.h"

#include "script/script_reader.h"

#include <atomic>
#include <functional>

#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zelvane::runner {


class TBxZelrunThread {
public:
    TBxZelrunThread(RunSettings settings, RunObserver& observer, const StringTable& strings,
                    platform::Sleeper& sleeper = platform::realSleeper());
    // Sets the terminated flag and waits for the thread: destroy a runner once it has finished.
    ~TBxZelrunThread();
    TBxZelrunThread(const TBxZelrunThread&) = delete;
    TBxZelrunThread& operator=(const TBxZelrunThread&) = delete;

    void Start();     // runs Execute() on a new thread; once
    void Execute();   // the run itself, on the calling thread
    void Terminate(); // sets the terminated flag
    bool Terminated() const { return terminated_.load(); }
    bool Finished() const { return finished_.load(); } // Execute() has returned

    // The random parts of pauses and of the driver port; clock-seeded unless a test sets a fixed one.
    // Set before Start().
    // With several profiles at once each profile's thread gets a copy of it.
    void setRandom(RandomSource random) {
        random_ = std::move(random);
        randomSet_ = true;
    }

private:
    // One profile's work, reporting to observer (the host's, or a profile's block when several run at once).
    // browserAnswered, when given, is called once the profile's start request has been answered or failed.
    ProfileResult runProfile(const std::string& profileId, const script::ScriptSteps& script,
                             RunObserver& observer, const RandomSource& random,
                             const std::function<void()>& browserAnswered = {});
    ProfileResult runProfileWith(const std::string& profileId, const script::ScriptSteps& script,
                                 RunObserver& observer, const RandomSource& random, data::ProfileValues* values,
                                 const std::function<void()>& browserAnswered);
    // A profile whose first attempt did not start, held for another attempt, with each attempt's reason.
    struct NotStarted {
        PlannedProfile planned;
        ProfileResult last;
        std::vector<Reason> reasons;
    };
    // Whether result is a profile to try again: retries are on and it failed before any step ran.
    bool toRetry(const ProfileResult& result) const;
    void retryNotStarted(std::vector<NotStarted> held, std::size_t count, const script::ScriptSteps& script);
    struct StartTurns;
    void waitBeforeFirstStart(std::size_t place, StartTurns& turns);
    void runAtOnce(const std::vector<PlannedProfile>& plan, std::size_t count,
                   const script::ScriptSteps& script);
    void log(const std::string& line) { observer_.log(line); }

    RunSettings settings_;
    RunObserver& observer_;
    const StringTable& strings_;
    platform::Sleeper& sleeper_;
    RandomSource random_;
    bool randomSet_ = false;
    std::string runDate_; // ${run_date}: the day the run started, yyyy-mm-dd
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

} // namespace zelvane::runner
