/*
 * Reduces a profile result to typed failure values. firstFailure keeps the profile's start state
 * and own reason, plus the earliest step that stepFailed picks. failedSteps collects every such
 * step in script order. Both build steps through stepFailure, so a step looks the same in either
 * result.
 */
#include "report/failure_summary.h"

#include "report/run_report.h"

namespace zelvane::report {

namespace {

StepFailure stepFailure(const StepResult& step) {
    return StepFailure{step.index, step.type, step.name, step.outcome, step.error};
}

} // namespace

std::optional<ProfileFailure> firstFailure(const ProfileResult& profile) {
    if (!profileFailed(profile))
        return std::nullopt;
    ProfileFailure failure{profile.started, profile.error, std::nullopt};
    for (const auto& step : profile.steps)
        if (stepFailed(step)) {
            failure.firstStep = stepFailure(step);
            break;
        }
    return failure;
}

std::vector<StepFailure> failedSteps(const ProfileResult& profile) {
    std::vector<StepFailure> steps;
    for (const auto& step : profile.steps)
        if (stepFailed(step))
            steps.push_back(stepFailure(step));
    return steps;
}

} // namespace zelvane::report
