#pragma once
// The recording workflow (runner/recording.h) as the window runs it: a worker object that lives on the
// record controller's thread and reports what the workflow shows through its signals, which reach the
// window queued. No other way leads back from that thread, and a connection's receiver going away drops
// what is still on its way to it.

#include "runner/recording.h"
#include "script/action_list.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

namespace zelvane::shell {

class RecordingWorker final : public QObject, private runner::RecordingObserver {
    Q_OBJECT
public:
    // stop is set by the window; the worker only reads it.
    RecordingWorker(runner::RecordingRequest request, std::shared_ptr<const std::atomic<bool>> stop);

public slots:
    // The whole workflow, on the worker's thread; ended() is its last signal.
    void record();

signals:
    void logLine(const QString& line);
    void recorderReady();
    void rowRecorded(const zelvane::script::ActionRow& row);
    void noteRecorded(const QString& note);
    void ended(const QString& reason); // why the recording ended; empty when the user stopped it

private:
    void log(const std::string& line) override;
    void ready() override;
    void recorded(const script::ActionRow& row) override;
    void note(const std::string& text) override;

    runner::RecordingRequest request_;
    std::shared_ptr<const std::atomic<bool>> stop_;
};

} // namespace zelvane::shell
