#include "shell/main_window.h"

#include "platform/text_util.h"
#include "script/last_json.h"
#include "shell/action_dialog.h"
#include "shell/action_list_view.h"
#include "shell/scaling.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <unistd.h>

namespace zelvane::shell {

namespace {

QString qs(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string str(const QString& text) {
    return text.toStdString();
}

int systemLanguageIndex() {
    const QLocale system = QLocale::system();
    return system.language() == QLocale::Chinese && system.territory() == QLocale::China ? 1 : 0;
}

runner::Language languageOfIndex(int index) {
    return index == 1 ? runner::Language::SimplifiedChinese : runner::Language::English;
}

CloseChoice askSaveFailureBox(QWidget* parent, const QString& error) {
    QMessageBox box(QMessageBox::Warning, TZelvaneFrm::tr("ZelvaneTool"), QString(), QMessageBox::NoButton, parent);
    box.setText(TZelvaneFrm::tr("The action list could not be saved to last.json."));
    box.setInformativeText(error);
    QPushButton* retry = box.addButton(QMessageBox::Retry);
    QPushButton* close = box.addButton(TZelvaneFrm::tr("Close anyway"), QMessageBox::DestructiveRole);
    QPushButton* keep = box.addButton(TZelvaneFrm::tr("Keep the window open"), QMessageBox::RejectRole);
    box.setDefaultButton(retry);
    box.exec();
    if (box.clickedButton() == close)
        return CloseChoice::CloseAnyway;
    if (box.clickedButton() == keep || box.clickedButton() == nullptr)
        return CloseChoice::KeepOpen;
    return CloseChoice::Retry;
}

} // namespace

TZelvaneFrm::TZelvaneFrm(platform::AppPaths paths, ShellServices services, QWidget* parent)
    : QMainWindow(parent), paths_(std::move(paths)), services_(std::move(services)), settings_(paths_.configIni()),
      strings_(runner::Language::SimplifiedChinese), apiBaseUrl_(runner::kDefaultApiBaseUrl),
      gate_(std::make_shared<HandOverGate>()) {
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
    if (!services_.askSaveFailure)
        services_.askSaveFailure = [this](const QString& error) { return askSaveFailureBox(this, error); };
    if (!services_.endProcess)
        services_.endProcess = [] {
            std::fflush(nullptr);
            ::_exit(0);
        };
    if (services_.systemLanguageIndex < 0)
        services_.systemLanguageIndex = systemLanguageIndex();

    buildUi();
    connectHandlers();
    FormCreate();
}

TZelvaneFrm::~TZelvaneFrm() {
    cutAndTerminateRuns();
}

std::string TZelvaneFrm::languageName() const {
    return std::string(runner::languageName(languages_.language()));
}

void TZelvaneFrm::buildUi() {
    setObjectName(QStringLiteral("ZelvaneFrm"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };

    // Online API credentials and the local automation interface, side by side.
    GroupBox1 = named(new QGroupBox(central), "GroupBox1");
    Label1 = named(new QLabel(GroupBox1), "Label1");
    ApitokenEdit1 = named(new QLineEdit(GroupBox1), "ApitokenEdit1");
    ApitokenEdit1->setEchoMode(QLineEdit::Password);
    ShowTokenCheckBox1 = named(new QCheckBox(GroupBox1), "ShowTokenCheckBox1");
    Button1 = named(new QPushButton(GroupBox1), "Button1");
    auto* g1 = new QHBoxLayout(GroupBox1);
    g1->addWidget(Label1);
    g1->addWidget(ApitokenEdit1, 1);
    g1->addWidget(ShowTokenCheckBox1);
    g1->addWidget(Button1);

    GroupBox5 = named(new QGroupBox(central), "GroupBox5");
    Label2 = named(new QLabel(GroupBox5), "Label2");
    BXIPEdit1 = named(new QLineEdit(QStringLiteral("127.0.0.1"), GroupBox5), "BXIPEdit1");
    Label3 = named(new QLabel(GroupBox5), "Label3");
    BXPortEdit1 = named(new QLineEdit(QStringLiteral("35000"), GroupBox5), "BXPortEdit1");
    Button5 = named(new QPushButton(GroupBox5), "Button5");
    auto* g5 = new QHBoxLayout(GroupBox5);
    g5->addWidget(Label2);
    g5->addWidget(BXIPEdit1, 3);
    g5->addWidget(Label3);
    g5->addWidget(BXPortEdit1, 2);
    g5->addWidget(Button5);

    // The run: profile source, Start and Stop.
    GroupBox2 = named(new QGroupBox(central), "GroupBox2");
    ApiProfileButton1 = named(new QRadioButton(GroupBox2), "ApiProfileButton1");
    ApiProfileButton1->setChecked(true);
    ProfilelistButton1 = named(new QRadioButton(GroupBox2), "ProfilelistButton1");
    ProfileidListEdit1 = named(new QLineEdit(GroupBox2), "ProfileidListEdit1");
    StartButton1 = named(new QPushButton(GroupBox2), "StartButton1");
    StopButton1 = named(new QPushButton(GroupBox2), "StopButton1");
    auto* g2 = new QGridLayout(GroupBox2);
    g2->addWidget(ApiProfileButton1, 0, 0);
    g2->addWidget(StartButton1, 0, 1);
    g2->addWidget(StopButton1, 0, 2);
    g2->addWidget(ProfilelistButton1, 1, 0, 1, 3);
    g2->addWidget(ProfileidListEdit1, 2, 0, 1, 3);
    g2->setColumnStretch(0, 1);

    // The action list with its buttons.
    GroupBox3 = named(new QGroupBox(central), "GroupBox3");
    ListView1 = named(new ActionListView(GroupBox3), "ListView1");
    ListView1->setModel(&model_);
    ListView1->horizontalHeader()->resizeSection(ActionListModel::IdColumn, scaledFrom120Dpi(90, this));
    ListView1->horizontalHeader()->resizeSection(ActionListModel::ActionColumn, scaledFrom120Dpi(280, this));
    ListView1->horizontalHeader()->resizeSection(ActionListModel::ContentColumn, scaledFrom120Dpi(400, this));
    Panel1 = named(new QWidget(GroupBox3), "Panel1");
    Button3 = named(new QPushButton(Panel1), "Button3");
    Button4 = named(new QPushButton(Panel1), "Button4");
    Button6 = named(new QPushButton(Panel1), "Button6");
    Label5 = named(new QLabel(Panel1), "Label5");
    Label5->setTextFormat(Qt::RichText);
    Label5->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    Label5->setCursor(Qt::PointingHandCursor);
    Button2 = named(new QPushButton(Panel1), "Button2");
    auto* panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(Button3);
    panel->addWidget(Button4);
    panel->addWidget(Button6);
    panel->addSpacing(12);
    panel->addWidget(Label5);
    panel->addStretch(1);
    panel->addWidget(Button2);
    auto* g3 = new QVBoxLayout(GroupBox3);
    g3->addWidget(ListView1, 1);
    g3->addWidget(Panel1);

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    N3 = named(PopupMenu1->addAction(QString()), "N3");
    PopupMenu1->addSeparator();
    N1 = named(PopupMenu1->addAction(QString()), "N1");

    // The log keeps every line; a plain text document appends in constant time.
    GroupBox4 = named(new QGroupBox(central), "GroupBox4");
    Memo1 = named(new QPlainTextEdit(GroupBox4), "Memo1");
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setUndoRedoEnabled(false);
    Memo1->setCenterOnScroll(false);
    logPaintTimer_ = new QTimer(this);
    logPaintTimer_->setSingleShot(true);
    logPaintTimer_->setInterval(40);
    connect(logPaintTimer_, &QTimer::timeout, this, [this] { Memo1->setUpdatesEnabled(true); });
    auto* g4 = new QVBoxLayout(GroupBox4);
    g4->addWidget(Memo1);

    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox1, 1);
    top->addWidget(GroupBox5, 1);
    auto* main = new QVBoxLayout(central);
    main->addLayout(top);
    main->addWidget(GroupBox2);
    main->addWidget(GroupBox3, 5);
    main->addWidget(GroupBox4, 3);

    // The language box sits at the bottom left, the run's progress at the bottom right.
    Label4 = named(new QLabel(this), "Label4");
    LangComboBox1 = named(new QComboBox(this), "LangComboBox1");
    LangComboBox1->setEditable(false);
    ProgressLabel1 = named(new QLabel(this), "ProgressLabel1");
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(Label4);
    statusBar()->addWidget(LangComboBox1);
    statusBar()->addPermanentWidget(ProgressLabel1);

    setFixedSize(scaledFrom120Dpi(QSize(975, 821), this));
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
    showProgress();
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
    connect(Button1, &QPushButton::clicked, this, &TZelvaneFrm::Button1Click);
    connect(Button5, &QPushButton::clicked, this, &TZelvaneFrm::Button5Click);
    connect(Button2, &QPushButton::clicked, this, &TZelvaneFrm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TZelvaneFrm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TZelvaneFrm::Button4Click);
    connect(Button6, &QPushButton::clicked, this, &TZelvaneFrm::Button6Click);
    connect(Label5, &QLabel::linkActivated, this, &TZelvaneFrm::Label5Click);
    connect(N1, &QAction::triggered, this, &TZelvaneFrm::N1Click);
    connect(N3, &QAction::triggered, this, &TZelvaneFrm::N3Click);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(pos)); });
    connect(ListView1, &ActionListView::rowDropped, this, &TZelvaneFrm::ListView1DragDrop);
    connect(ListView1, &ActionListView::deleteRequested, this, &TZelvaneFrm::N1Click);
    connect(ListView1, &ActionListView::editRequested, this, &TZelvaneFrm::N3Click);
    connect(ListView1, &QAbstractItemView::doubleClicked, this, &TZelvaneFrm::N3Click);
    connect(ShowTokenCheckBox1, &QCheckBox::toggled, this,
            [this](bool show) { ApitokenEdit1->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password); });

    // Every change of a setting's control writes its key at once.
    connect(ApitokenEdit1, &QLineEdit::textChanged, this,
            [this](const QString& text) { settings_.writeText(ini::kApi, ini::kToken, str(text)); });
    connect(BXIPEdit1, &QLineEdit::textChanged, this,
            [this](const QString& text) { settings_.writeText(ini::kBrennix, ini::kIp, str(text)); });
    connect(BXPortEdit1, &QLineEdit::textChanged, this, [this](const QString& text) {
        auto number = platform::parseWholeNumber(str(text));
        int port = number && *number >= INT_MIN && *number <= INT_MAX ? static_cast<int>(*number) : 35000;
        settings_.writeInt(ini::kBrennix, ini::kPort, port);
    });
    connect(ProfileidListEdit1, &QLineEdit::textChanged, this,
            [this](const QString& text) { settings_.writeText(ini::kApi, ini::kProfileList, str(text)); });
    connect(ApiProfileButton1, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            settings_.writeBool(ini::kApi, ini::kProfile, true);
    });
    connect(ProfilelistButton1, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            settings_.writeBool(ini::kApi, ini::kProfile, false);
    });
    connect(LangComboBox1, &QComboBox::currentIndexChanged, this, &TZelvaneFrm::LangComboBox1Change);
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
    loadLastJson();
    StartButton1->setEnabled(true);
    StopButton1->setEnabled(true);
}

