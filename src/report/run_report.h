#pragma once
// What a run did, gathered from its observer calls (report/run_collector.h), the one count of its
// totals, and its two report forms for unattended use: a JSON document (per profile and per step, with
// totals) and JUnit XML (one test case per profile). Reasons are written in their stored (English) form.
// Pure functions, any thread; writing the files is the host's business.

#include "runner/run_observer.h"

#include <string>
#include <vector>

namespace zelvane::report {

// The runner's result model, which every report reads.
using runner::InFlightProfile;
using runner::ProfileResult;
using runner::Reason;
using runner::StepOutcome;
using runner::StepResult;

struct RunReport {
    std::vector<ProfileResult> profiles;
    bool profileListFailed = false;
    Reason profileListError; // why, when profileListFailed (a report read back may have none)
    bool interrupted = false;
    // What the run was, for the HTML report's summary; written to the JSON report (as "run") only when
    // startedAt is set, which a host does when it writes an HTML report: otherwise the JSON report has no "run".
    std::string scriptName;
    std::string startedAt;
    long long wallMilliseconds = -1;
};

// A step counts as failed when it failed or found nothing.
bool stepFailed(const StepResult& step);

// The time a profile's steps took, summed.
long long profileMilliseconds(const ProfileResult& profile);

// A profile counts as failed when it did not start, its work ended early, or a step failed or found
// nothing.
bool profileFailed(const ProfileResult& profile);

enum class ProfileStatus { Ok, Failed, NotStarted };

// Not started when it did not start; otherwise failed when profileFailed, else ok.
ProfileStatus profileStatus(const ProfileResult& profile);

// The counts every report and the results view show. The one place they are counted: add() for each
// profile.
struct RunTotals {
    std::size_t profiles = 0;
    std::size_t ok = 0, failed = 0, notStarted = 0; // profiles by status
    std::size_t steps = 0;
    std::size_t stepsOk = 0, stepsNotFound = 0, stepsFailed = 0, stepsSkipped = 0; // steps by outcome
    long long stepMilliseconds = 0;                                                  // the steps' time, summed

    void add(const ProfileResult& profile);
    std::size_t started() const { return ok + failed; }
    std::size_t failedProfiles() const { return failed + notStarted; }
    // stepFailed: failed or found nothing.
    std::size_t stepsFailedOrNotFound() const { return stepsFailed + stepsNotFound; }
};

RunTotals runTotals(const std::vector<ProfileResult>& profiles);

// True when the run read its profile list and no profile failed.
bool runSucceeded(const RunReport& report);

std::string reportJson(const RunReport& report);
std::string junitXml(const RunReport& report);

// Text made safe for XML character data and attribute values.
std::string xmlEscape(const std::string& text);

} // namespace zelvane::report
