#include "runner/recording.h"

#include "platform/text_util.h"
#include "profileservice/local_api.h"
#include "runner/attach_rules.h"
#include "script/action_catalogue.h"

#include <exception>

namespace zelvane::runner {

namespace {

using platform::Failure;

// The recorder's steps as rows and its notes, in the order they came.
void present(const devtools::RecordedBatch& batch, script::Language language, RecordingObserver& observer) {
    for (const auto& step : batch.steps)
        observer.recorded(
            {"", script::ActionTypeName(step.type, language).value_or(std::to_string(step.type)), step.content});
    for (const auto& note : batch.notes)
        observer.note(note);
}

} // namespace

ProfileRecording::ProfileRecording(RecordingRequest request, RecordingObserver& observer)
    : request_(std::move(request)), observer_(observer) {
    request_.profileId = platform::trimBlanks(request_.profileId);
}

platform::Status ProfileRecording::startProfile() {
    if (request_.profileId.empty())
        return platform::fail(Failure::InvalidInput, "no profile ID");
    const auto start = profileservice::RequestProfileStart(request_.apiHost, request_.apiPort, request_.profileId);
    if (!start.requestOk)
        return platform::fail(Failure::Network, "the profile start request failed");
    if (!start.answer.empty())
        observer_.log(start.answer);
    const auto& answer = start.parsed;
    if (!answer.json)
        return platform::fail(Failure::BadAnswer, "the start answer is not JSON");
    if (!answer.ok)
        return platform::fail(Failure::BadAnswer, answer.hasStatus
                                                      ? "the profile was not started: status " + answer.status
                                                      : "the start answer has no status");
    if (!answer.hasValue)
        return platform::fail(Failure::BadAnswer, "the start answer has no \"value\"");
    try {
        const std::string address = debuggerAddressFromUrl(answer.value);
        debuggerHost_ = debuggerHostFromAddress(address);
        debuggerPort_ = debuggerPortFromAddress(address);
    } catch (const std::exception&) {
        return platform::fail(Failure::BadAnswer, "the start answer's \"value\" is no debugger address: " + answer.value);
    }
    return {};
}

platform::Result<devtools::RecordingEnd> ProfileRecording::record(const std::atomic<bool>& stop) {
    devtools::RecorderCallbacks callbacks;
    callbacks.ready = [this] { observer_.ready(); };
    callbacks.recorded = [this](const devtools::RecordedBatch& batch) {
        present(batch, request_.language, observer_);
    };
    auto end = devtools::RecordInBrowser(debuggerHost_, debuggerPort_, stop, callbacks);
    if (request_.stopProfileAfter) {
        std::string answer;
        profileservice::RequestProfileStop(request_.apiHost, request_.apiPort, request_.profileId, answer);
        observer_.log(answer);
    }
    return end;
}

platform::Result<devtools::RecordingEnd> RecordInProfile(const RecordingRequest& request,
                                                         const std::atomic<bool>& stop, RecordingObserver& observer) {
    ProfileRecording recording(request, observer);
    if (auto started = recording.startProfile(); !started)
        return started.error();
    return recording.record(stop);
}

} // namespace zelvane::runner
