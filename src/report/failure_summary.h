#pragma once
// Why a profile failed, as a typed value, decided in one place for every form that shows it: the JUnit
// report, the HTML report, the window's results view and the command line's summary line. Each of them
// formats the value in its own words and language; none looks for the failure itself.
// Pure functions, any thread.

#include "runner/run_observer.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zelvane::report {

// A step that failed or found nothing.
struct StepFailure {
    std::size_t index = 0;                                     // its position in the script, from 0
    int type = -1;                                             // its action code as reports carry it
    std::string name;                                          // its action's English name, empty for an unknown type
    runner::StepOutcome outcome = runner::StepOutcome::Failed; // Failed or NotFound
    runner::Reason reason;                                     // why, when the step said; may be empty
};

// A profile's first failure: its own reason (why it did not start, or why its work ended early) and its
// first step that failed or found nothing. A profile that failed has at least one of the two, or did not
// start.
struct ProfileFailure {
    bool started = true;                  // false: the profile did not start
    runner::Reason reason;                // the profile's own reason; empty when it has none
    std::optional<StepFailure> firstStep; // its first failed step, if one failed
};

// Nothing when the profile did not fail (report::profileFailed).
std::optional<ProfileFailure> firstFailure(const runner::ProfileResult& profile);

// Every step of the profile that failed or found nothing, in script order (the first is firstStep).
std::vector<StepFailure> failedSteps(const runner::ProfileResult& profile);

} // namespace zelvane::report
