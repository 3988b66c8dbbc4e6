#pragma once
// Observers that wrap the host's RunObserver for one profile of a run: one masks the profile's secrets in
// everything it passes on, the other holds a profile's log lines while several profiles run at once and
// hands them over as one block when the profile ends. Used by the runner only; each lives on the thread
// that runs its profile, and the block reaches the host under the lock the profiles in flight share.

#include "data/variables.h"
#include "runner/log_block.h"
#include "runner/run_observer.h"

#include <mutex>
#include <string>
#include <vector>

namespace zelvane::runner {

// One profile's observer while its data holds secrets: every text it passes on is masked.
class MaskingObserver final : public RunObserver {
public:
    MaskingObserver(RunObserver& host, const data::Masker& masker) : host_(host), masker_(masker) {}

    void log(const std::string& line) override;
    void finished() override;
    void profileStarted(std::size_t index, std::size_t count, const std::string& profileId) override;
    void profileFinished(const ProfileResult& result) override;
    void stepStarted(std::size_t index, std::size_t count, script::ActionType type) override;
    void stepFinished(const StepResult& result) override;
    void profileListFailed(const Reason& why) override;
    void inFlight(const std::vector<InFlightProfile>& profiles) override;

    StepResult masked(StepResult step) const;
    void mask(ProfileResult& result) const;

private:
    RunObserver& host_;
    const data::Masker& masker_;
};

// What the profiles in flight share: the host's observer, called by one of them at a time, and the live
// table of who is in flight.
struct SharedObserver {
    explicit SharedObserver(RunObserver& host) : host(host) {}
    RunObserver& host;
    std::mutex mutex;
    std::vector<InFlightProfile> inFlight;

    void setStep(const std::string& profileId, std::size_t step, std::size_t steps);
    void remove(const std::string& profileId);
};

// One profile's observer while several run at once: its log lines wait here (past a bound in a temporary
// file) and go to the host as one block when the profile ends; progress goes on at once.
class ProfileBlock final : public RunObserver {
public:
    ProfileBlock(SharedObserver& shared, std::string profileId) : shared_(shared), profileId_(std::move(profileId)) {}

    void log(const std::string& line) override { lines_.add(line); }
    void finished() override {}
    void stepStarted(std::size_t index, std::size_t count, script::ActionType type) override;
    void stepFinished(const StepResult& result) override;

    // Under the shared lock. A profile held for another attempt hands over its lines only.
    void handOver(const ProfileResult& result, bool held = false);

private:
    SharedObserver& shared_;
    std::string profileId_;
    LogBlock lines_;
};

} // namespace zelvane::runner
