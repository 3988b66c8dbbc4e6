/*
 * Runs one recording in a profile: startProfile() asks the local API to start the profile and
 * reads the debugger host and port from its answer, and record() then records in that browser.
 * RecordedRows turns each recorded batch into rows and notes for the observer, and
 * recordingReason() turns the recorder's errors and ends into a Reason. record() needs the address
 * that startProfile() stored, so RecordInProfile() calls it only after a successful start.
 */
#include "runner/recording.h"

#include "base/ascii_text.h"
#include "profileservice/local_api.h"
#include "runner/attach_rules.h"
#include "runner/profile_start.h"
#include "script/action_list.h"

#include <exception>

namespace zelvane::runner {

namespace {

// Builds the single note given when the row cap is reached; rows is the count at that moment, so
// with the default cap it says 10000 steps.
std::string fullText(std::size_t rows, script::Language language) {
    const std::string n = std::to_string(rows);
    if (language == script::Language::SimplifiedChinese)
        return "录制已有 " + n + " 个步骤，已达上限：之后的步骤不再添加";
    return "the recording holds " + n + " steps, the most it keeps: later steps are not added";
}

} // namespace

Reason recordingReason(const devtools::RecordingError& error) {
    using Kind = devtools::RecordingError::Kind;
    switch (error.kind) {
    case Kind::NoPageTarget:
        return Reason(ReasonId::NoPageTarget);
    case Kind::ConnectionFailed:
        return Reason(ReasonId::DevToolsFailedBecause, {error.detail});
    case Kind::RecorderRefused:
        return Reason(ReasonId::RecorderNotInstalled, {error.detail});
    }
    // Reached only when kind holds a value outside the listed cases; the error's own text is then
    // passed on unchanged.
    return Reason::verbatim(error.text());
}

Reason recordingReason(const devtools::RecordingEnd& end) {
    using Kind = devtools::RecordingEnd::Kind;
    switch (end.kind) {
    case Kind::Stopped:
        // A stop that was asked for carries no reason: an empty Reason.
        return {};
    case Kind::PageGone:
        return Reason(ReasonId::PageGone, {end.detail});
    case Kind::ConnectionEnded:
        return Reason(ReasonId::PageConnectionEnded, {end.detail});
    }
    return Reason::verbatim(end.text());
}

void RecordedRows::present(const script::RecordedBatch& batch) {
    for (const auto& step : batch.steps) {
        // Steps past the cap are dropped, but the loop still runs so the batch's notes reach the
        // observer. full_ stays set across batches, so the limit note is given once per recording:
        // with a cap of 2 and two batches of 3 steps, 2 rows and 1 note are shown.
        if (rows_ < maxRows_) {
            observer_.recorded(script::rowOf(step, language_));
            ++rows_;
        } else if (!full_) {
            full_ = true;
            observer_.note(fullText(rows_, language_));
        }
    }
    // The batch's notes follow all of its steps.
    for (const auto& note : batch.notes)
        observer_.note(note.text(language_));
}

ProfileRecording::ProfileRecording(RecordingRequest request, RecordingObserver& observer)
    : request_(std::move(request)), observer_(observer) {
    // Trimmed once here, so the empty check, the start request and the later stop request all use
    // the same id.
    request_.profileId = base::trimBlanks(request_.profileId);
}

base::Result<void, Reason> ProfileRecording::startProfile() {
    if (request_.profileId.empty())
        return Reason(ReasonId::NoProfileId);
    const ProfileStart start = StartProfile(request_.apiHost, request_.apiPort, request_.profileId);
    // With no answer there is nothing to log; only the failure goes back.
    if (!start.answered)
        return start.failure;
    // The answer is logged before its failure is returned, so the user sees what the service said
    // even when the start failed.
    if (!start.answer.empty())
        observer_.log(start.answer);
    if (!start.failure.empty())
        return start.failure;
    // Any exception thrown while reading the address becomes one reason that names the URL as it
    // came.
    try {
        const std::string address = debuggerAddressFromUrl(start.debuggerUrl);
        debuggerHost_ = debuggerHostFromAddress(address);
        debuggerPort_ = debuggerPortFromAddress(address);
    } catch (const std::exception&) {
        return Reason(ReasonId::ValueNotDebuggerAddress, {start.debuggerUrl});
    }
    return {};
}

base::Result<RecordingEnd, Reason> ProfileRecording::record(const std::atomic<bool>& stop) {
    devtools::RecorderCallbacks callbacks;
    callbacks.ready = [this] { observer_.ready(); };
    // rows lives on this stack frame and the recorded callback captures it by reference, so the
    // callbacks are only valid while RecordInBrowser runs.
    RecordedRows rows(request_.language, observer_);
    callbacks.recorded = [&rows](const script::RecordedBatch& batch) { rows.present(batch); };
    const auto recorded = devtools::RecordInBrowser(debuggerHost_, debuggerPort_, stop, callbacks);
    // The stop request is sent whether or not the recording could start.
    if (request_.stopProfileAfter) {
        // A failed stop logs an empty line, as an answer that never came.
        const auto stopped = profileservice::RequestProfileStop(request_.apiHost, request_.apiPort, request_.profileId);
        observer_.log(stopped.valueOr(std::string()));
    }
    if (!recorded)
        return recordingReason(recorded.error());
    return RecordingEnd{recorded->stopped(), recordingReason(*recorded)};
}

base::Result<RecordingEnd, Reason> RecordInProfile(const RecordingRequest& request, const std::atomic<bool>& stop,
                                                   RecordingObserver& observer) {
    ProfileRecording recording(request, observer);
    // record() runs only after a successful start, because it needs the debugger address that
    // startProfile() stored.
    if (auto started = recording.startProfile(); !started)
        return started.error();
    return recording.record(stop);
}

} // namespace zelvane::runner
