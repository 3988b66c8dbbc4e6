/*
 * Builds the main window's controls and layout, then sets their captions separately. setupUi
 * creates everything through one builder per area. Each builder stores its controls in the public
 * members and returns its group box, and the box is placed in the central vertical layout.
 * retranslateUi only sets text, and it uses members from every builder, including Label4 and
 * ResultsButton1 from buildStatusBar, so it may only be called after setupUi. Controls are
 * parented to their group box or to the window, so Qt deletes them with the window.
 */
#include "shell/main_window_ui.h"

#include "runner/run_settings.h"
#include "shell/action_list_model.h"
#include "shell/action_list_view.h"
#include "shell/tab_order.h"
#include "shell/scaling.h"
#include "shell/settings_table.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace zelvane::shell {

namespace {

// Names a control as the window's design does.
template <typename Widget> Widget* named(Widget* widget, const char* name) {
    // The template returns the same pointer with its concrete type, so a caller can create, name
    // and assign a control in one expression and keep its exact widget type.
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// The flags leave out the maximize button and ask for a fixed-size frame, which matches the fixed
// size set at the end. buildStatusBar needs the central layout's margins, so it runs after that
// layout exists. The tab order is applied last because every control must exist by then.
void ZelvaneFrmUi::setupUi(QMainWindow* window, QAbstractItemModel* actionList) {
    window->setObjectName(QStringLiteral("ZelvaneFrm"));
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    auto* central = new QWidget(window);
    window->setCentralWidget(central);

    // Online API credentials and the local automation interface side by side, then the run, the action
    // list and the log.
    auto* top = new QHBoxLayout;
    // Equal stretch factors split the top row into two halves of the same width.
    top->addWidget(buildTokenBox(central), 1);
    top->addWidget(buildAutomationBox(central), 1);
    auto* main = new QVBoxLayout(central);
    main->addLayout(top);
    main->addWidget(buildRunBox(central));
    // The run box has no stretch, so it keeps its preferred height. Of the remaining height, the
    // action list gets 5 parts of 8 and the log gets 3 of 8.
    main->addWidget(buildActionListBox(central, actionList), 5);
    main->addWidget(buildLogBox(central), 3);
    buildStatusBar(window, main->contentsMargins());
    // Tab goes through the controls as they are laid out, top to bottom and left to right.
    applyLayoutTabOrder(window);

    // 975 × 821 is the design size in 120-dpi pixels. It is passed through scaledFrom120Dpi for
    // this window before the size is fixed.
    window->setFixedSize(scaledFrom120Dpi(QSize(975, 821), window));
}

QGroupBox* ZelvaneFrmUi::buildTokenBox(QWidget* parent) {
    GroupBox1 = named(new QGroupBox(parent), "GroupBox1");
    Label1 = named(new QLabel(GroupBox1), "Label1");
    ApitokenEdit1 = named(new QLineEdit(GroupBox1), "ApitokenEdit1");
    // Password echo mode masks the token as it is typed.
    ApitokenEdit1->setEchoMode(QLineEdit::Password);
    ShowTokenCheckBox1 = named(new QCheckBox(GroupBox1), "ShowTokenCheckBox1");
    Button1 = named(new QPushButton(GroupBox1), "Button1");
    auto* layout = new QHBoxLayout(GroupBox1);
    layout->addWidget(Label1);
    // Only the token edit stretches, so it takes all width left over after the label, the check
    // box and the button.
    layout->addWidget(ApitokenEdit1, 1);
    layout->addWidget(ShowTokenCheckBox1);
    layout->addWidget(Button1);
    return GroupBox1;
}

QGroupBox* ZelvaneFrmUi::buildAutomationBox(QWidget* parent) {
    GroupBox5 = named(new QGroupBox(parent), "GroupBox5");
    Label2 = named(new QLabel(GroupBox5), "Label2");
    // Both edits start with the defaults from the settings table. The port is an int there and is
    // turned into text here.
    BXIPEdit1 = named(new QLineEdit(QString::fromStdString(defaultText(Setting::BrennixIp)), GroupBox5), "BXIPEdit1");
    Label3 = named(new QLabel(GroupBox5), "Label3");
    BXPortEdit1 = named(new QLineEdit(QString::number(defaultInt(Setting::BrennixPort)), GroupBox5), "BXPortEdit1");
    Button5 = named(new QPushButton(GroupBox5), "Button5");
    auto* layout = new QHBoxLayout(GroupBox5);
    layout->addWidget(Label2);
    // The IP and port edits share the box's spare width 3:2.
    layout->addWidget(BXIPEdit1, 3);
    layout->addWidget(Label3);
    layout->addWidget(BXPortEdit1, 2);
    layout->addWidget(Button5);
    return GroupBox5;
}

// The run: profile source, Start and Stop, profiles at once and screenshots on failure.
QGroupBox* ZelvaneFrmUi::buildRunBox(QWidget* parent) {
    GroupBox2 = named(new QGroupBox(parent), "GroupBox2");
    ApiProfileButton1 = named(new QRadioButton(GroupBox2), "ApiProfileButton1");
    // The API profile source is the default. Both radio buttons share one parent, so Qt's
    // auto-exclusivity keeps exactly one of them checked.
    ApiProfileButton1->setChecked(true);
    ProfilelistButton1 = named(new QRadioButton(GroupBox2), "ProfilelistButton1");
    ProfileidListEdit1 = named(new QLineEdit(GroupBox2), "ProfileidListEdit1");
    StartButton1 = named(new QPushButton(GroupBox2), "StartButton1");
    StopButton1 = named(new QPushButton(GroupBox2), "StopButton1");
    ParallelLabel1 = named(new QLabel(GroupBox2), "ParallelLabel1");
    ParallelSpinBox1 = named(new QSpinBox(GroupBox2), "ParallelSpinBox1");
    // The range is set before the value, so QSpinBox clamps a default that falls outside
    // 1..kMaxParallel instead of showing it.
    ParallelSpinBox1->setRange(1, runner::kMaxParallel);
    ParallelSpinBox1->setValue(defaultInt(Setting::Parallel));
    FailShotCheckBox1 = named(new QCheckBox(GroupBox2), "FailShotCheckBox1");
    DataFileLabel1 = named(new QLabel(GroupBox2), "DataFileLabel1");
    DataFileEdit1 = named(new QLineEdit(GroupBox2), "DataFileEdit1");
    DataFileButton1 = named(new QPushButton(GroupBox2), "DataFileButton1");
    RetriesLabel1 = named(new QLabel(GroupBox2), "RetriesLabel1");
    RetriesSpinBox1 = named(new QSpinBox(GroupBox2), "RetriesSpinBox1");
    // The lower bound is 0, unlike the parallel box, so a run may have no retries at all.
    RetriesSpinBox1->setRange(0, runner::kMaxRetries);
    RetriesSpinBox1->setValue(defaultInt(Setting::Retries));
    SaveLogCheckBox1 = named(new QCheckBox(GroupBox2), "SaveLogCheckBox1");
    // Column 0 holds the profile source and the data-file row. Columns 1 and 2 hold Start/Stop and
    // the label/spin-box pairs. The profile ID edit at row 2 spans all three columns.
    auto* layout = new QGridLayout(GroupBox2);
    layout->addWidget(ApiProfileButton1, 0, 0);
    layout->addWidget(StartButton1, 0, 1);
    layout->addWidget(StopButton1, 0, 2);
    layout->addWidget(ProfilelistButton1, 1, 0);
    layout->addWidget(ParallelLabel1, 1, 1, Qt::AlignRight);
    layout->addWidget(ParallelSpinBox1, 1, 2);
    layout->addWidget(ProfileidListEdit1, 2, 0, 1, 3);
    auto* dataRow = new QHBoxLayout;
    dataRow->addWidget(DataFileLabel1);
    dataRow->addWidget(DataFileEdit1, 1);
    dataRow->addWidget(DataFileButton1);
    layout->addLayout(dataRow, 3, 0);
    layout->addWidget(RetriesLabel1, 3, 1, Qt::AlignRight);
    layout->addWidget(RetriesSpinBox1, 3, 2);
    // The two switches of a run in a row of their own: beside the profile source they left it no room
    // where captions are wide (English in a wide font at 96 dpi).
    auto* switches = new QHBoxLayout;
    switches->addWidget(FailShotCheckBox1);
    switches->addWidget(SaveLogCheckBox1);
    switches->addStretch(1);
    layout->addLayout(switches, 4, 0, 1, 3);
    // Only column 0 stretches, so the button and spin-box columns keep their preferred widths.
    layout->setColumnStretch(0, 1);
    return GroupBox2;
}

// The action list with its buttons and its context menu.
QGroupBox* ZelvaneFrmUi::buildActionListBox(QWidget* parent, QAbstractItemModel* actionList) {
    GroupBox3 = named(new QGroupBox(parent), "GroupBox3");
    ListView1 = named(new ActionListView(GroupBox3), "ListView1");
    ListView1->setModel(actionList);
    // Column widths come from the 120-dpi design (90, 280, 400) and are scaled for the parent
    // widget.
    ListView1->horizontalHeader()->resizeSection(ActionListModel::IdColumn, scaledFrom120Dpi(90, parent));
    ListView1->horizontalHeader()->resizeSection(ActionListModel::ActionColumn, scaledFrom120Dpi(280, parent));
    ListView1->horizontalHeader()->resizeSection(ActionListModel::ContentColumn, scaledFrom120Dpi(400, parent));
    Panel1 = named(new QWidget(GroupBox3), "Panel1");
    Button3 = named(new QPushButton(Panel1), "Button3");
    Button4 = named(new QPushButton(Panel1), "Button4");
    Button6 = named(new QPushButton(Panel1), "Button6");
    Label5 = named(new QLabel(Panel1), "Label5");
    // Rich text makes Label5 show a link. openExternalLinks is never set, so activating the link
    // emits linkActivated with the href "demo" and opens nothing itself.
    Label5->setTextFormat(Qt::RichText);
    Label5->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    Label5->setCursor(Qt::PointingHandCursor);
    Button2 = named(new QPushButton(Panel1), "Button2");
    auto* panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(Button3);
    panel->addWidget(Button4);
    panel->addWidget(Button6);
    // The stretch pushes Button2 to the right edge, while the 12 px gap separates the link from
    // the three buttons on the left.
    panel->addSpacing(12);
    panel->addWidget(Label5);
    panel->addStretch(1);
    panel->addWidget(Button2);
    auto* layout = new QVBoxLayout(GroupBox3);
    layout->addWidget(ListView1, 1);
    layout->addWidget(Panel1);

    // The menu's actions are created with empty text here; retranslateUi fills them in.
    PopupMenu1 = named(new QMenu(parent), "PopupMenu1");
    N3 = named(PopupMenu1->addAction(QString()), "N3");
    PopupMenu1->addSeparator();
    N1 = named(PopupMenu1->addAction(QString()), "N1");
    PopupMenu1->addSeparator();
    ImportFileItem = named(PopupMenu1->addAction(QString()), "ImportFileItem");
    return GroupBox3;
}

// The log box; a plain text document appends in constant time. What it keeps is the log pane's (LogPane).
QGroupBox* ZelvaneFrmUi::buildLogBox(QWidget* parent) {
    GroupBox4 = named(new QGroupBox(parent), "GroupBox4");
    Memo1 = named(new QPlainTextEdit(GroupBox4), "Memo1");
    // A vertical scroll bar only: long lines (script texts, errors) wrap at the memo's width.
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // With centering off, the last line of the log can rest at the bottom edge instead of being
    // scrolled to mid-view.
    Memo1->setCenterOnScroll(false);
    // Tab leaves the log for the next control, as everywhere else in the window; typing stays possible.
    Memo1->setTabChangesFocus(true);
    auto* layout = new QVBoxLayout(GroupBox4);
    layout->addWidget(Memo1);
    return GroupBox4;
}

void ZelvaneFrmUi::retranslateUi(QMainWindow* window, ActionListModel& actionList) {
    // The existing texts of every control named in this function are replaced, so calling it again
    // after a language switch updates the whole window.
    window->setWindowTitle(tr("Brennix Browser automation test tool Ver 1.1.1.6"));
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
    actionList.setHeaders({tr("ID"), tr("Action"), tr("Content")});
    Button3->setText(tr("Import action"));
    Button4->setText(tr("Export action"));
    Button6->setText(tr("Clear list"));
    // The href stays fixed while only the visible caption is translated. The caption is
    // HTML-escaped, so a translation that contains "<" or "&" cannot break the markup.
    Label5->setText(QStringLiteral("<a href=\"demo\" style=\"color:#0000ff; text-decoration:underline\">%1</a>")
                        .arg(tr("Demo example").toHtmlEscaped()));
    Button2->setText(tr("Add action"));
    GroupBox4->setTitle(tr("Logging"));
    Label4->setText(tr("Language:"));
    N3->setText(tr("Edit action"));
    N1->setText(tr("Delete Select"));
    ImportFileItem->setText(tr("Import from file…"));
    ResultsButton1->setText(tr("Results"));
}

// The language box sits at the bottom left, the run's progress and the way to the results at the bottom right.
void ZelvaneFrmUi::buildStatusBar(QMainWindow* window, const QMargins& sides) {
    // addWidget puts the language box at the left. addPermanentWidget puts the progress label and
    // the results button at the right, where temporary status messages do not cover them.
    Label4 = named(new QLabel(window), "Label4");
    LangComboBox1 = named(new QComboBox(window), "LangComboBox1");
    LangComboBox1->setEditable(false);
    ProgressLabel1 = named(new QLabel(window), "ProgressLabel1");
    window->statusBar()->setSizeGripEnabled(false);
    window->statusBar()->addWidget(Label4);
    window->statusBar()->addWidget(LangComboBox1);
    ResultsButton1 = named(new QPushButton(window), "ResultsButton1");
    window->statusBar()->addPermanentWidget(ProgressLabel1);
    window->statusBar()->addPermanentWidget(ResultsButton1);
    // Its contents line up with the group boxes above, inset by the central layout's side margins; the
    // status bar itself puts 2 px before its first item.
    constexpr int kStatusBarLead = 2;
    // For example, a left margin of 9 in the central layout gives a status-bar margin of 7, and
    // the 2 px lead then puts the first item at 9, in line with the group boxes. std::max keeps
    // the margin from going negative when the side margin is under 2.
    window->statusBar()->setContentsMargins(std::max(0, sides.left() - kStatusBarLead), 0, sides.right(), 0);
}

} // namespace zelvane::shell
