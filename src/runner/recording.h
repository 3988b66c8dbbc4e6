#pragma once
// Recording a script in a profile, the one workflow the window and the command line present: start the
// profile through the local API and read its debugger address, record in its browser, and stop the
// profile afterwards when asked, with the profile service's answers as log lines. Recorded steps reach
// the host as action rows named in the request's language. Failures come back as a Reason (the host shows
// it in its language), never thrown. Everything blocks and calls the observer on the calling thread: call it off the GUI thread.

#include "devtools/recorder_session.h"
#include "runner/reason.h"
#include "base/result.h"
#include "script/action_list.h"
#include "script/language.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zelvane::runner {

struct RecordingRequest {
    std::string apiHost; // the local API
    std::uint16_t apiPort = 0;
    std::string profileId;         // trimmed here
    bool stopProfileAfter = false; // stop the profile once the recording has ended
    script::Language language = script::Language::English;
};

// What a recording shows its host, on the recording's thread.
class RecordingObserver {
public:
    virtual ~RecordingObserver() = default;
    // A line of the workflow's log: the profile service's start and stop answers, as they came.
    virtual void log(const std::string& line) = 0;
    // The recorder is in the page: the user may begin.
    virtual void ready() = 0;
    // A recorded step; id is left empty for the list to number.
    virtual void recorded(const script::ActionRow& row) = 0;
    // What the user should know about the steps (a frame out of reach, a new tab, ...).
    virtual void note(const std::string& text) = 0;
};

// The most rows one recording adds (far more than anyone clicks through by hand): past it the later steps
// are left out, with one note saying so, so a page that fires events without end cannot fill the memory.
inline constexpr std::size_t kMaxRecordedRows = 10000;

// Hands the recorder's batches to an observer, in the order they came: the steps as rows named in
// language, at most maxRows in all, and the notes.
class RecordedRows {
public:
    RecordedRows(script::Language language, RecordingObserver& observer, std::size_t maxRows = kMaxRecordedRows)
        : language_(language), observer_(observer), maxRows_(maxRows) {}
    void present(const script::RecordedBatch& batch);
    std::size_t rows() const { return rows_; }

private:
    script::Language language_;
    RecordingObserver& observer_;
    std::size_t maxRows_;
    std::size_t rows_ = 0;
    bool full_ = false;
};

// How a recording that started ended: stopped as asked, or why not.
struct RecordingEnd {
    bool stopped = false;
    Reason reason; // why the recording ended; none when stopped
};

// The reasons of the recorder's own failures and ends.
Reason recordingReason(const devtools::RecordingError& error);
Reason recordingReason(const devtools::RecordingEnd& end);

// One recording's stages, for a host that puts something between them (the command line's Ctrl-C watch
// covers the recording only).
class ProfileRecording {
public:
    ProfileRecording(RecordingRequest request, RecordingObserver& observer);

    // Starts the profile; its answer is logged. The error when its browser is not running or its debugger
    // address cannot be read.
    base::Result<void, Reason> startProfile();
    // Records until stop is set or the page's connection ends, then stops the profile when the request
    // asks for it (its answer is logged). The error when the recording could not start.
    base::Result<RecordingEnd, Reason> record(const std::atomic<bool>& stop);

private:
    RecordingRequest request_;
    RecordingObserver& observer_;
    std::string debuggerHost_;
    int debuggerPort_ = 0;
};

// The whole workflow: startProfile(), then record().
base::Result<RecordingEnd, Reason> RecordInProfile(const RecordingRequest& request, const std::atomic<bool>& stop,
                                                   RecordingObserver& observer);

} // namespace zelvane::runner
