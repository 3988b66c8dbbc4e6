/*
 * Two RunObserver wrappers. MaskingObserver forwards each call to the host, masking log lines and
 * the texts of step results; mask() does the same to a profile result in place. ProfileBlock keeps
 * log lines in a LogBlock, sends progress at once under SharedObserver's mutex, and on handOver()
 * drains the lines, reports the result and drops the profile from the in-flight table.
 */
#include "runner/observer_decorators.h"

#include <algorithm>

namespace zelvane::runner {

namespace {

// A secret is a value: it can only be among the reason's details, never in its own text.
Reason maskedReason(const Reason& reason, const data::Masker& masker) {
    // Only the details pass through the masker; the id, and so the table text, stay as they are.
    return reason.withDetails([&masker](std::string_view detail) { return masker.mask(detail); });
}

} // namespace

void MaskingObserver::log(const std::string& line) {
    host_.log(masker_.mask(line));
}

void MaskingObserver::finished() {
    host_.finished();
}

void MaskingObserver::profileStarted(std::size_t index, std::size_t count, const std::string& profileId) {
    host_.profileStarted(index, count, profileId);
}

void MaskingObserver::profileFinished(const ProfileResult& result) {
    host_.profileFinished(result);
}

void MaskingObserver::stepStarted(std::size_t index, std::size_t count, script::ActionType type) {
    host_.stepStarted(index, count, type);
}

void MaskingObserver::stepFinished(const StepResult& result) {
    host_.stepFinished(masked(result));
}

void MaskingObserver::profileListFailed(const Reason& why) {
    host_.profileListFailed(why);
}

void MaskingObserver::inFlight(const std::vector<InFlightProfile>& profiles) {
    host_.inFlight(profiles);
}

StepResult MaskingObserver::masked(StepResult step) const {
    step.content = masker_.mask(step.content);
    step.error = maskedReason(step.error, masker_);
    step.screenshotFile = masker_.mask(step.screenshotFile);
    step.failureScreenshotFile = masker_.mask(step.failureScreenshotFile);
    step.failureScreenshotError = maskedReason(step.failureScreenshotError, masker_);
    if (step.evidence) {
        step.evidence->url = masker_.mask(step.evidence->url);
        step.evidence->title = masker_.mask(step.evidence->title);
        step.evidence->pageFile = masker_.mask(step.evidence->pageFile);
        for (auto& line : step.evidence->console)
            line = masker_.mask(line);
        step.evidence->error = maskedReason(step.evidence->error, masker_);
    }
    return step;
}

void MaskingObserver::mask(ProfileResult& result) const {
    result.error = maskedReason(result.error, masker_);
    for (auto& step : result.steps)
        step = masked(std::move(step));
    for (auto& [name, value] : result.values)
        value = masker_.mask(value);
}

void SharedObserver::setStep(const std::string& profileId, std::size_t step, std::size_t steps) {
    // Every entry with this ID is updated, then the whole table goes to the host; each caller here
    // holds the shared mutex.
    for (auto& profile : inFlight)
        if (profile.profileId == profileId) {
            profile.step = step;
            profile.steps = steps;
        }
    host.inFlight(inFlight);
}

void SharedObserver::remove(const std::string& profileId) {
    std::erase_if(inFlight, [&](const InFlightProfile& p) { return p.profileId == profileId; });
    host.inFlight(inFlight);
}

void ProfileBlock::stepStarted(std::size_t index, std::size_t count, script::ActionType type) {
    std::lock_guard lock(shared_.mutex);
    shared_.host.stepStarted(index, count, type);
    // index counts from 0, the table from 1: index 0 of 5 shows as step 1 of 5.
    shared_.setStep(profileId_, index + 1, count);
}

void ProfileBlock::stepFinished(const StepResult& result) {
    std::lock_guard lock(shared_.mutex);
    shared_.host.stepFinished(result);
}

void ProfileBlock::handOver(const ProfileResult& result, bool held) {
    // Lines go out before the result, so the host sees the profile's block ahead of its end; held
    // skips the result but still takes the profile out of the table.
    lines_.drain([this](const std::string& line) { shared_.host.log(line); });
    if (!held)
        shared_.host.profileFinished(result);
    shared_.remove(profileId_);
}

} // namespace zelvane::runner