void TZelvaneFrm::loadSettings() {
    settings_.reload();
    // Setting a control's text runs its change handler, which writes the value back when it differs
    // from what the control showed; on a first start this creates the file with "profile"="0".
    try {
        ApitokenEdit1->setText(qs(settings_.readText(ini::kApi, ini::kToken, "")));
        BXIPEdit1->setText(qs(settings_.readText(ini::kBrennix, ini::kIp, "127.0.0.1")));
        BXPortEdit1->setText(QString::number(settings_.readInt(ini::kBrennix, ini::kPort, 35000)));
    } catch (const std::exception&) {
        // The loading ends here; last.json still follows.
        return;
    }
    try {
        if (!settings_.readBool(ini::kApi, ini::kProfile, false))
            ProfilelistButton1->setChecked(true);
    } catch (const std::exception&) {
    }
    try {
        ProfileidListEdit1->setText(qs(settings_.readText(ini::kApi, ini::kProfileList, "")));
    } catch (const std::exception&) {
    }
    try {
        applySavedLanguage(settings_.readInt(ini::kLanguage, ini::kIndex, services_.systemLanguageIndex));
    } catch (const std::exception&) {
    }
    std::string base =
        platform::trimBlanks(settings_.readText(ini::kApi, ini::kApiBaseUrl, runner::kDefaultApiBaseUrl));
    apiBaseUrl_ = base.empty() ? std::string(runner::kDefaultApiBaseUrl) : base;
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
    const runner::Language language = languageOfIndex(index);
    languages_.setLanguage(language);
    strings_.setLanguage(language);
    settings_.writeInt(ini::kLanguage, ini::kIndex, index);
}

