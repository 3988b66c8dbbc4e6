#pragma once
// Helpers for the window tests: a program folder of its own per test, a runner stand-in that records
// what the window gave it and lets a test play the run's calls, and a window built with them.
// Main thread unless noted.

#include "shell/main_window.h"

#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelvane::shell::testing {

// What one fake run saw and did; outlives the run object the window owns.
struct FakeRunState {
    runner::RunSettings settings;
    runner::RunObserver* observer = nullptr;
    std::atomic<bool> started{false};
    std::atomic<bool> terminated{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> released{false}; // the window destroyed the run object

    // Plays the end of the run as the core does: the last call, then the thread leaves its run.
    void finish() {
        observer->finished();
        finished = true;
    }
};

class FakeRunner : public RunHandle {
public:
    explicit FakeRunner(std::shared_ptr<FakeRunState> state) : state_(std::move(state)) {}
    ~FakeRunner() override { state_->released = true; }
    void Start() override { state_->started = true; }
    void Terminate() override { state_->terminated = true; }
    bool Terminated() const override { return state_->terminated; }
    bool Finished() const override { return state_->finished; }

private:
    std::shared_ptr<FakeRunState> state_;
};

// Every runner the window creates, in order.
struct FakeRunnerLog {
    std::vector<std::shared_ptr<FakeRunState>> runs;

    RunnerFactory factory() {
        return [this](const runner::RunSettings& settings, runner::RunObserver& observer, const runner::StringTable&) {
            auto state = std::make_shared<FakeRunState>();
            state->settings = settings;
            state->observer = &observer;
            runs.push_back(state);
            return std::unique_ptr<RunHandle>(std::make_unique<FakeRunner>(state));
        };
    }
};

// A program folder and the services a window test needs; the dialog answers come from `dialog`.
struct WindowFixture {
    QTemporaryDir dir;
    FakeRunnerLog runners;
    int endProcessCalls = 0;
    std::vector<QString> saveFailures;
    std::vector<CloseChoice> closeChoices; // answers to a failed save at close, in order
    std::function<void()> onSaveFailure;   // runs when the question is asked
    std::vector<QString> backupFailures;
    std::vector<BackupChoice> backupChoices; // answers when last.json cannot be kept as .bak, in order
    std::function<void()> onBackupFailure;   // runs when that question is asked
    std::function<bool(TactionFrm&)> dialog = [](TactionFrm&) { return false; };
    QString importFile; // what the file dialog of "Import from file…" answers; empty: cancelled
    int importFileAsked = 0;
    int systemLanguageIndex = 1;
    std::string systemCharset = "utf-8";      // the system's code page, as platform::systemCharset names it
    std::vector<QString> codePageQuestions;   // asked whether to read a data file in the system's code page
    bool readInCodePage = false;              // the answer
    std::function<profileservice::PortTestResult(const std::string&, const std::string&)> testPort;
    std::function<base::Result<profileservice::TokenTestAnswer>(const std::string&, const std::string&)> testToken;

    QString settingsDir; // where config.ini and last.json are kept when not beside the program (empty: there)

    platform::AppPaths paths() const {
        return platform::AppPaths{dir.path().toStdString(), settingsDir.toStdString()};
    }
    std::string file(const char* name) const { return (dir.path() + "/" + name).toStdString(); }

    std::unique_ptr<TZelvaneFrm> makeWindow() {
        ShellServices services;
        services.runnerFactory = runners.factory();
        services.execDialog = [this](TactionFrm& d) { return dialog(d); };
        services.chooseImportFile = [this](QWidget*) {
            ++importFileAsked;
            return importFile;
        };
        services.askSaveFailure = [this](const QString& error) {
            saveFailures.push_back(error);
            if (onSaveFailure)
                onSaveFailure();
            if (closeChoices.empty())
                return CloseChoice::KeepOpen;
            CloseChoice choice = closeChoices.front();
            closeChoices.erase(closeChoices.begin());
            return choice;
        };
        services.askBackupFailure = [this](const QString& error) {
            backupFailures.push_back(error);
            if (onBackupFailure)
                onBackupFailure();
            if (backupChoices.empty())
                return BackupChoice::KeepOpen;
            BackupChoice choice = backupChoices.front();
            backupChoices.erase(backupChoices.begin());
            return choice;
        };
        services.endProcess = [this] { ++endProcessCalls; };
        services.systemCharset = [this] { return systemCharset; };
        services.askReadInSystemCodePage = [this](const QString& question) {
            codePageQuestions.push_back(question);
            return readInCodePage;
        };
        services.systemLanguageIndex = systemLanguageIndex;
        services.testPort = testPort ? testPort : [](const std::string&, const std::string&) {
            return profileservice::PortTestResult::CannotConnect;
        };
        services.testToken = testToken ? testToken : [](const std::string&, const std::string&) {
            return base::Result<profileservice::TokenTestAnswer>(
                base::fail(base::Failure::Network, "the request failed"));
        };
        return std::make_unique<TZelvaneFrm>(paths(), std::move(services));
    }
};

// The rows' column texts joined, "1|Click|x" per row.
std::vector<std::string> rowTexts(const TZelvaneFrm& window);
// The rows' contents in order.
std::string contents(const TZelvaneFrm& window);
// The log's lines.
QStringList logLines(const TZelvaneFrm& window);
// Writes bytes to a file.
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
// Selects exactly these rows of the list.
void selectRows(TZelvaneFrm& window, const std::vector<int>& rows);
// A list of rows with the given contents, named "Click".
void fillRows(TZelvaneFrm& window, const std::vector<std::string>& contents);

} // namespace zelvane::shell::testing
