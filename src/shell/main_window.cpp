#include "shell/main_window.h"

#include "data/variables.h"
#include "base/ascii_text.h"
#include "script/action_list.h"
#include "shell/action_dialog.h"
#include "shell/action_list_editor.h"
#include "shell/action_list_view.h"
#include "shell/background_checks.h"
#include "shell/qt_text.h"
#include "shell/record_controller.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTextDocument>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace zelvane::shell {

namespace {

// Enables a control again however the handler ends, so a failure never leaves it disabled.
class DisabledWhile {
public:
    explicit DisabledWhile(QWidget* widget) : widget_(widget) { widget_->setEnabled(false); }
    ~DisabledWhile() { widget_->setEnabled(true); }
    DisabledWhile(const DisabledWhile&) = delete;
    DisabledWhile& operator=(const DisabledWhile&) = delete;

private:
    QWidget* widget_;
};

int systemLanguageIndex() {
    const QLocale system = QLocale::system();
    return system.language() == QLocale::Chinese && system.territory() == QLocale::China ? 1 : 0;
}

script::Language languageOfIndex(int index) {
    return index == 1 ? script::Language::SimplifiedChinese : script::Language::English;
}

} // namespace

TZelvaneFrm::TZelvaneFrm(platform::AppPaths paths, ShellServices services, QWidget* parent)
    : QMainWindow(parent), paths_(std::move(paths)), services_(std::move(services)), settings_(paths_.configIni()),
      strings_(script::Language::SimplifiedChinese), apiBaseUrl_(defaultText(Setting::ApiBaseUrl)),
      lastJson_(paths_.lastJson(),
                LastJsonKeeper::Hooks{[this](const std::string& line) { AddLogLine(line); },
                                      [this](const QString& error) { return services_.askSaveFailure(error); },
                                      [this](const QString& error) { return services_.askBackupFailure(error); }}),
      runs_(services_.runnerFactory, strings_) {
    if (!services_.testPort)
        services_.testPort = [](const std::string& ip, const std::string& port) {
            return profileservice::TestLocalPort(ip, port);
        };
    if (!services_.testToken)
        services_.testToken = [](const std::string& baseUrl, const std::string& token) {
            return profileservice::OnlineApi(baseUrl).TestToken(token);
        };
    if (!services_.execDialog)
        services_.execDialog = [](TactionFrm& dialog) { return dialog.exec() == QDialog::Accepted; };
    if (!services_.chooseImportFile)
        services_.chooseImportFile = [](QWidget* parent) {
            return QFileDialog::getOpenFileName(
                parent, TZelvaneFrm::tr("Import from file"), QString(),
                TZelvaneFrm::tr("Scripts and recordings (*.json *.side);;All files (*)"));
        };
    if (!services_.chooseDataFile)
        services_.chooseDataFile = [](QWidget* parent) {
            return QFileDialog::getOpenFileName(parent, TZelvaneFrm::tr("Data file"), QString(),
                                                TZelvaneFrm::tr("Data tables (*.csv *.json);;All files (*)"));
        };
    if (!services_.askSaveFailure)
        services_.askSaveFailure = [this](const QString& error) { return askSaveFailureBox(this, error); };
    if (!services_.askBackupFailure)
        services_.askBackupFailure = [this](const QString& error) { return askBackupFailureBox(this, error); };
    if (!services_.endProcess)
        services_.endProcess = [] {
            std::fflush(nullptr);
            ::_exit(0);
        };
    if (services_.systemLanguageIndex < 0)
        services_.systemLanguageIndex = systemLanguageIndex();
    settings_.setDefault(Setting::LanguageIndex, services_.systemLanguageIndex);

    checks_ = new BackgroundChecks(this);
    setupUi(this, &model_);
    results_ = new ResultsWindow([this] { return language(); }, QString::fromStdString(paths_.programDir.string()),
                                 ResultsWindow::Services{}, this);
    results_->follow(runs_);
    editor_ = std::make_unique<ActionListEditor>(
        model_, ListView1, this,
        ActionListEditor::Hooks{[this](TactionFrm& dialog) { return services_.execDialog(dialog); },
                                [this] { return language(); }, [this](const std::string& line) { AddLogLine(line); },
                                [this] { return str(DataFileEdit1->text()); }});
    recorder_ = std::make_unique<RecordController>(this, PopupMenu1, model_,
                                                   RecordHost{[this] { return language(); },
                                                              [this] {
                                                                  return std::pair{
                                                                      base::trimBlanks(str(BXIPEdit1->text())),
                                                                      runner::portFromText(str(BXPortEdit1->text()))};
                                                              },
                                                              [this] { return str(ProfileidListEdit1->text()); },
                                                              [this](const std::string& line) { AddLogLine(line); }});
    logPaintTimer_ = new QTimer(this);
    logPaintTimer_->setSingleShot(true);
    logPaintTimer_->setInterval(40);
    connect(logPaintTimer_, &QTimer::timeout, this, [this] { Memo1->setUpdatesEnabled(true); });
    connectHandlers();
    FormCreate();
}

