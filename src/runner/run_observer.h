#pragma once
// How a run reports to its host. The observer sees one caller at a time: with one profile at a time
// every call comes from the runner thread; with several profiles in flight the calls come from the
// profiles' threads, serialised by the runner, and a profile's log lines arrive as one uninterrupted
// block (no other line between them) when that profile has ended.
// log() returns only after the host has shown the line (the window hands it to its main thread with a
// blocking call; the command line prints it). finished() is the last call of a run.
// The progress and result calls feed status displays and reports; the log lines do not depend on them.

#include "runner/reason.h"
#include "script/step.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelvane::runner {

enum class StepOutcome { Ok, NotFound, Failed, Skipped };

// What the page showed when a step failed: its address and title, the page saved without its scripts,
// and the browser console's errors and warnings since the profile's script began. Texts from the page,
// secrets masked.
struct FailureEvidence {
    std::string url;
    std::string title;
    std::string pageFile;          // the saved page, empty when it was not saved
    Reason pageError;              // why it was not saved (or was cut), when it was not whole
    std::vector<std::string> console;
    bool consoleCut = false;       // more lines came than were kept
    Reason error;                  // why the address, title or console could not be read, when they could not
};

const char* stepOutcomeName(StepOutcome outcome); // "ok", "not-found", "failed", "skipped"

struct StepResult {
    std::size_t index = 0; // 0-based position in the script
    int type = -1;    // the action code as reports carry it: -1 when it has none or is beyond 32 bits
    std::string name; // the action's English name, empty for an unknown type
    std::string content;
    StepOutcome outcome = StepOutcome::Skipped;
    Reason error; // why the step failed
    long long milliseconds = 0;
    std::string screenshotFile;
    // With screenshots on failure: the picture taken after the step failed or found nothing; when taking
    // it failed, why (and no file).
    std::string failureScreenshotFile;
    Reason failureScreenshotError;
    // With screenshots on failure (failure_evidence.h): when the step began, in ms from the start of the
    // profile's script (-1: not measured, and the reports leave the timeline out), and how much of its
    // time went to the pauses the runner adds (typing, scrolling and stop delays) rather than the work.
    long long startMs = -1;
    long long pauseMs = 0;
    // With screenshots on failure, after a step that failed or found nothing: what the page showed.
    std::optional<FailureEvidence> evidence;
};

struct ProfileResult {
    std::string profileId;
    std::size_t listIndex = 0; // position in the run's list, for reports in list order
    bool started = false;      // the start answer's status was "OK"
    std::string driverPath;    // the driver executable started, empty when none
    bool sessionOpened = false;
    Reason error; // why the profile's work ended early, empty when it did not
    std::vector<StepResult> steps;
    // With a data table: the row the profile used, each cell in column order, secrets as ***.
    std::vector<std::pair<std::string, std::string>> data;
    // With retries: why each earlier attempt to start the profile failed (this result is the last one).
    std::vector<Reason> failedAttempts;
    // What the script's Store steps stored: each name's last value, in the order first stored.
    std::vector<std::pair<std::string, std::string>> values;
};

// A profile in flight while several run at once: the step it is at (from 1; 0 before its first step).
struct InFlightProfile {
    std::string profileId;
    std::size_t step = 0;
    std::size_t steps = 0;
};

class RunObserver {
public:
    virtual ~RunObserver() = default;

    virtual void log(const std::string& line) = 0;
    virtual void finished() = 0;

    virtual void profileStarted(std::size_t /*index*/, std::size_t /*count*/, const std::string& /*profileId*/) {}
    virtual void profileFinished(const ProfileResult& /*result*/) {}
    virtual void stepStarted(std::size_t /*index*/, std::size_t /*count*/, script::ActionType /*type*/) {}
    virtual void stepFinished(const StepResult& /*result*/) {}
    // The online profile list could not be read (request failed or answer unreadable), and why.
    virtual void profileListFailed(const Reason& /*why*/) {}
    // Only with several profiles in flight: the profiles in flight, in the order they started, whenever
    // that changes.
    virtual void inFlight(const std::vector<InFlightProfile>& /*profiles*/) {}
};

} // namespace zelvane::runner
