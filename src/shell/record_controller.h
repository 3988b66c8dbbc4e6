#pragma once
// Recording in a profile from the window: the action list's context menu gains "Record in profile…"
// (also on a shortcut) and "Stop recording". Recording asks for a profile ID, starts the profile through
// the local API and records in its browser on a thread of its own, so the window never waits; recorded
// steps are appended to the list as they come and notes go to the log. Stop ends the DevTools
// connection and, when the user asked for it, stops the profile. The workflow is the runner's
// (runner/recording.h), run by a RecordingWorker on the controller's thread, whose signals are the one
// way back to the window. Main thread only; the destructor stops the recording and waits for the thread.

#include "script/language.h"
#include "shell/action_list_model.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QMenu;
class QWidget;

namespace zelvane::shell {

struct RecordHost {
    std::function<script::Language()> language;
    std::function<std::pair<std::string, std::uint16_t>()> localApi; // host and port as the fields hold them
    std::function<std::string()> profileIds;                         // the ID list field's text
    std::function<void(const std::string&)> log;
};

class RecordController : public QObject {
    Q_OBJECT
public:
    // Adds its entries to menu and its shortcut to window.
    RecordController(QWidget* window, QMenu* menu, ActionListModel& model, RecordHost host);
    ~RecordController() override;

    QAction* recordAction() const { return record_; }
    QAction* stopAction() const { return stop_; }
    bool recording() const { return recording_; }

    // Starts recording in profileId without asking (the dialog's accepted path; tests call it directly).
    void startRecording(const std::string& profileId, bool stopProfileAfter);
    void stopRecording();

    // The first ID of an ID list as a run splits it ("a; b" gives "a"); empty when there is none.
    static std::string firstProfileId(const std::string& idList);

signals:
    void recordingEnded();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void askAndStart();
    void appendRow(const script::ActionRow& row);
    void finish(const QString& reason);

    QWidget* window_;
    ActionListModel& model_;
    RecordHost host_;
    QAction* record_;
    QAction* stop_;
    std::shared_ptr<std::atomic<bool>> stopFlag_;
    QThread thread_; // the workers' thread, started with the first recording
    bool recording_ = false;
};

} // namespace zelvane::shell
