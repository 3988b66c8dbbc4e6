#include "runner/recording.h"

#include "platform/ascii_text.h"
#include "profileservice/local_api.h"
#include "runner/attach_rules.h"
#include "runner/profile_start.h"
#include "script/action_list.h"

#include <exception>

namespace zelvane::runner {

namespace {

using platform::Failure;

std::string fullText(std::size_t rows, script::Language language) {
    const std::string n = std::to_string(rows);
    if (language == script::Language::SimplifiedChinese)
        return "录制已有 " + n + " 个步骤，已达上限：之后的步骤不再添加";
    return "the recording holds " + n + " steps, the most it keeps: later steps are not added";
}

} // namespace

void RecordedRows::present(const script::RecordedBatch& batch) {
    for (const auto& step : batch.steps) {
        if (rows_ < maxRows_) {
            observer_.recorded(script::rowOf(step, language_));
            ++rows_;
        } else if (!full_) {
            full_ = true;
            observer_.note(fullText(rows_, language_));
        }
    }
    for (const auto& note : batch.notes)
        observer_.note(note.text(language_));
}

ProfileRecording::ProfileRecording(RecordingRequest request, RecordingObserver& observer)
    : request_(std::move(request)), observer_(observer) {
    request_.profileId = platform::trimBlanks(request_.profileId);
}

platform::Status ProfileRecording::startProfile() {
    if (request_.profileId.empty())
        return platform::fail(Failure::InvalidInput, "no profile ID");
    const ProfileStart start = StartProfile(request_.apiHost, request_.apiPort, request_.profileId);
    if (!start.answered)
        return platform::fail(Failure::Network, start.failure.english());
    if (!start.answer.empty())
        observer_.log(start.answer);
    if (!start.failure.empty())
        return platform::fail(Failure::BadAnswer, start.failure.english());
    try {
        const std::string address = debuggerAddressFromUrl(start.debuggerUrl);
        debuggerHost_ = debuggerHostFromAddress(address);
        debuggerPort_ = debuggerPortFromAddress(address);
    } catch (const std::exception&) {
        return platform::fail(Failure::BadAnswer,
                              "the start answer's \"value\" is no debugger address: " + start.debuggerUrl);
    }
    return {};
}

platform::Result<devtools::RecordingEnd> ProfileRecording::record(const std::atomic<bool>& stop) {
    devtools::RecorderCallbacks callbacks;
    callbacks.ready = [this] { observer_.ready(); };
    RecordedRows rows(request_.language, observer_);
    callbacks.recorded = [&rows](const script::RecordedBatch& batch) { rows.present(batch); };
    auto end = devtools::RecordInBrowser(debuggerHost_, debuggerPort_, stop, callbacks);
    if (request_.stopProfileAfter) {
        // A failed stop logs an empty line, as an answer that never came.
        const auto stopped = profileservice::RequestProfileStop(request_.apiHost, request_.apiPort, request_.profileId);
        observer_.log(stopped.valueOr(std::string()));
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
