#include "shell/recording_worker.h"

#include "shell/qt_text.h"

namespace zelvane::shell {

RecordingWorker::RecordingWorker(runner::RecordingRequest request, std::shared_ptr<const std::atomic<bool>> stop)
    : request_(std::move(request)), stop_(std::move(stop)) {}

void RecordingWorker::record() {
    const auto end = runner::RecordInProfile(request_, *stop_, *this);
    // Why it ended, in the language the recording was asked in (the window's when it began).
    const runner::Reason& why = !end ? end.error() : end->reason;
    emit ended(qs(why.text(request_.language)));
}

void RecordingWorker::log(const std::string& line) {
    emit logLine(qs(line));
}

void RecordingWorker::ready() {
    emit recorderReady();
}

void RecordingWorker::recorded(const script::ActionRow& row) {
    emit rowRecorded(row);
}

void RecordingWorker::note(const std::string& text) {
    emit noteRecorded(qs(text));
}

} // namespace zelvane::shell
