/*
 * Builds the main window and runs its handlers. The constructor makes the settings file, the
 * last.json keeper and the run controller, then the controls, log pane, results window, list
 * editor and recorder, giving each a hook back into this window. It then connects the handlers and
 * calls FormCreate, which loads config.ini, the language and last.json. Start reads the controls
 * and the list into run parameters, prepares them (once more in the system code page if the user
 * agrees) and hands the prepared run to runs_, whose signals update the log, the buttons and the
 * progress label. Close saves last.json first and stays open when that is refused; list edits go
 * to ActionListEditor.
 */
#include "shell/main_window.h"

#include "base/ascii_text.h"
#include "data/data_encoding.h"
#include "runner/run_preparation.h"
#include "platform/utf8_path.h"
#include "script/action_list.h"
#include "shell/action_dialog.h"
#include "shell/action_list_editor.h"
#include "shell/action_list_view.h"
#include "shell/background_checks.h"
#include "shell/data_encoding_offer.h"
#include "shell/qt_text.h"
#include "shell/record_controller.h"
#include "shell/run_progress_text.h"
#include "shell/settings_place.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

#include <cstdio>
#include <filesystem>

namespace zelvane::shell {

namespace {

// Enables a control again however the handler ends, so a failure never leaves it disabled.
class DisabledWhile {
public:
    explicit DisabledWhile(QWidget* widget) : widget_(widget) { widget_->setEnabled(false); }
    ~DisabledWhile() { widget_->setEnabled(true); }
    // Copying is deleted because a copy's destructor would enable the widget again while the
    // original still meant it to be disabled.
    DisabledWhile(const DisabledWhile&) = delete;
    DisabledWhile& operator=(const DisabledWhile&) = delete;

private:
    QWidget* widget_;
};

} // namespace

// The initialisers depend on the header's member order: settings_ reads paths_, and runs_ takes
// services_.runnerFactory and language_'s string table, all declared earlier. The lastJson_ hooks
// only call back into the window, and AddLogLine needs log_, which is made in the body before
// FormCreate calls lastJson_.load. apiBaseUrl_ starts at its default until loadSettings replaces
// it.
TZelvaneFrm::TZelvaneFrm(platform::AppPaths paths, ShellServices services, QWidget* parent)
    : QMainWindow(parent), paths_(std::move(paths)), services_(std::move(services)), settings_(paths_.configIni()),
      apiBaseUrl_(defaultText(Setting::ApiBaseUrl)),
      lastJson_(paths_.lastJson(),
                LastJsonKeeper::Hooks{[this](const std::string& line) { AddLogLine(line); },
                                      [this](const QString& error) { return services_.askSaveFailure(error); },
                                      [this](const QString& error) { return services_.askBackupFailure(error); }}),
      runs_(services_.runnerFactory, language_.strings()) {
    services_.fillDefaults(this);
    // This runs before loadSettings reads config.ini, so the language read there has the system's
    // index as its default.
    settings_.setDefault(Setting::LanguageIndex, services_.systemLanguageIndex);

    // checks_ is parented to the window, so Qt deletes it with the window.
    checks_ = new BackgroundChecks(this);
    setupUi(this, &model_);
    // This must follow setupUi because Memo1 is one of the controls that setupUi creates; from
    // here on AddLogLine works.
    log_ = std::make_unique<LogPane>(Memo1);
    // The results window asks for the language through a callback, so it picks up later switches
    // without being told.
    results_ = new ResultsWindow([this] { return language(); }, qs(platform::utf8FromPath(paths_.programDir)),
                                 ResultsWindow::Services{}, this);
    results_->follow(runs_);
    editor_ = std::make_unique<ActionListEditor>(
        model_, ListView1, this,
        ActionListEditor::Hooks{[this](TactionFrm& dialog) { return services_.execDialog(dialog); },
                                [this] { return language(); }, [this](const std::string& line) { AddLogLine(line); },
                                [this] { return str(DataFileEdit1->text()); },
                                [this](const std::string& dataFile) { return dataCharsetOf(dataFile); }});
    recorder_ = std::make_unique<RecordController>(this, PopupMenu1, model_,
                                                   RecordHost{[this] { return language(); },
                                                              [this] { return localApiAddress(settingControls()); },
                                                              [this] { return str(ProfileidListEdit1->text()); },
                                                              [this](const std::string& line) { AddLogLine(line); }});
    // Every control and helper made above must exist here; for example, ResultsButton1 is
    // connected straight to results_.
    connectHandlers();
    FormCreate();
}

// The destructor is defined here, where ActionListEditor and RecordController are complete types,
// because the header only forward-declares the types its unique_ptrs delete.
TZelvaneFrm::~TZelvaneFrm() = default;

int TZelvaneFrm::pendingChecks() const {
    return checks_->pending();
}

void TZelvaneFrm::retranslate() {
    retranslateUi(this, model_);
    // The progress text depends on the language, so it is set again from the last progress.
    showProgress(runs_.progress());
}

void TZelvaneFrm::changeEvent(QEvent* event) {
    // Qt sends LanguageChange to the window when the application's translators change, and the
    // captions are redone then.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMainWindow::changeEvent(event);
}

void TZelvaneFrm::showEvent(QShowEvent* event) {
    // Only the first show centres the window; later shows leave it where the user put it.
    if (!centred_) {
        centred_ = true;
        if (const QScreen* s = screen()) {
            // The frame is centred rather than the client area, so the title bar counts as part of
            // the window being placed.
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QMainWindow::showEvent(event);
}

void TZelvaneFrm::connectHandlers() {
    connect(StartButton1, &QPushButton::clicked, this, &TZelvaneFrm::StartButton1Click);
    connect(StopButton1, &QPushButton::clicked, this, &TZelvaneFrm::StopButton1Click);
    connect(DataFileButton1, &QPushButton::clicked, this, [this] {
        const QString path = services_.chooseDataFile(this);
        // An empty path means the chooser was cancelled, so the field keeps its text.
        if (!path.isEmpty())
            DataFileEdit1->setText(path);
    });
    connect(Button1, &QPushButton::clicked, this, &TZelvaneFrm::Button1Click);
    connect(Button5, &QPushButton::clicked, this, &TZelvaneFrm::Button5Click);
    connect(Button2, &QPushButton::clicked, this, &TZelvaneFrm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TZelvaneFrm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TZelvaneFrm::Button4Click);
    connect(Button6, &QPushButton::clicked, this, &TZelvaneFrm::Button6Click);
    connect(Label5, &QLabel::linkActivated, this, &TZelvaneFrm::Label5Click);
    connect(N1, &QAction::triggered, this, &TZelvaneFrm::N1Click);
    connect(N3, &QAction::triggered, this, &TZelvaneFrm::N3Click);
    connect(ImportFileItem, &QAction::triggered, this, &TZelvaneFrm::ImportFileItemClick);
    connect(ListView1, &ActionListView::filesDropped, this, &TZelvaneFrm::ListView1FilesDropped);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(pos)); });
    connect(ListView1, &ActionListView::rowDropped, this, &TZelvaneFrm::ListView1DragDrop);
    connect(ListView1, &ActionListView::deleteRequested, this, &TZelvaneFrm::N1Click);
    connect(ListView1, &ActionListView::editRequested, this, &TZelvaneFrm::N3Click);
    connect(ListView1, &QAbstractItemView::doubleClicked, this, &TZelvaneFrm::N3Click);
    connect(ResultsButton1, &QPushButton::clicked, results_, &ResultsWindow::showAndRaise);
    connect(ShowTokenCheckBox1, &QCheckBox::toggled, this,
            [this](bool show) { ApitokenEdit1->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password); });

    // LangComboBox1 is not among these controls; its own handler writes LanguageIndex.
    writeSettingsOnChange(settings_, settingControls(), this);
    connect(LangComboBox1, &QComboBox::currentIndexChanged, this, &TZelvaneFrm::LangComboBox1Change);

    connect(&runs_, &RunController::logLine, this, &TZelvaneFrm::AddLogLine);
    // When a run ends, Stop is disabled, Start is enabled again and the log pane is told.
    connect(&runs_, &RunController::currentRunEnded, this, [this] {
        log_->runEnded();
        StopButton1->setEnabled(false);
        StartButton1->setEnabled(true);
    });
    connect(&runs_, &RunController::progressChanged, this, &TZelvaneFrm::showProgress);
}

