/*
 * Records browser actions in one profile into the action list, on a worker thread. Menu actions
 * and a shortcut open a dialog that asks for the profile ID. startRecording then builds a
 * RecordingWorker, moves it onto thread_ and queues its record call. The worker's signals come
 * back queued to the main thread, where rows are appended to the model and lines go to the host's
 * log. The shared atomic stop flag is the only state both threads touch. Stopping sets that flag,
 * and the worker's ended signal leads to finish, which resets the actions and emits
 * recordingEnded.
 */
#include "shell/record_controller.h"

#include "base/ascii_text.h"
#include "runner/profile_plan.h"
#include "runner/recording.h"
#include "shell/qt_text.h"
#include "shell/recording_worker.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidget>

#include <tuple>

namespace zelvane::shell {

// Parenting to window deletes the controller with the window. The record action is also added to
// the window, and its shortcut context is WindowShortcut, so Ctrl+Shift+R works anywhere in the
// window. The event filter catches language changes, and retranslate at the end gives both actions
// their first captions.
RecordController::RecordController(QWidget* window, QMenu* menu, ActionListModel& model, RecordHost host)
    : QObject(window), window_(window), model_(model), host_(std::move(host)) {
    menu->addSeparator();
    record_ = menu->addAction(QString());
    record_->setObjectName(QStringLiteral("RecordInProfile1"));
    record_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    record_->setShortcutContext(Qt::WindowShortcut);
    window->addAction(record_); // the shortcut works without the menu open
    stop_ = menu->addAction(QString());
    stop_->setObjectName(QStringLiteral("StopRecording1"));
    stop_->setEnabled(false);
    connect(record_, &QAction::triggered, this, &RecordController::askAndStart);
    connect(stop_, &QAction::triggered, this, &RecordController::stopRecording);
    window->installEventFilter(this);
    retranslate();
}

// The flag is set before quit and wait, so a record call still running can return; until it does,
// the thread's event loop never gets to the quit.
RecordController::~RecordController() {
    if (stopFlag_)
        stopFlag_->store(true);
    // The thread ends once the workflow has returned; what its worker still sent here is dropped with
    // this object, and the worker is deleted as the thread finishes.
    thread_.quit();
    thread_.wait();
}

// Empty entries are skipped, so the result is empty only when the list holds no non-empty ID. The
// ID is moved out of the temporary list that the loop owns.
std::string RecordController::firstProfileId(const std::string& idList) {
    for (std::string& id : runner::splitProfileList(idList).ids)
        if (!id.empty())
            return std::move(id);
    return {};
}

// The event is always passed on, never swallowed; language changes only add a retranslate.
bool RecordController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::eventFilter(watched, event);
}

void RecordController::retranslate() {
    record_->setText(tr("Record in profile…"));
    stop_->setText(tr("Stop recording"));
}

// The dialog lives on the stack, and its widgets are parented to it, so all of them are destroyed
// on every return path. The ID is trimmed before the check, so an ID of blanks only is rejected
// with a log line.
void RecordController::askAndStart() {
    if (recording())
        return;
    QDialog dialog(window_);
    dialog.setWindowTitle(tr("Record in profile…"));
    auto* label = new QLabel(tr("Profile ID:"), &dialog);
    auto* id = new QLineEdit(qs(firstProfileId(host_.profileIds())), &dialog);
    id->setObjectName(QStringLiteral("RecordProfileEdit1"));
    auto* stopAfter = new QCheckBox(tr("Stop the profile when the recording stops"), &dialog);
    stopAfter->setObjectName(QStringLiteral("RecordStopProfileCheckBox1"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(id);
    layout->addWidget(stopAfter);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::string profileId = base::trimBlanks(id->text().toStdString());
    if (profileId.empty()) {
        host_.log(tr("Recording: no profile ID").toStdString());
        return;
    }
    startRecording(profileId, stopAfter->isChecked());
}

// A fresh flag per recording means stopping one recording never touches a later one's flag. The
// worker is created without a parent because QObject::moveToThread refuses parented objects. Its
// signals cross threads, so the slots here run queued on the main thread. The worker is deleted on
// ended or, failing that, when the thread finishes. thread_ is started once and reused. record is
// queued, so it runs on thread_, not here.
void RecordController::startRecording(const std::string& profileId, bool stopProfileAfter) {
    if (recording())
        return;
    recording_ = true;
    record_->setEnabled(false);
    stop_->setEnabled(true);
    host_.log(tr("Recording in profile %1 …").arg(qs(profileId)).toStdString());
    stopFlag_ = std::make_shared<std::atomic<bool>>(false);
    runner::RecordingRequest request;
    std::tie(request.apiHost, request.apiPort) = host_.localApi();
    request.profileId = profileId;
    request.stopProfileAfter = stopProfileAfter;
    request.language = host_.language();
    auto* worker = new RecordingWorker(std::move(request), stopFlag_);
    worker->moveToThread(&thread_);
    connect(worker, &RecordingWorker::logLine, this, [this](const QString& line) { host_.log(str(line)); });
    connect(worker, &RecordingWorker::recorderReady, this,
            [this] { host_.log(tr("Recording: use the browser; Stop recording ends it").toStdString()); });
    connect(worker, &RecordingWorker::rowRecorded, this, &RecordController::appendRow);
    connect(worker, &RecordingWorker::noteRecorded, this,
            [this](const QString& note) { host_.log(tr("Recording note: %1").arg(note).toStdString()); });
    connect(worker, &RecordingWorker::ended, this, &RecordController::finish);
    connect(worker, &RecordingWorker::ended, worker, &QObject::deleteLater);
    connect(&thread_, &QThread::finished, worker, &QObject::deleteLater);
    if (!thread_.isRunning())
        thread_.start();
    QMetaObject::invokeMethod(worker, &RecordingWorker::record, Qt::QueuedConnection);
}

// Renumbering runs before the row is read back, so the log shows the appended row as the model now
// holds it.
void RecordController::appendRow(const script::ActionRow& row) {
    model_.appendRow(row);
    model_.renumber();
    const auto& added = model_.rows().back();
    host_.log(tr("Recorded: %1 :%2").arg(qs(added.action), qs(added.content)).toStdString());
}

// Only the flag is set here. recording_ stays true and the record action stays disabled until the
// worker emits ended and finish runs, so no second recording can start meanwhile.
void RecordController::stopRecording() {
    if (stopFlag_)
        stopFlag_->store(true);
    stop_->setEnabled(false);
}

// An empty reason is the normal stop; any other text is logged as the reason the recording ended.
void RecordController::finish(const QString& reason) {
    recording_ = false;
    record_->setEnabled(true);
    stop_->setEnabled(false);
    if (reason.isEmpty())
        host_.log(tr("Recording stopped").toStdString());
    else
        host_.log(tr("Recording ended: %1").arg(reason).toStdString());
    emit recordingEnded();
}

} // namespace zelvane::shell
