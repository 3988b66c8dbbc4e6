/*
 * Runs one script over a list of profiles and reports each profile to the run's observer. Execute
 * takes the profile IDs from the online API or from the settings, reads the script and plans the
 * profiles, then runs them in order on its own thread or, with parallel above one, through worker
 * threads in runAtOnce. Each profile goes through runProfile, which chooses the data row, stored
 * values and masking, and then runProfileWith, which starts the profile's browser, attaches a
 * driver and runs the script. A profile that fails before any step ran is held and tried again in
 * retryNotStarted, after every other profile. The shared terminated_ flag is read before each
 * profile and during every pause; profiles skipped by a stop are still reported.
 */
#include "runner/runner.h"

#include "profileservice/online_api.h"
#include "runner/action_interpreter.h"
#include "runner/driver_attach.h"
#include "runner/failure_reason.h"
#include "runner/observer_decorators.h"
#include "runner/profile_plan.h"
#include "runner/profile_start.h"
#include "runner/log_text.h"

#include "platform/local_time.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <exception>
#include <filesystem>
#include <optional>

namespace zelvane::runner {

namespace {

// A result for a profile that never ran because the run was stopped; listIndex keeps its place in
// the report.
ProfileResult stoppedBefore(const PlannedProfile& planned) {
    ProfileResult skipped;
    skipped.profileId = planned.profileId;
    skipped.listIndex = planned.listIndex;
    skipped.error = Reason(ReasonId::StoppedBeforeProfile);
    return skipped;
}

// A script that tests false holds no steps and so no flow steps.
bool usesFlowSteps(const script::ScriptSteps& script) {
    if (script)
        for (const auto& entry : *script)
            if (script::isFlowType(entry.step.type))
                return true;
    return false;
}

// The day as ${run_date} gives it: yyyy-mm-dd, local time.
std::string todayText() {
    const std::time_t now = std::time(nullptr);
    const std::tm local = platform::localTime(now);
    // Sixteen bytes take "yyyy-mm-dd" and its terminating null, which need eleven.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

} // namespace

// random_ starts clock-seeded; setRandom may replace it before Start.
TBxZelrunThread::TBxZelrunThread(RunSettings settings, RunObserver& observer, const StringTable& strings,
                                 platform::Sleeper& sleeper)
    : settings_(std::move(settings)), observer_(observer), strings_(strings), sleeper_(sleeper),
      random_(clockSeededRandom()) {}

// Terminate comes first so that a running Execute stops at its next check; a joinable std::thread
// destroyed without join would end the program.
TBxZelrunThread::~TBxZelrunThread() {
    Terminate();
    if (thread_.joinable())
        thread_.join();
}

// Nothing happens once a thread exists or the run has finished, so Start can start at most one
// run.
void TBxZelrunThread::Start() {
    if (thread_.joinable() || finished_.load())
        return;
    thread_ = std::thread([this] { Execute(); });
}

// Only the flag is set; the run thread returns by itself once it reads it.
void TBxZelrunThread::Terminate() {
    terminated_.store(true);
}

void TBxZelrunThread::Execute() {
    // Set once per run, so every profile gets the same ${run_date}, even when the run goes past
    // midnight.
    runDate_ = todayText();
    log(timeStampedLine(strings_.lookup(StringId::IDS_7)));

    std::vector<std::string> entries;
    if (settings_.FUseAPiProifle) {
        log(timeStampedLine(strings_.lookup(StringId::IDS_6)));
        profileservice::OnlineApi api(settings_.apiBaseUrl, sleeper_);
        auto list = api.ReadProfileList(settings_.FAPiToken);
        // A failed request gives no IDs, so entries stays empty; its reason carries the list URL
        // and the failure's detail.
        if (!list)
            observer_.profileListFailed(Reason(ReasonId::ListRequestFailed,
                                               {api.baseUrl() + "/v1/profile/list", reasonDetail(list.message())}));
        else if (!list->complete)
            observer_.profileListFailed(Reason(ReasonId::ListAnswerUnreadable,
                                               {list->said.empty() ? "(empty)" : reasonDetail(list->said)}));
        // An incomplete answer still tests true here: the IDs it did give are reported as a
        // failure above and are still run.
        if (list)
            entries = std::move(list->ids);
        log(profileListText(entries));
    } else {
        entries = settings_.FProfileIds;
        // The logged list is the typed list when the host gave one; only the IDs are run.
        log(profileListText(settings_.typedProfileList.empty() ? entries : settings_.typedProfileList));
    }

    const auto script = ReadScript(settings_.FactionList);
    // listIndex and entries.size() keep each planned profile's place in the whole list, even when
    // the shard leaves some profiles out.
    const auto plan = planProfiles(entries, settings_.shard);
    // A parallel setting of 0 or 1 runs the profiles one after another on this thread.
    if (settings_.parallel > 1) {
        runAtOnce(plan, entries.size(), script);
    } else {
        std::vector<NotStarted> held;
        for (const auto& planned : plan) {
            if (terminated_.load()) {
                // Not run, but reported, so a report lists every profile the run was given.
                observer_.profileFinished(stoppedBefore(planned));
                continue;
            }
            observer_.profileStarted(planned.listIndex, entries.size(), planned.profileId);
            ProfileResult result = runProfile(planned.profileId, script, observer_, random_);
            result.listIndex = planned.listIndex;
            // The held entry starts its reasons with the first attempt's error.
            if (toRetry(result))
                held.push_back(NotStarted{planned, result, {result.error}});
            else
                observer_.profileFinished(result);
        }
        // Further attempts come only after every profile's first attempt.
        retryNotStarted(std::move(held), entries.size(), script);
    }

    log(timeStampedLine(strings_.lookup(StringId::IDS_5)));
    // The one-second pause before finishing is skipped after a stop, so Stop is not delayed.
    if (!terminated_.load())
        sleeper_.sleepMs(1000);
    observer_.finished();
    // Set after observer_.finished(), so Finished() being true means the observer has already been
    // told.
    finished_.store(true);
}

// NoDataRow and StoppedDuringProfile are never retried, and no profile is retried once the run is
// stopped.
bool TBxZelrunThread::toRetry(const ProfileResult& result) const {
    // Steps are listed as soon as the script begins: an empty list means no step ran.
    return settings_.retries > 0 && !terminated_.load() && result.steps.empty() && !result.error.empty() &&
           result.error.id() != ReasonId::NoDataRow && result.error.id() != ReasonId::StoppedDuringProfile;
}

void TBxZelrunThread::retryNotStarted(std::vector<NotStarted> held, std::size_t count,
                                      const script::ScriptSteps& script) {
    // The first attempt has already run, so the attempts count from 2; for example, retries 2
    // gives attempts 2 and 3.
    const int attempts = settings_.retries + 1;
    for (int attempt = 2; attempt <= attempts && !held.empty(); ++attempt) {
        std::vector<NotStarted> next;
        for (auto& profile : held) {
            // In short pieces, so that Stop is not held up by the pause.
            for (long long left = kRetryPauseMs; left > 0 && !terminated_.load(); left -= 200)
                sleeper_.sleepMs(std::min(left, 200LL));
            // A stopped profile is kept unrun, so the loop below reports its last result.
            if (terminated_.load()) {
                next.push_back(std::move(profile));
                continue;
            }
            log(StringTable::format(StringId::LogRetryAttempt, strings_.language(),
                                    {std::to_string(attempt), std::to_string(attempts), profile.planned.profileId}));
            observer_.profileStarted(profile.planned.listIndex, count, profile.planned.profileId);
            ProfileResult result = runProfile(profile.planned.profileId, script, observer_, random_);
            result.listIndex = profile.planned.listIndex;
            if (toRetry(result)) {
                // reasons grows by this attempt's error while last becomes this attempt, so the
                // last entry of reasons is always last's own error.
                profile.reasons.push_back(result.error);
                profile.last = std::move(result);
                next.push_back(std::move(profile));
                continue;
            }
            // reasons holds only the earlier attempts' errors, because this result's error was
            // never pushed.
            result.failedAttempts = std::move(profile.reasons);
            observer_.profileFinished(result);
        }
        held = std::move(next);
    }
    // Out of attempts (or stopped): the last attempt's result, with the reasons of those before it.
    for (auto& profile : held) {
        // The last reason is last's own error, pushed along with it, so it is removed to leave
        // only the attempts before it.
        profile.reasons.pop_back();
        profile.last.failedAttempts = std::move(profile.reasons);
        observer_.profileFinished(profile.last);
    }
}

ProfileResult TBxZelrunThread::runProfile(const std::string& profileId, const script::ScriptSteps& script,
                                          RunObserver& observer, const RandomSource& random,
                                          const std::function<void()>& browserAnswered) {
    // Without a data table and without flow steps there are no values at all; flow steps get
    // values from an empty table, so that Store steps and built-ins work.
    if (!settings_.data) {
        if (!usesFlowSteps(script))
            return runProfileWith(profileId, script, observer, random, nullptr, browserAnswered);
        // Stored values may take in the environment's secrets: they are masked like a table's.
        static const data::DataTable noTable;
        data::ProfileValues values(noTable, std::nullopt, profileId, runDate_);
        MaskingObserver masking(observer, values.masker());
        ProfileResult result = runProfileWith(profileId, script, masking, random, &values, browserAnswered);
        masking.mask(result);
        return result;
    }
    // No row for this ID gives NoDataRow: the profile is not started, and toRetry leaves it out.
    const auto row = settings_.data->rowFor(profileId);
    if (!row) {
        // Not started: the next first start need not wait for it.
        if (browserAnswered)
            browserAnswered();
        ProfileResult result;
        result.profileId = profileId;
        result.error = Reason(ReasonId::NoDataRow);
        return result;
    }
    // Everything the script reports goes through the masking observer, and the result is masked
    // afterwards; the row added to the result is itself masked.
    data::ProfileValues values(*settings_.data, row, profileId, runDate_);
    MaskingObserver masking(observer, values.masker());
    ProfileResult result = runProfileWith(profileId, script, masking, random, &values, browserAnswered);
    masking.mask(result);
    result.data = data::maskedRow(*settings_.data, *row);
    return result;
}

ProfileResult TBxZelrunThread::runProfileWith(const std::string& profileId, const script::ScriptSteps& script,
                                              RunObserver& observer, const RandomSource& random,
                                              data::ProfileValues* values,
                                              const std::function<void()>& browserAnswered) {
    // Lines go to the observer passed in (masking or a profile's block), not to observer_.
    auto log = [&observer](const std::string& line) { observer.log(line); };
    ProfileResult result;
    result.profileId = profileId;
    // Tracks whether browserAnswered was called, so that it is called exactly once, even when
    // StartProfile throws (see the call after the catch).
    bool answered = false;
    // A failure anywhere in one profile's work ends that profile only; the run goes on with the next.
    try {
        log(profileId);
        log("profileid=" + profileId);
        const ProfileStart start = StartProfile(settings_.FBrennixIP, settings_.FBrennixPort, profileId, sleeper_);
        answered = true;
        if (browserAnswered)
            browserAnswered();
        // Only an answered start request has an answer to log.
        if (start.answered)
            log(start.answer);
        result.started = start.started;
        // A start failure becomes the profile's error, and no driver is attached; started still
        // records whether the profile was started.
        if (!start.failure.empty()) {
            result.error = start.failure;
        } else {
            auto logLine = [&observer](const std::string& line) { observer.log(line); };
            const AttachRequest request{start.debuggerUrl, start.chromedriver, settings_.paths.programFolder()};
            // The driver is released when this block ends, also by a failure: that ends its process.
            AttachedBrowser attached = AttachDriver(request, logLine, sleeper_, random, result);
            ScriptContext context{*attached.driver,
                                  profileId,
                                  attached.debuggerHost,
                                  attached.debuggerPort,
                                  settings_.FBrennixIP,
                                  settings_.FBrennixPort,
                                  request.programFolder,
                                  logLine,
                                  sleeper_,
                                  random,
                                  terminated_,
                                  observer,
                                  settings_.screenshotOnFailure,
                                  values};
            // The console is watched from the script's start; without the option nothing is connected.
            std::optional<FailureEvidenceCollector> evidence;
            // Evidence is collected only with the option; the folder is programFolder followed by
            // "ScreenShot" and the platform separator.
            if (settings_.screenshotOnFailure) {
                std::string folder = request.programFolder + "ScreenShot";
                folder += std::filesystem::path::preferred_separator;
                evidence.emplace(attached.debuggerHost, attached.debuggerPort, folder, profileId,
                                 values ? &values->masker() : nullptr, strings_.language());
                context.evidence = &*evidence;
            }
            RunScript(script, context, result);
            // A run that ended by the stop flag without an error of its own is marked
            // StoppedDuringProfile, which toRetry excludes.
            if (terminated_.load() && result.error.empty())
                result.error = Reason(ReasonId::StoppedDuringProfile);
        }
    } catch (const std::exception& e) {
        // Any std::exception from starting, attaching or a step becomes this profile's error; the
        // caller goes on with the next profile.
        result.error = reasonOf(e);
    }
    if (!answered && browserAnswered)
        browserAnswered();
    return result;
}

// How many profiles of the run have had their start request answered (or failed), for the first starts
// that wait for the one before.
struct TBxZelrunThread::StartTurns {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t answered = 0;