TZelvaneFrm::~TZelvaneFrm() = default;

int TZelvaneFrm::pendingChecks() const {
    return checks_->pending();
}

void TZelvaneFrm::retranslateUi() {
    setWindowTitle(tr("Brennix Browser automation test tool Ver 1.1.1.6"));
    GroupBox1->setTitle(tr("Brennix API information"));
    Label1->setText(tr("Api token:"));
    ShowTokenCheckBox1->setText(tr("Show"));
    Button1->setText(tr("Test token"));
    GroupBox5->setTitle(tr("Brennix automation settings"));
    Label2->setText(tr("IP:"));
    Label3->setText(tr("Port:"));
    Button5->setText(tr("Testing"));
    GroupBox2->setTitle(tr("Browser automation test options"));
    ApiProfileButton1->setText(tr("Cycle all profile browsers"));
    ProfilelistButton1->setText(tr("Specify the Profile ID (multiple IDS can be separated by ;)"));
    ParallelLabel1->setText(tr("Profiles at once"));
    FailShotCheckBox1->setText(tr("Screenshot on failure"));
    DataFileLabel1->setText(tr("Data file"));
    DataFileButton1->setText(tr("Browse..."));
    RetriesLabel1->setText(tr("Retries"));
    SaveLogCheckBox1->setText(tr("Save the log to a file"));
    StartButton1->setText(tr("Start automated testing"));
    StopButton1->setText(tr("Stop automated testing"));
    GroupBox3->setTitle(tr("Browser Test Action List"));
    model_.setHeaders({tr("ID"), tr("Action"), tr("Content")});
    Button3->setText(tr("Import action"));
    Button4->setText(tr("Export action"));
    Button6->setText(tr("Clear list"));
    Label5->setText(QStringLiteral("<a href=\"demo\" style=\"color:#0000ff; text-decoration:underline\">%1</a>")
                        .arg(tr("Demo example").toHtmlEscaped()));
    Button2->setText(tr("Add action"));
    GroupBox4->setTitle(tr("Logging"));
    Label4->setText(tr("Language:"));
    N3->setText(tr("Edit action"));
    N1->setText(tr("Delete Select"));
    ImportFileItem->setText(tr("Import from file…"));
    ResultsButton1->setText(tr("Results"));
    showProgress(runs_.progress());
}

void TZelvaneFrm::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QMainWindow::changeEvent(event);
}