void TZelvaneFrm::loadLastJson() {
    script::last_json::LoadResult loaded = script::last_json::load(paths_.lastJson());
    if (loaded.backedUp)
        AddLogLine(str(tr("last.json did not hold an action list; it was kept as %1")
                           .arg(qs(script::last_json::backupPath(paths_.lastJson()).string()))));
    else if (!loaded.error.empty())
        AddLogLine(str(tr("last.json could not be read: %1").arg(qs(loaded.error))));
    if (loaded.text)
        model_.importScript(*loaded.text, languageName());
}

bool TZelvaneFrm::saveLastJsonAtClose() {
    for (;;) {
        std::string error;
        if (script::last_json::save(paths_.lastJson(), ReadListViewToJson(), &error))
            return true;
        switch (services_.askSaveFailure(qs(error))) {
        case CloseChoice::Retry:
            continue;
        case CloseChoice::CloseAnyway:
            return true;
        case CloseChoice::KeepOpen:
            return false;
        }
    }
}

void TZelvaneFrm::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    if (!saveLastJsonAtClose()) {
        event->ignore();
        return;
    }
    closing_ = true;
    event->accept();
    // A run or a check still going must not hold the program: cut the hand-over so no runner waits on
    // this window, ask every runner to stop, and end the process without joining their threads. Its
    // ChromeDriver children end with it.
    const bool busy = anyRunGoing() || pendingChecks_ > 0;
    cutAndTerminateRuns();
    if (busy)
        services_.endProcess(); // never returns, unless a test stands in for it
}

} // namespace zelvane::shell