    void browserAnswered() {
        {
            std::lock_guard lock(mutex);
            ++answered;
        }
        // The count is raised under the lock and waiters are woken after it is released.
        changed.notify_all();
    }
};

void TBxZelrunThread::waitBeforeFirstStart(std::size_t place, StartTurns& turns) {
    // In short pieces, so that Stop is not held up by the wait.
    constexpr long long kPieceMs = 200;
    // place is the worker's index, so worker 0 never waits.
    if (settings_.startSpacingMs == kStartWhenReady) {
        // The place-th first start waits until place earlier starts have their browsers up. A start that
        // fails counts as well; the wait has a bound of its own besides.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMaxReadyWaitMs);
        std::unique_lock lock(turns.mutex);
        // Each wait_for lasts at most 200 ms, because a stop sets the flag without notifying the
        // condition variable.
        while (turns.answered < place && !terminated_.load() && std::chrono::steady_clock::now() < giveUp)
            turns.changed.wait_for(lock, std::chrono::milliseconds(kPieceMs));
        return;
    }
    // A negative spacing counts as 0; for example, a spacing of 1500 ms at place 2 waits 3000 ms.
    long long left = static_cast<long long>(place) * std::max(0, settings_.startSpacingMs);
    while (left > 0 && !terminated_.load()) {
        const long long piece = std::min(left, kPieceMs);
        sleeper_.sleepMs(piece);
        left -= piece;
    }
}

void TBxZelrunThread::runAtOnce(const std::vector<PlannedProfile>& plan, std::size_t count,
                                const script::ScriptSteps& script) {
    SharedObserver shared(observer_);
    std::vector<NotStarted> held; // under shared.mutex
    StartTurns turns;
    std::mutex nextMutex;
    std::size_t next = 0;
    // Workers take the next plan index under nextMutex, so each profile runs once; only a worker's
    // first profile waits for its start turn.
    auto work = [&](const RandomSource& random, std::size_t place) {
        waitBeforeFirstStart(place, turns);
        for (;;) {
            std::size_t k;
            {
                std::lock_guard lock(nextMutex);
                if (next >= plan.size())
                    return;
                k = next++;
            }
            const PlannedProfile& planned = plan[k];
            // The stopped report is made under shared.mutex, like every other observer call from
            // the workers.
            if (terminated_.load()) {
                std::lock_guard lock(shared.mutex);
                observer_.profileFinished(stoppedBefore(planned));
                continue;
            }
            // block is the observer this profile's work reports to; handOver gives it the result
            // and whether the profile is held.
            ProfileBlock block(shared, planned.profileId);
            {
                std::lock_guard lock(shared.mutex);
                observer_.profileStarted(planned.listIndex, count, planned.profileId);
                // The in-flight list changes and is sent under the same lock as the start report.
                shared.inFlight.push_back(InFlightProfile{planned.profileId, 0, 0});
                observer_.inFlight(shared.inFlight);
            }
            ProfileResult result =
                runProfile(planned.profileId, script, block, random, [&turns] { turns.browserAnswered(); });
            result.listIndex = planned.listIndex;
            // The lock is held across toRetry, the push onto held and handOver, so these never
            // interleave between workers.
            std::lock_guard lock(shared.mutex);
            const bool again = toRetry(result);
            if (again)
                held.push_back(NotStarted{planned, result, {result.error}});
            block.handOver(result, again);
        }
    };

    // Never more threads than profiles; an empty plan starts none and leaves held empty.
    const std::size_t threads = std::min<std::size_t>(static_cast<std::size_t>(settings_.parallel), plan.size());
    // Each thread its own random source: a copy of a fixed one, or its own clock seed.
    std::vector<RandomSource> randoms;
    // randoms is filled before any thread starts, because a later push_back could reallocate and
    // leave the std::cref references dangling.
    for (std::size_t t = 0; t < threads; ++t)
        randoms.push_back(randomSet_ ? random_ : clockSeededRandom());
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < threads; ++t)
        workers.emplace_back(work, std::cref(randoms[t]), t);
    for (auto& worker : workers)
        worker.join();
    // Further attempts one at a time, after every other profile.
    retryNotStarted(std::move(held), count, script);
}

} // namespace zelvane::runner