void TZelvaneFrm::showEvent(QShowEvent* event) {
    if (!centred_) {
        centred_ = true;
        if (const QScreen* s = screen()) {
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

    writeSettingsOnChange(settings_, settingControls(), this);
    connect(LangComboBox1, &QComboBox::currentIndexChanged, this, &TZelvaneFrm::LangComboBox1Change);

    connect(&runs_, &RunController::logLine, this, &TZelvaneFrm::AddLogLine);
    connect(&runs_, &RunController::currentRunEnded, this, [this] {
        runLog_.close();
        StopButton1->setEnabled(false);
        StartButton1->setEnabled(true);
    });
    connect(&runs_, &RunController::progressChanged, this, &TZelvaneFrm::showProgress);
}

void TZelvaneFrm::FormCreate() {
    retranslateUi();
    // Dragging starts when a row is pressed and moved (set in ActionListView). The port probe needs no
    // socket library start-up here.
    {
        QSignalBlocker block(LangComboBox1);
        LangComboBox1->addItems(LanguageSwitcher::languageNames());
        LangComboBox1->setCurrentIndex(static_cast<int>(languages_.language()));
    }
    strings_.setLanguage(languages_.language());
    loadSettings();
    lastJson_.load(model_, language());
    StartButton1->setEnabled(true);
    StopButton1->setEnabled(true);
}

void TZelvaneFrm::loadSettings() {
    settings_.reload();
    showSettings(settings_, settingControls());
    applySavedLanguage(settings_.readInt(Setting::LanguageIndex));
    std::string base = base::trimBlanks(settings_.readText(Setting::ApiBaseUrl));
    apiBaseUrl_ = base.empty() ? defaultText(Setting::ApiBaseUrl) : base;
}

SettingControls TZelvaneFrm::settingControls() const {
    return {ApitokenEdit1,      BXIPEdit1,          BXPortEdit1,      ApiProfileButton1,
            ProfilelistButton1, ProfileidListEdit1, ParallelSpinBox1, FailShotCheckBox1,
            DataFileEdit1,      RetriesSpinBox1,    SaveLogCheckBox1};
}

void TZelvaneFrm::applySavedLanguage(int index) {
    // Writes nothing: the box's handler is held off.
    QSignalBlocker block(LangComboBox1);
    if (index < 0 || index >= LangComboBox1->count()) {
        LangComboBox1->setCurrentIndex(-1); // no selection; the design language stays
        return;
    }
    LangComboBox1->setCurrentIndex(index);
    languages_.setLanguage(languageOfIndex(index));
    strings_.setLanguage(languageOfIndex(index));
}

void TZelvaneFrm::LangComboBox1Change() {
    const int index = LangComboBox1->currentIndex();
    if (index < 0)
        return;
    const script::Language language = languageOfIndex(index);
    languages_.setLanguage(language);
    strings_.setLanguage(language);
    settings_.writeInt(Setting::LanguageIndex, index);
}

void TZelvaneFrm::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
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
    runs_.cutAndTerminate();
    if (busy)
        services_.endProcess(); // never returns, unless a test stands in for it
}

void TZelvaneFrm::StartButton1Click() {
    StartButton1->setEnabled(false);
    const std::string scriptText = ReadListViewToJson();
    if (script::isEmptyScript(scriptText)) {
        StartButton1->setEnabled(true);
        return;
    }
    runner::RunSettings settings = runSettings(scriptText);
    // A data table is read and every variable checked before anything starts; what is wrong goes to the log.
    if (std::string why = withDataTable(settings); !why.empty()) {
        AddLogLine(why);
        StartButton1->setEnabled(true);
        return;
    }
    openRunLog();
    // A runner that cannot be created leaves Stop enabled all the same, so the user can return to Idle.
    runs_.start(std::move(settings));
    StopButton1->setEnabled(true);
}

runner::RunSettings TZelvaneFrm::runSettings(const std::string& scriptText) const {
    runner::RunSettings settings;
    settings.FBrennixIP = base::trimBlanks(str(BXIPEdit1->text()));
    settings.FBrennixPort = runner::portFromText(str(BXPortEdit1->text()));
    settings.FactionList = scriptText;
    if (ApiProfileButton1->isChecked()) {
        settings.FUseAPiProifle = true;
        settings.FAPiToken = str(ApitokenEdit1->text());
    } else {
        settings.FUseAPiProifle = false;
        settings.FProfileList = str(ProfileidListEdit1->text());
    }
    settings.apiBaseUrl = apiBaseUrl_;
    settings.paths = paths_;
    settings.parallel = ParallelSpinBox1->value();
    settings.screenshotOnFailure = FailShotCheckBox1->isChecked();
    settings.retries = RetriesSpinBox1->value();
    return settings;
}

std::string TZelvaneFrm::withDataTable(runner::RunSettings& settings) const {
    const std::string path = base::trimBlanks(str(DataFileEdit1->text()));
    if (path.empty())
        return {};
    // The core's message in the window's language (the command line prints it in English).
    auto table = data::readDataTableFile(path);
    if (!table)
        return table.error().text(language());
    std::vector<std::string> contents;
    for (const auto& row : model_.rows())
        contents.push_back(row.content);
    const auto source = settings.FUseAPiProifle                     ? data::ProfileSource::Online
                        : base::trimBlanks(settings.FProfileList).empty() ? data::ProfileSource::Table
                                                                             : data::ProfileSource::Typed;
    auto list = data::prepareDataRun(*table, contents, source, settings.FProfileList);
    if (!list)
        return list.error().text(language());
    if (source == data::ProfileSource::Table)
        settings.FProfileList = *list;
    settings.data = std::make_shared<const data::DataTable>(std::move(*table));
    return {};
}

void TZelvaneFrm::StopButton1Click() {
    StopButton1->setEnabled(false);
    runs_.stop();
    StartButton1->setEnabled(true);
}

void TZelvaneFrm::showProgress(const RunProgress& progress) {
    QString text;
    if (progress.running) {
        if (!progress.inFlight.empty()) {
            QStringList parts;
            for (const auto& profile : progress.inFlight)
                parts << (profile.steps > 0
                              ? tr("%1 (step %2 of %3)").arg(qs(profile.profileId)).arg(profile.step).arg(profile.steps)
                              : qs(profile.profileId));
            text = tr("In flight: %1").arg(parts.join(QStringLiteral(", ")));
        } else if (!progress.inProfile)
            text = tr("Running");
        else if (!progress.inStep)
            text = tr("Profile %1 of %2 (%3)")
                       .arg(progress.profileIndex + 1)
                       .arg(progress.profileCount)
                       .arg(qs(progress.profileId));
        else
            text = tr("Profile %1 of %2 (%3), step %4 of %5")
                       .arg(progress.profileIndex + 1)
                       .arg(progress.profileCount)
                       .arg(qs(progress.profileId))
                       .arg(progress.stepIndex + 1)
                       .arg(progress.stepCount);
    }
    ProgressLabel1->setText(text);
}

void TZelvaneFrm::openRunLog() {
    runLog_.close();
    runLogFailSaid_ = false;
    if (!SaveLogCheckBox1->isChecked())
        return;
    const std::filesystem::path folder = std::filesystem::path(paths_.programFolder()) / "logs";
    std::error_code ignored; // a folder that cannot be made shows as the file that cannot be opened
    std::filesystem::create_directories(folder, ignored);
    if (const base::Status opened = runLog_.open(runner::runLogPath(folder, std::chrono::system_clock::now()));
        !opened)
        AddLogLine(str(tr("The log cannot be saved: %1").arg(qs(opened.message()))));
}

void TZelvaneFrm::AddLogLine(const std::string& line) {
    QString text = qs(line);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (runLog_.isOpen() && !runLog_.writeFailed()) {
        runLog_.write(str(text) + "\n");
        if (runLog_.writeFailed() && !runLogFailSaid_) {
            runLogFailSaid_ = true;
            Memo1->appendPlainText(tr("The log file %1 cannot be written any more; the log goes on here only")
                                       .arg(qs(runLog_.path().string())));
        }
    }
    // Past kLogViewLines the box drops its oldest lines: say so once, and where the whole log is.
    if (!logTrimSaid_ && !Memo1->document()->isEmpty() &&
        Memo1->document()->blockCount() + text.count(QLatin1Char('\n')) + 1 > kLogViewLines) {
        logTrimSaid_ = true;
        Memo1->appendPlainText(
            runLog_.isOpen()
                ? tr("Older lines were dropped from this view, which keeps the last %1 lines; the whole log is in %2")
                      .arg(kLogViewLines)
                      .arg(qs(runLog_.path().string()))
                : tr("Older lines were dropped from this view, which keeps the last %1 lines; turn on \"Save the "
                     "log to a file\" to keep the whole log")
                      .arg(kLogViewLines));
    }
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
    checks_->run<profileservice::PortTestResult>(
        [test = services_.testPort, ip = str(BXIPEdit1->text()), port = str(BXPortEdit1->text())] {
            return test(ip, port);
        },
        profileservice::PortTestResult::CannotConnect,
        [this](const profileservice::PortTestResult& result) {
            AddLogLine(strings_.lookup(result == profileservice::PortTestResult::Open ? runner::StringId::IDS_1
                                                                                      : runner::StringId::IDS_2));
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
                                if (!result)
                                    AddLogLine(strings_.lookup(runner::StringId::IDS_4));
                                else if (result->outcome == profileservice::TokenTestOutcome::Succeeded)
                                    AddLogLine(strings_.lookup(runner::StringId::IDS_3));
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
    for (const QString& path : paths)
        editor_->importFromFile(path.toStdString());
}

void TZelvaneFrm::Button6Click() {
    DisabledWhile busy(Button6);
    editor_->clear();
}

void TZelvaneFrm::Label5Click() {
    DisabledWhile busy(Label5);
    editor_->loadDemo(languages_.language() == script::Language::SimplifiedChinese);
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
