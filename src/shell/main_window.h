#pragma once
// The main window: connection settings, API token, profile choice, the action list and its editing,
// the log, Start and Stop of a run, the two check buttons and the language box. It owns config.ini,
// the language switch, the log string table, the action list and the runs it started. Nothing here
// waits for a runner: a runner's log lines arrive through a blocking hand-over that the window can cut,
// and a finished runner is released once it has ended. Failures of handlers are silent or, for the
// checks, one log line; there are no message boxes except when last.json cannot be saved at close.
// Main thread only (the runner and the checks call back through queued calls).

#include "platform/app_paths.h"
#include "profileservice/local_api.h"
#include "profileservice/online_api.h"
#include "runner/string_table.h"
#include "shell/action_list_model.h"
#include "shell/language_switcher.h"
#include "shell/run_bridge.h"
#include "shell/settings_file.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QWidget;

namespace zelvane::shell {

class ActionListView;
class TactionFrm;

enum class CloseChoice { Retry, CloseAnyway, KeepOpen };

// What the window reaches outside itself; tests replace any of it. Empty members get the defaults
// noted beside them.
struct ShellServices {
    RunnerFactory runnerFactory; // empty: Start creates no runner (the failure is ignored)
    // The port check (default: profileservice::TestLocalPort) and the token check (default:
    // profileservice::OnlineApi(baseUrl).TestToken); both run off the main thread.
    std::function<profileservice::PortTestResult(const std::string& ip, const std::string& port)> testPort;
    std::function<profileservice::TokenTestResult(const std::string& baseUrl, const std::string& token)> testToken;
    std::function<bool(TactionFrm&)> execDialog;                     // default: exec(), true when confirmed
    std::function<CloseChoice(const QString& error)> askSaveFailure; // default: a question box
    std::function<void()> endProcess;                                // default: flush and _exit(0)
    int systemLanguageIndex = -1; // -1: 1 when the system locale is Simplified Chinese (zh_CN), else 0
};

class TZelvaneFrm : public QMainWindow {
    Q_OBJECT
public:
    TZelvaneFrm(platform::AppPaths paths, ShellServices services, QWidget* parent = nullptr);
    ~TZelvaneFrm() override;

    // Controls, named as the window's design names them.
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* ApitokenEdit1;
    QCheckBox* ShowTokenCheckBox1;
    QPushButton* Button1;
    QGroupBox* GroupBox5;
    QLabel* Label2;
    QLineEdit* BXIPEdit1;
    QLabel* Label3;
    QLineEdit* BXPortEdit1;
    QPushButton* Button5;
    QGroupBox* GroupBox2;
    QRadioButton* ApiProfileButton1;
    QRadioButton* ProfilelistButton1;
    QLineEdit* ProfileidListEdit1;
    QPushButton* StartButton1;
    QPushButton* StopButton1;
    QGroupBox* GroupBox3;
    ActionListView* ListView1;
    QWidget* Panel1;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button6;
    QLabel* Label5;
    QPushButton* Button2;
    QGroupBox* GroupBox4;
    QPlainTextEdit* Memo1;
    QLabel* Label4;
    QComboBox* LangComboBox1;
    QLabel* ProgressLabel1;
    QMenu* PopupMenu1;
    QAction* N3;
    QAction* N1;

    // Handlers (public so tests drive them as a click would).
    void StartButton1Click();
    void StopButton1Click();
    void Button1Click(); // token check
    void Button5Click(); // port check
    void Button2Click(); // add
    void Button3Click(); // import from the clipboard
    void Button4Click(); // export to the clipboard
    void Button6Click(); // clear
    void Label5Click();  // demo
    void N1Click();      // delete the selected rows
    void N3Click();      // edit the selected rows
    // A drop on the list: source is the drag's source, targetRow the row under the drop point (-1: none).
    void ListView1DragDrop(QObject* source, int targetRow);
    void LangComboBox1Change();

    std::string ReadListViewToJson() const;
    void ImportJsonConfig(const std::string& text);
    void AddLogLine(const std::string& line);

    ActionListModel& actionList() { return model_; }
    const runner::StringTable& strings() const { return strings_; }
    runner::Language language() const { return languages_.language(); }
    std::string languageName() const;
    const std::string& apiBaseUrl() const { return apiBaseUrl_; }
    const platform::AppPaths& paths() const { return paths_; }

    // Runs started and not yet released; whether the current one (the one the buttons follow) exists.
    int activeRunCount() const { return static_cast<int>(runs_.size()); }
    bool hasCurrentRun() const { return currentRunId_ != 0; }
    // Checks whose request has not come back yet.
    int pendingChecks() const { return pendingChecks_; }

    // Cuts every runner's hand-over and asks every runner to terminate (closing does this).
    void cutAndTerminateRuns();

    // Called on the main thread by the runs' observers.
    void runLog(int runId, const std::string& line);
    void runFinished(int runId);
    void runProfileStarted(int runId, std::size_t index, std::size_t count, const std::string& profileId);
    void runStepStarted(int runId, std::size_t index, std::size_t count);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct RunSlot {
        int id = 0;
        std::unique_ptr<runner::RunObserver> observer;
        std::unique_ptr<RunHandle> runner; // destroyed before its observer
        bool finishedSeen = false;         // the run's last call has been handled
    };

    void buildUi();
    void retranslateUi();
    void FormCreate();
    void loadSettings();
    void applySavedLanguage(int index);
    void loadLastJson();
    bool saveLastJsonAtClose();
    void connectHandlers();
    void reapFinishedRuns();
    bool anyRunGoing() const;
    void showProgress();
    std::vector<int> selectedRows() const; // ascending
    void selectOnly(int row);

    platform::AppPaths paths_;
    ShellServices services_;
    SettingsFile settings_;
    LanguageSwitcher languages_;
    runner::StringTable strings_;
    ActionListModel model_;
    std::string apiBaseUrl_;
    std::shared_ptr<HandOverGate> gate_;
    QTimer* logPaintTimer_ = nullptr; // holds the log's repaints back while lines stream in
    std::vector<std::unique_ptr<RunSlot>> runs_;
    int currentRunId_ = 0;
    int nextRunId_ = 1;
    int pendingChecks_ = 0;
    bool centred_ = false;
    bool closing_ = false;

    struct Progress {
        std::size_t profileIndex = 0, profileCount = 0, stepIndex = 0, stepCount = 0;
        std::string profileId;
        bool running = false, inProfile = false, inStep = false;
    } progress_;
};

} // namespace zelvane::shell