void TZelvaneFrm::FormCreate() {
    retranslate();
    // Dragging starts when a row is pressed and moved (set in ActionListView). The port probe needs no
    // socket library start-up here.
    {
        // The blocker keeps LangComboBox1Change from firing while the box is filled, which would
        // write LanguageIndex before config.ini has been read.
        QSignalBlocker block(LangComboBox1);
        LangComboBox1->addItems(LanguageSwitcher::languageNames());
        LangComboBox1->setCurrentIndex(static_cast<int>(language_.language()));
    }
    loadSettings();
    // Said once, in the language just read, before last.json's own lines.
    if (const QString notice = SettingsPlace::notice(paths_); !notice.isEmpty())
        AddLogLine(str(notice));
    // last.json is loaded after the language has been read, so its log lines use that language.
    lastJson_.load(model_, language());
    StartButton1->setEnabled(true);
    // Stop starts enabled even though no run is going.
    StopButton1->setEnabled(true);
}

void TZelvaneFrm::loadSettings() {
    settings_.reload();
    showSettings(settings_, settingControls());
    applySavedLanguage(settings_.readInt(Setting::LanguageIndex));
    apiBaseUrl_ = onlineApiBaseUrl(settings_);
}

SettingControls TZelvaneFrm::settingControls() const {
    return {ApitokenEdit1,      BXIPEdit1,          BXPortEdit1,      ApiProfileButton1,
            ProfilelistButton1, ProfileidListEdit1, ParallelSpinBox1, FailShotCheckBox1,
            DataFileEdit1,      RetriesSpinBox1,    SaveLogCheckBox1};
}

