#include "shell/record_controller.h"

#include "devtools/recorder_session.h"
#include "platform/text_util.h"
#include "profileservice/local_api.h"
#include "runner/recording.h"
#include "script/action_list.h"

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

namespace zelvane::shell {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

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

RecordController::~RecordController() {
    if (stopFlag_)
        stopFlag_->store(true);
    // jthread joins; the worker's queued calls to this object are dropped with it.
}

std::string RecordController::firstProfileId(const std::string& idList) {
    for (const std::string& part : platform::splitKeepEmpty(idList, ';')) {
        std::string id = platform::trimBlanks(part);
        if (!id.empty())
            return id;
    }
    return {};
}

bool RecordController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::eventFilter(watched, event);
}

void RecordController::retranslate() {
    record_->setText(tr("Record in profile…"));
    stop_->setText(tr("Stop recording"));
}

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
    const std::string profileId = platform::trimBlanks(id->text().toStdString());
    if (profileId.empty()) {
        host_.log(tr("Recording: no profile ID").toStdString());
        return;
    }
    startRecording(profileId, stopAfter->isChecked());
}

void RecordController::startRecording(const std::string& profileId, bool stopProfileAfter) {
    if (recording())
        return;
    if (worker_.joinable())
        worker_.join(); // an ended recording: its thread is done
    finished_ = false;
    record_->setEnabled(false);
    stop_->setEnabled(true);
    host_.log(tr("Recording in profile %1 …").arg(qs(profileId)).toStdString());
    stopFlag_ = std::make_shared<std::atomic<bool>>(false);
    const auto [apiHost, apiPort] = host_.localApi();
    const script::Language language = host_.language();
    worker_ = std::jthread([this, stop = stopFlag_, apiHost, apiPort, profileId, stopProfileAfter, language] {
        auto post = [this](auto work) { QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection); };
        const runner::RecordingTarget target = runner::StartProfileForRecording(apiHost, apiPort, profileId);
        if (!target.startAnswer.empty())
            post([this, line = target.startAnswer] { host_.log(line); });
        std::string reason = target.error;
        if (reason.empty()) {
            devtools::RecorderCallbacks callbacks;
            callbacks.ready = [this, post] {
                post([this] { host_.log(tr("Recording: use the browser; Stop recording ends it").toStdString()); });
            };
            callbacks.recorded = [this, post, language](const script::RecordedBatch& batch) {
                post([this, batch, language] {
                    for (const auto& step : batch.steps) {
                        model_.appendRow(script::rowOf(step, language));
                        model_.renumber();
                        const auto& row = model_.rows().back();
                        host_.log(tr("Recorded: %1 :%2").arg(qs(row.action), qs(row.content)).toStdString());
                    }
                    for (const auto& note : batch.notes)
                        host_.log(tr("Recording note: %1").arg(qs(note.text(language))).toStdString());
                });
            };
            const devtools::RecordingEnd end =
                devtools::RecordInBrowser(target.debuggerHost, target.debuggerPort, *stop, callbacks);
            reason = end.reason;
            if (stopProfileAfter) {
                std::string answer;
                profileservice::RequestProfileStop(apiHost, apiPort, profileId, answer);
                post([this, answer] { host_.log(answer); });
            }
        }
        post([this, reason] { finish(reason); });
    });
}

void RecordController::stopRecording() {
    if (stopFlag_)
        stopFlag_->store(true);
    stop_->setEnabled(false);
}

void RecordController::finish(const std::string& reason) {
    finished_ = true;
    record_->setEnabled(true);
    stop_->setEnabled(false);
    if (reason.empty())
        host_.log(tr("Recording stopped").toStdString());
    else
        host_.log(tr("Recording ended: %1").arg(qs(reason)).toStdString());
    emit recordingEnded();
}

} // namespace zelvane::shell
