#pragma once
// The action interpreter: runs one profile's script, step by step, against the profile's driver and
// browser. Writes the steps' log lines, pauses through the Sleeper (100 ms after each step, 500 ms after
// the script, the typing, scrolling and End-key delays), keeps the current element between the steps of
// one profile, and reports each step's outcome to the observer and the profile's result.
// With screenshotOnFailure, a step that fails or finds nothing is followed by a page screenshot,
// ScreenShot/<profile>-step<N>-failed.png; when that picture cannot be taken, the step says why
// (failureScreenshotError) and the script goes on as it would have: the picture never changes an outcome.
// A failure in a guarded step is dropped; a failure in an unguarded step ends the script by an exception
// (std::exception) that the profile loop catches, and so does an entry that cannot run (ScriptEnded).
// A script with flow steps (Store, If, Repeat, On failure, ...) runs its blocks: every step's content
// sees the stored variables; a condition costs at most one WebDriver request; an unguarded failure or Fail
// profile runs the On failure block once before the failure goes on to the profile loop. Past
// kMaxLoopPasses passes of one Repeat, or kMaxBlockDepth open blocks, the profile fails.
// A script without flow steps runs exactly as before them.
// Runner thread only.

#include "data/variables.h"
#include "platform/sleeper.h"
#include "runner/failure_evidence.h"
#include "runner/run_observer.h"
#include "runner/run_random.h"
#include "script/script_reader.h"
#include "webdriver/web_driver.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelvane::runner {

inline constexpr int kMaxLoopPasses = 10000;
inline constexpr std::size_t kMaxBlockDepth = 32;

// The steps of a script text as the run takes them (the script module's reader, run reading); nothing
// when the whole text is not one JSON array. A step with a problem cannot run.
script::ScriptSteps ReadScript(const std::string& scriptText);

struct ScriptContext {
    webdriver::TWebDriver& driver;
    std::string profileId;
    std::string debuggerHost;
    int debuggerPort = 0;
    std::string localApiHost; // for the ExitBrowser step's stop request
    std::uint16_t localApiPort = 0;
    std::string programFolder; // ends in a path separator; the default screenshot folder is beneath
    std::function<void(const std::string&)> log;
    platform::Sleeper& sleeper;
    const RandomSource& random;
    const std::atomic<bool>& terminated;
    RunObserver& observer;
    // Take a page screenshot after a step that fails or finds nothing (see takeFailureScreenshot).
    bool screenshotOnFailure = false;
    // With a data table: each step runs with its content's variables replaced from these values; a
    // content whose variables cannot be replaced ends the script as an entry that cannot run. Without
    // one the content runs as written.
    data::ProfileValues* values = nullptr;
    // With screenshots on failure: gathers what the page showed after each failure screenshot.
    FailureEvidenceCollector* evidence = nullptr;
};

// Runs the steps (none when script is nothing) and appends a StepResult per step run to result.steps (a
// step that runs again in a Repeat once per pass; a branch not taken adds nothing); steps left when an
// unguarded failure ends the script are appended as skipped before it propagates. The stored values go to
// result.values.
void RunScript(const script::ScriptSteps& script, ScriptContext& context, ProfileResult& result);

} // namespace zelvane::runner