void TZelvaneFrm::applySavedLanguage(int index) {
    // Writes nothing: the box's handler is held off.
    QSignalBlocker block(LangComboBox1);
    // A saved index outside the box, such as 5 with two languages, leaves the box with no
    // selection; LangComboBox1Change ignores the resulting -1.
    if (index < 0 || index >= LangComboBox1->count()) {
        LangComboBox1->setCurrentIndex(-1); // no selection; the design language stays
        return;
    }
    LangComboBox1->setCurrentIndex(index);
    language_.setLanguage(CurrentLanguage::ofBoxIndex(index));
}

void TZelvaneFrm::LangComboBox1Change() {
    const int index = LangComboBox1->currentIndex();
    if (index < 0)
        return;
    language_.setLanguage(CurrentLanguage::ofBoxIndex(index));
    settings_.writeInt(Setting::LanguageIndex, index);
}

void TZelvaneFrm::closeEvent(QCloseEvent* event) {
    // Once a close has been accepted, any later close event skips the save.
    if (closing_) {
        event->accept();
        return;
    }
    // If saving is refused, the event is ignored and the window stays open.
    if (!lastJson_.saveAtClose([this] { return ReadListViewToJson(); }, language())) {
        event->ignore();
        return;
    }
    closing_ = true;
    event->accept();
    // A run or a check still going must not hold the program: cut the hand-over so no runner waits on
    // this window, ask every runner to stop, and end the process without joining their threads. Its
    // ChromeDriver children end with it.
    const bool busy = runs_.anyRunGoing() || checks_->pending() > 0;
    // This happens on every accepted close; the process is ended at once only when a run or a
    // check was still going.
    runs_.cutAndTerminate();
    if (busy)
        services_.endProcess(); // never returns, unless a test stands in for it
}

void TZelvaneFrm::StartButton1Click() {
    // Start is disabled first and enabled again on every early return below.
    StartButton1->setEnabled(false);
    const std::string scriptText = ReadListViewToJson();
    if (script::isEmptyScript(scriptText)) {
        StartButton1->setEnabled(true);
        return;
    }
    // The list is split, a data table read and every variable checked before anything starts; what is wrong
    // goes to the log, in the window's language.
    runner::RunParams params = readRunParams(settingControls(), scriptText, apiBaseUrl_, paths_);
    // The charset is "utf-8" unless this is the file the user already agreed to read in the system
    // code page.
    if (params.dataFile)
        params.dataCharset = dataCharsetOf(*params.dataFile);
    auto prepared = runner::prepareRun(params);
    // A data file that is not UTF-8: read in the system's code page once the user has seen its first rows so
    // and agreed (for this file, until the window closes).
    if (!prepared && params.dataFile && params.dataCharset == "utf-8" && data::isNotUtf8(prepared.error())) {
        const std::string charset = services_.systemCharset();
        if (const auto question = DataEncodingOffer::question(*params.dataFile, charset);
            question && services_.askReadInSystemCodePage(*question)) {
            // The file is remembered, so later Starts and the editor read it in the system code
            // page without asking.
            dataFileInSystemCodePage_ = *params.dataFile;
            params.dataCharset = charset;
            prepared = runner::prepareRun(std::move(params));
        }
    }
    if (!prepared) {
        AddLogLine(prepared.error().text(language()));
        // A problem with a step points at its row (rows and steps are in the same order).
        if (const auto step = prepared.error().step; step && *step < static_cast<std::size_t>(model_.rowCount())) {
            ListView1->clearSelection();
            ListView1->selectRow(static_cast<int>(*step));
        }
        StartButton1->setEnabled(true);
        return;
    }
    // The log pane is told before the run starts, so the run's first lines already go to its log
    // file when saving is on.
    log_->runStarted(SaveLogCheckBox1->isChecked(), paths_.programDir / "logs");
    // A runner that cannot be created leaves Stop enabled all the same, so the user can return to Idle.
    runs_.start(std::move(*prepared));
    StopButton1->setEnabled(true);
}

