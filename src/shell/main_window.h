#pragma once
// The main window: connection settings, API token, profile choice, the action list and its editing,
// the log, Start and Stop of a run, the two check buttons and the language box. It owns config.ini,
// the current language (captions and log texts), the log pane and the action list; the controls and
// their captions are ZelvaneFrmUi's. Start reads the controls into RunParams, has runner::prepareRun make the
// run's settings of them and hands those to the run controller, whose signals bring back log lines, the end of the current run and its progress. The
// results window follows the runs on its own; the status bar opens it. Nothing here waits for a runner.
// Failures of handlers are silent or, for the checks, one log line; there are no message boxes except
// when last.json cannot be saved (or kept as last.json.bak) at close. Main thread only (the runners and
// the checks call back through queued calls).

#include "platform/app_paths.h"
#include "runner/run_preparation.h"
#include "runner/string_table.h"
#include "shell/action_list_model.h"
#include "shell/current_language.h"
#include "shell/last_json_keeper.h"
#include "shell/log_pane.h"
#include "shell/main_window_ui.h"
#include "shell/results_window.h"
#include "shell/run_controller.h"
#include "shell/settings_controls.h"
#include "shell/settings_file.h"
#include "shell/shell_services.h"

#include <QMainWindow>

#include <memory>
#include <string>

namespace zelvane::shell {

class ActionListEditor;
class BackgroundChecks;
class RecordController;

class TZelvaneFrm : public QMainWindow, public ZelvaneFrmUi {
    Q_OBJECT
public:
    TZelvaneFrm(platform::AppPaths paths, ShellServices services, QWidget* parent = nullptr);
    ~TZelvaneFrm() override;

    // Handlers (public so tests drive them as a click would).
    void StartButton1Click();
    void StopButton1Click();
    void Button1Click();        // token check
    void Button5Click();        // port check
    void Button2Click();        // add
    void Button3Click();        // import from the clipboard
    void Button4Click();        // export to the clipboard
    void Button6Click();        // clear
    void Label5Click();         // demo
    void N1Click();             // delete the selected rows
    void N3Click();             // edit the selected rows
    void ImportFileItemClick(); // import a script file, DevTools recording or Selenium IDE project
    // Local files dropped on the list from outside: each imported as ImportFileItemClick does.
    void ListView1FilesDropped(const QStringList& paths);
    // A drop on the list: source is the drag's source, targetRow the row under the drop point (-1: none).
    void ListView1DragDrop(QObject* source, int targetRow);
    void LangComboBox1Change();

    std::string ReadListViewToJson() const;
    void ImportJsonConfig(const std::string& text);
    void AddLogLine(const std::string& line);

    ActionListModel& actionList() { return model_; }
    const runner::StringTable& strings() const { return language_.strings(); }
    script::Language language() const { return language_.language(); }
    const std::string& apiBaseUrl() const { return apiBaseUrl_; }
    const platform::AppPaths& paths() const { return paths_; }

    // The runs this window started.
    RunController& runController() { return runs_; }
    // The profiles of the latest run; it shows itself when a run ends.
    ResultsWindow& results() { return *results_; }
    // Recording in a profile (the list's context menu).
    RecordController& recorder() { return *recorder_; }
    // Checks whose request has not come back yet.
    int pendingChecks() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void FormCreate();
    void loadSettings();
    SettingControls settingControls() const;
    void applySavedLanguage(int index);
    void connectHandlers();
    void showProgress(const RunProgress& progress);
    // The character set the data file is read in: the system's code page for the file the user agreed to.
    std::string dataCharsetOf(const std::string& dataFile) const;

    platform::AppPaths paths_;
    ShellServices services_;
    SettingsFile settings_;
    CurrentLanguage language_;
    ActionListModel model_;
    std::unique_ptr<ActionListEditor> editor_;
    std::string apiBaseUrl_;
    std::string dataFileInSystemCodePage_; // the data file the user agreed to read in the system's code page
    std::unique_ptr<LogPane> log_; // goes after everything that may still log
    BackgroundChecks* checks_ = nullptr;
    ResultsWindow* results_ = nullptr;
    bool centred_ = false;
    bool closing_ = false;
    LastJsonKeeper lastJson_;
    std::unique_ptr<RecordController> recorder_; // before the list's model goes: it appends to it
    RunController runs_;                         // last: its runners use the string table until they are released
};

} // namespace zelvane::shell
