#pragma once
// What a run did, gathered from its observer calls, and its two report forms for unattended use: a JSON
// document (per profile and per step, with totals) and JUnit XML (one test case per profile). Pure
// functions, any thread; writing the files is the host's business.

#include "runner/run_observer.h"

#include <string>
#include <vector>

namespace zelvane::runner {

struct RunReport {
    std::vector<ProfileResult> profiles;
    bool profileListFailed = false;
    bool interrupted = false;
    // What the run was, for the HTML report's summary; written to the JSON report only when startedAt is
    // set (a host sets it when it writes an HTML report), so a JSON report is otherwise as it always was.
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

// True when the run read its profile list and no profile failed.
bool runSucceeded(const RunReport& report);

std::string reportJson(const RunReport& report);
std::string junitXml(const RunReport& report);

// Text made safe for XML character data and attribute values.
std::string xmlEscape(const std::string& text);

} // namespace zelvane::runner