std::string TZelvaneFrm::dataCharsetOf(const std::string& dataFile) const {
    // The paths are compared as exact strings, so a different spelling of the same path counts as
    // another file.
    return dataFile == dataFileInSystemCodePage_ ? services_.systemCharset() : std::string("utf-8");
}

void TZelvaneFrm::StopButton1Click() {
    StopButton1->setEnabled(false);
    runs_.stop();
    StartButton1->setEnabled(true);
}

void TZelvaneFrm::showProgress(const RunProgress& progress) {
    ProgressLabel1->setText(progressText(progress));
}

void TZelvaneFrm::AddLogLine(const std::string& line) {
    log_->append(line);
}

void TZelvaneFrm::Button5Click() {
    Button5->setEnabled(false);
    checks_->run<profileservice::PortTestResult>(
        [test = services_.testPort, ip = str(BXIPEdit1->text()), port = str(BXPortEdit1->text())] {
            return test(ip, port);
        },
        profileservice::PortTestResult::CannotConnect,
        [this](const profileservice::PortTestResult& result) {
            // Any result other than Open logs the second string.
            AddLogLine(language_.strings().lookup(
                result == profileservice::PortTestResult::Open ? runner::StringId::IDS_1 : runner::StringId::IDS_2));
            Button5->setEnabled(true);
        });
}

void TZelvaneFrm::Button1Click() {
    Button1->setEnabled(false);
    using TokenTest = base::Result<profileservice::TokenTestAnswer>;
    checks_->run<TokenTest>([test = services_.testToken, base = apiBaseUrl_,
                             token = str(ApitokenEdit1->text())] { return test(base, token); },
                            TokenTest(base::fail(base::Failure::Network, "the token check failed")),
                            [this](const TokenTest& result) {
                                // A failed request logs one fixed string, Succeeded logs another,
                                // and any other outcome logs the server's answer text as it came.
                                if (!result)
                                    AddLogLine(language_.strings().lookup(runner::StringId::IDS_4));
                                else if (result->outcome == profileservice::TokenTestOutcome::Succeeded)
                                    AddLogLine(language_.strings().lookup(runner::StringId::IDS_3));
                                else
                                    AddLogLine(result->answer);
                                Button1->setEnabled(true);
                            });
}

std::string TZelvaneFrm::ReadListViewToJson() const {
    return model_.scriptText();
}

void TZelvaneFrm::ImportJsonConfig(const std::string& text) {
    model_.importScript(text, language());
}

void TZelvaneFrm::Button2Click() {
    editor_->add();
}

void TZelvaneFrm::N3Click() {
    editor_->editSelected();
}

void TZelvaneFrm::N1Click() {
    editor_->deleteSelected();
}

void TZelvaneFrm::ListView1DragDrop(QObject* source, int targetRow) {
    editor_->dropped(source, targetRow);
}

void TZelvaneFrm::ImportFileItemClick() {
    const QString path = services_.chooseImportFile(this);
    if (!path.isEmpty())
        editor_->importFromFile(path.toStdString());
}

void TZelvaneFrm::ListView1FilesDropped(const QStringList& paths) {
    // The files are imported one after another in the order given, so each file's rows follow
    // those of the file before it.
    for (const QString& path : paths)
        editor_->importFromFile(path.toStdString());
}

void TZelvaneFrm::Button6Click() {
    // The guard re-enables Button6 however clear ends.
    DisabledWhile busy(Button6);
    editor_->clear();
}

void TZelvaneFrm::Label5Click() {
    DisabledWhile busy(Label5);
    // The Chinese demo is loaded only for SimplifiedChinese; every other language passes false.
    editor_->loadDemo(language() == script::Language::SimplifiedChinese);
}

void TZelvaneFrm::Button3Click() {
    DisabledWhile busy(Button3);
    editor_->importFromClipboard();
}

void TZelvaneFrm::Button4Click() {
    DisabledWhile busy(Button4);
    editor_->exportToClipboard();
}

} // namespace zelvane::shell
