// Run control of the main window: Start, Stop, the runs' observers, releasing finished runners, the
// progress shown in the status bar, the log, and the two checks.
#include "shell/main_window.h"

#include "platform/text_util.h"
#include "script/action_list.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace zelvane::shell {

namespace {

// A run's reports, handed to the window on its main thread. Log lines and the end wait until the
// window has handled them (or the hand-over is cut); progress is posted without waiting.
class WindowRunObserver : public runner::RunObserver {
public:
    WindowRunObserver(TZelvaneFrm* window, std::shared_ptr<HandOverGate> gate, int runId)
        : window_(window), gate_(std::move(gate)), runId_(runId) {}

    void log(const std::string& line) override {
        handOver(window_, gate_, [w = window_, id = runId_, line] { w->runLog(id, line); });
    }
    void finished() override {
        handOver(window_, gate_, [w = window_, id = runId_] { w->runFinished(id); });
    }
    void profileStarted(std::size_t index, std::size_t count, const std::string& profileId) override {
        postToMain(window_, gate_, [w = window_, id = runId_, index, count, profileId] {
            w->runProfileStarted(id, index, count, profileId);
        });
    }
    void stepStarted(std::size_t index, std::size_t count, int) override {
        postToMain(window_, gate_, [w = window_, id = runId_, index, count] { w->runStepStarted(id, index, count); });
    }

private:
    TZelvaneFrm* window_;
    std::shared_ptr<HandOverGate> gate_;
    int runId_;
};

QString qs(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

void TZelvaneFrm::StartButton1Click() {
    StartButton1->setEnabled(false);
    const std::string scriptText = ReadListViewToJson();
    if (script::isEmptyScript(scriptText)) {
        StartButton1->setEnabled(true);
        return;
    }
    try {
        runner::RunSettings settings;
        settings.FBrennixIP = platform::trimBlanks(BXIPEdit1->text().toStdString());
        settings.FBrennixPort = runner::portFromText(BXPortEdit1->text().toStdString());
        settings.FactionList = scriptText;
        if (ApiProfileButton1->isChecked()) {
            settings.FUseAPiProifle = true;
            settings.FAPiToken = ApitokenEdit1->text().toStdString();
        } else {
            settings.FUseAPiProifle = false;
            settings.FProfileList = ProfileidListEdit1->text().toStdString();
        }
        settings.apiBaseUrl = apiBaseUrl_;
        settings.paths = paths_;

        auto slot = std::make_unique<RunSlot>();
        slot->id = nextRunId_++;
        slot->observer = std::make_unique<WindowRunObserver>(this, gate_, slot->id);
        if (services_.runnerFactory)
            slot->runner = services_.runnerFactory(settings, *slot->observer, strings_);
        if (slot->runner) {
            RunHandle* runner = slot->runner.get();
            const int id = slot->id;
            runs_.push_back(std::move(slot));
            currentRunId_ = id;
            progress_ = Progress{};
            progress_.running = true;
            showProgress();
            try {
                runner->Start();
            } catch (const std::exception&) {
                // A runner that never started never finishes: forget it.
                runs_.pop_back();
                currentRunId_ = 0;
                progress_.running = false;
                showProgress();
            }
        }
    } catch (const std::exception&) {
        // Stop is enabled all the same, so the user can return to Idle.
    }
    StopButton1->setEnabled(true);
}

void TZelvaneFrm::StopButton1Click() {
    StopButton1->setEnabled(false);
    try {
        for (auto& slot : runs_)
            if (slot->id == currentRunId_ && !slot->runner->Terminated())
                slot->runner->Terminate();
    } catch (const std::exception&) {
    }
    // The stopped run finishes its step in the background; the buttons no longer follow it.
    currentRunId_ = 0;
    progress_.running = false;
    showProgress();
    StartButton1->setEnabled(true);
}

void TZelvaneFrm::runLog(int, const std::string& line) {
    AddLogLine(line);
}

void TZelvaneFrm::runFinished(int runId) {
    for (auto& slot : runs_)
        if (slot->id == runId)
            slot->finishedSeen = true;
    if (runId == currentRunId_) {
        StopButton1->setEnabled(false);
        StartButton1->setEnabled(true);
        currentRunId_ = 0;
        progress_.running = false;
        showProgress();
    }
    // The runner returns from its last call after this; release it once its thread has ended.
    QTimer::singleShot(0, this, &TZelvaneFrm::reapFinishedRuns);
}

void TZelvaneFrm::reapFinishedRuns() {
    bool waiting = false;
    for (auto it = runs_.begin(); it != runs_.end();) {
        RunSlot& slot = **it;
        if (slot.finishedSeen && slot.runner->Finished()) {
            slot.runner.reset(); // joins a thread that has already left its run
            it = runs_.erase(it);
        } else {
            waiting = waiting || slot.finishedSeen;
            ++it;
        }
    }
    if (waiting)
        QTimer::singleShot(5, this, &TZelvaneFrm::reapFinishedRuns);
}

bool TZelvaneFrm::anyRunGoing() const {
    for (const auto& slot : runs_)
        if (!slot->runner->Finished())
            return true;
    return false;
}

void TZelvaneFrm::cutAndTerminateRuns() {
    gate_->cut();
    for (auto& slot : runs_) {
        try {
            if (!slot->runner->Terminated())
                slot->runner->Terminate();
        } catch (const std::exception&) {
        }
    }
}

void TZelvaneFrm::runProfileStarted(int runId, std::size_t index, std::size_t count, const std::string& profileId) {
    if (runId != currentRunId_)
        return;
    progress_.profileIndex = index;
    progress_.profileCount = count;
    progress_.profileId = profileId;
    progress_.inProfile = true;
    progress_.inStep = false;
    showProgress();
}

void TZelvaneFrm::runStepStarted(int runId, std::size_t index, std::size_t count) {
    if (runId != currentRunId_)
        return;
    progress_.stepIndex = index;
    progress_.stepCount = count;
    progress_.inStep = true;
    showProgress();
}

void TZelvaneFrm::showProgress() {
    QString text;
    if (progress_.running) {
        if (!progress_.inProfile)
            text = tr("Running");
        else if (!progress_.inStep)
            text = tr("Profile %1 of %2 (%3)")
                       .arg(progress_.profileIndex + 1)
                       .arg(progress_.profileCount)
                       .arg(qs(progress_.profileId));
        else
            text = tr("Profile %1 of %2 (%3), step %4 of %5")
                       .arg(progress_.profileIndex + 1)
                       .arg(progress_.profileCount)
                       .arg(qs(progress_.profileId))
                       .arg(progress_.stepIndex + 1)
                       .arg(progress_.stepCount);
    }
    ProgressLabel1->setText(text);
}

void TZelvaneFrm::AddLogLine(const std::string& line) {
    QString text = qs(line);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A run hands over a line at a time; painting the log for each of them would cost more than the
    // line itself. Lines go into the log at once, the log is repainted at most every 40 ms.
    if (!logPaintTimer_->isActive()) {
        Memo1->setUpdatesEnabled(false);
        logPaintTimer_->start();
    }
    Memo1->appendPlainText(text);
}

void TZelvaneFrm::Button5Click() {
    Button5->setEnabled(false);
    ++pendingChecks_;
    auto* watcher = new QFutureWatcher<profileservice::PortTestResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const bool open = watcher->result() == profileservice::PortTestResult::Open;
        AddLogLine(strings_.lookup(open ? "IDS_1" : "IDS_2"));
        Button5->setEnabled(true);
        --pendingChecks_;
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(
        [test = services_.testPort, ip = BXIPEdit1->text().toStdString(), port = BXPortEdit1->text().toStdString()] {
            try {
                return test(ip, port);
            } catch (const std::exception&) {
                return profileservice::PortTestResult::CannotConnect;
            }
        }));
}

void TZelvaneFrm::Button1Click() {
    Button1->setEnabled(false);
    ++pendingChecks_;
    auto* watcher = new QFutureWatcher<profileservice::TokenTestResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const profileservice::TokenTestResult result = watcher->result();
        switch (result.outcome) {
        case profileservice::TokenTestOutcome::Succeeded:
            AddLogLine(strings_.lookup("IDS_3"));
            break;
        case profileservice::TokenTestOutcome::AnswerShown:
            AddLogLine(result.answer);
            break;
        case profileservice::TokenTestOutcome::Failed:
            AddLogLine(strings_.lookup("IDS_4"));
            break;
        }
        Button1->setEnabled(true);
        --pendingChecks_;
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(
        [test = services_.testToken, base = apiBaseUrl_, token = ApitokenEdit1->text().toStdString()] {
            try {
                return test(base, token);
            } catch (const std::exception&) {
                return profileservice::TokenTestResult{};
            }
        }));
}

} // namespace zelvane::shell
