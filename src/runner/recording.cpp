#include "runner/recording.h"

#include "base/ascii_text.h"
#include "profileservice/local_api.h"
#include "runner/attach_rules.h"
#include "runner/profile_start.h"
#include "script/action_list.h"

#include <exception>

namespace zelvane::runner {

namespace {

using base::Failure;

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
    request_.profileId = base::trimBlanks(request_.profileId);
}

base::Status ProfileRecording::startProfile() {
    if (request_.profileId.empty())
        return base::fail(Failure::InvalidInput, "no profile ID");
    const ProfileStart start = StartProfile(request_.apiHost, request_.apiPort, request_.profileId);
    if (!start.answered)
        return base::fail(Failure::Network, start.failure.english());
    if (!start.answer.empty())
        observer_.log(start.answer);
    if (!start.failure.empty())
        return base::fail(Failure::BadAnswer, start.failure.english());
    try {
        const std::string address = debuggerAddressFromUrl(start.debuggerUrl);
        debuggerHost_ = debuggerHostFromAddress(address);
        debuggerPort_ = debuggerPortFromAddress(address);
    } catch (const std::exception&) {
        return base::fail(Failure::BadAnswer,
                              "the start answer's \"value\" is no debugger address: " + start.debuggerUrl);
    }
    return {};
}

base::Result<devtools::RecordingEnd> ProfileRecording::record(const std::atomic<bool>& stop) {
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

base::Result<devtools::RecordingEnd> RecordInProfile(const RecordingRequest& request,
                                                         const std::atomic<bool>& stop, RecordingObserver& observer) {
    ProfileRecording recording(request, observer);
    if (auto started = recording.startProfile(); !started)
        return started.error();
    return recording.record(stop);
}

} // namespace zelvane::runner
