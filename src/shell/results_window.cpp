/*
 * Shows a run's results in a window: a summary line, the results table over a ResultsModel, a
 * preview of the current row's last screenshot beside an evidence panel, and buttons to copy the
 * failed IDs or save the run as HTML or CSV. The table is filled live, through follow() with a
 * RunController's resultsStarted, profileFinished and resultsEnded signals, or at once from a
 * saved report through showReport or showReportFile. The status line is kept as a function in
 * status_, so a language change can build its text again. Opening files, asking for save paths and
 * writing the HTML report go through services_; any service left empty is given a default.
 */
#include "shell/results_window.h"

#include "shell/evidence_panel.h"

#include "platform/atomic_file.h"
#include "platform/utf8_path.h"
#include "report/html_report.h"
#include "shell/qt_text.h"
#include "shell/run_controller.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace zelvane::shell {

namespace {

// One size serves the preview label, the evidence panel's width and the box the preview picture is
// scaled into.
constexpr QSize kPreviewSize(360, 270);

} // namespace

// The model is given the same language function, so table texts and window texts follow one
// language.
ResultsWindow::ResultsWindow(std::function<script::Language()> language, QString reportFolder, Services services,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), language_(std::move(language)), model_(language_),
      reportFolder_(std::move(reportFolder)), services_(std::move(services)) {
    // Only services the caller left empty are given defaults, so a caller's own service is never
    // replaced.
    if (!services_.openFile)
        services_.openFile = [](const QString& file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
    if (!services_.askReportPath)
        services_.askReportPath = [this](const QString& suggested) {
            return QFileDialog::getSaveFileName(this, tr("Save HTML report"), suggested, tr("HTML files (*.html)"));
        };
    if (!services_.askCsvPath)
        services_.askCsvPath = [this](const QString& suggested) {
            return QFileDialog::getSaveFileName(this, tr("Save as CSV"), suggested, tr("CSV files (*.csv)"));
        };
    // The default writer builds the report's options from the report and the target path, then
    // writes the whole file atomically.
    if (!services_.writeHtmlReport)
        services_.writeHtmlReport = [](const report::RunReport& report, script::Language language,
                                       const QString& file) {
            const std::string path = file.toStdString();
            const auto options = report::htmlReportOptions(report, path, language);
            return platform::writeFileAtomically(platform::pathFromUtf8(path), report::htmlReport(report, options));
        };
    // retranslateUi sets texts on the widgets that setupUi creates, so setupUi has to run first.
    setupUi();
    retranslateUi();
}

void ResultsWindow::setupUi() {
    setObjectName(QStringLiteral("ResultsFrm"));
    SummaryLabel1 = new QLabel(this);
    SummaryLabel1->setObjectName(QStringLiteral("SummaryLabel1"));
    ResultsView1 = new QTableView(this);
    ResultsView1->setObjectName(QStringLiteral("ResultsView1"));
    ResultsView1->setModel(&model_);
    ResultsView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ResultsView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ResultsView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultsView1->setWordWrap(false);
    ResultsView1->verticalHeader()->hide();
    // Rows are the thumbnail height plus 6, so 46 pixels. The icon size matches the 160×40 box the
    // model scales thumbnails into.
    ResultsView1->verticalHeader()->setDefaultSectionSize(ResultsModel::kThumbnailHeight + 6);
    ResultsView1->setIconSize(QSize(ResultsModel::kThumbnailHeight * 4, ResultsModel::kThumbnailHeight));
    QHeaderView* header = ResultsView1->horizontalHeader();
    // The failing step takes what the other columns leave; a thumbnail is at most four times as wide as high.
    header->resizeSection(ResultsModel::ProfileColumn, 140);
    header->resizeSection(ResultsModel::StatusColumn, 90);
    header->resizeSection(ResultsModel::DurationColumn, 80);
    // The screenshot column is the 160-pixel thumbnail width plus a 12-pixel margin, 172 in all.
    header->resizeSection(ResultsModel::ScreenshotColumn, ResultsModel::kThumbnailHeight * 4 + 12);
    header->setSectionResizeMode(ResultsModel::FailureColumn, QHeaderView::Stretch);
    PreviewLabel1 = new QLabel(this);
    PreviewLabel1->setObjectName(QStringLiteral("PreviewLabel1"));
    PreviewLabel1->setFixedSize(kPreviewSize);
    PreviewLabel1->setAlignment(Qt::AlignCenter);
    PreviewLabel1->setWordWrap(true);
    PreviewLabel1->setFrameShape(QFrame::StyledPanel);
    SaveReportButton1 = new QPushButton(this);
    SaveReportButton1->setObjectName(QStringLiteral("SaveReportButton1"));
    SaveCsvButton1 = new QPushButton(this);
    SaveCsvButton1->setObjectName(QStringLiteral("SaveCsvButton1"));
    CopyIdsButton1 = new QPushButton(this);
    CopyIdsButton1->setObjectName(QStringLiteral("CopyIdsButton1"));
    StatusLabel1 = new QLabel(this);
    StatusLabel1->setObjectName(QStringLiteral("StatusLabel1"));
    StatusLabel1->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Beside the picture, what the page showed when the profile's step failed (with the failure evidence).
    EvidencePanel1 = new EvidencePanel(services_.openFile, language_, this);
    EvidencePanel1->setFixedWidth(kPreviewSize.width());
    // An empty text clears status_, so a later retranslation leaves the status line empty instead
    // of bringing back old text.
    connect(EvidencePanel1, &EvidencePanel::statusChanged, this, [this](const QString& text) {
        status_ = text.isEmpty() ? std::function<QString()>() : [text] { return text; };
        StatusLabel1->setText(text);
    });
    auto* side = new QVBoxLayout;
    side->addWidget(PreviewLabel1, 0, Qt::AlignTop);
    side->addWidget(EvidencePanel1, 1);
    side->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(ResultsView1, 1);
    middle->addLayout(side);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(StatusLabel1, 1);
    buttons->addWidget(CopyIdsButton1);
    buttons->addWidget(SaveCsvButton1);
    buttons->addWidget(SaveReportButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SummaryLabel1);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    resize(1100, 520);

    connect(SaveReportButton1, &QPushButton::clicked, this, &ResultsWindow::saveReportClick);
    connect(SaveCsvButton1, &QPushButton::clicked, this, &ResultsWindow::saveCsvClick);
    connect(CopyIdsButton1, &QPushButton::clicked, this, &ResultsWindow::copyFailedIdsClick);
    connect(ResultsView1, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { openScreenshot(index.row()); });
    connect(ResultsView1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ResultsWindow::updatePreview);
    // Rows arrive and go while the window is open: the summary and the buttons follow the model.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&model_, signal, this, &ResultsWindow::updateSummary);
    // After a reset the current index is no longer valid, so the preview falls back to its "select
    // a profile" text.
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] {
        updateSummary();
        updatePreview();
    });
}

// The model is retranslated before the summary and the preview are rebuilt; status_ is then called
// again so its tr() text uses the new language.
void ResultsWindow::retranslateUi() {
    setWindowTitle(tr("Results"));
    SaveReportButton1->setText(tr("Save HTML report…"));
    SaveCsvButton1->setText(tr("Save as CSV…"));
    CopyIdsButton1->setText(tr("Copy failed IDs"));
    model_.retranslate();
    updateSummary();
    updatePreview();
    StatusLabel1->setText(status_ ? status_() : QString());
}

void ResultsWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

// Each lambda runs on this window's thread as the run controller sends its signals, and the
// results reach the model in the order they arrive.
void ResultsWindow::follow(RunController& runs) {
    // A new run clears the stopped flag and the status line, and resets the model to no rows.
    connect(&runs, &RunController::resultsStarted, this, [this] {
        running_ = true;
        stopped_ = false;
        status_ = nullptr;
        StatusLabel1->clear();
        model_.runStarted();
    });
    connect(&runs, &RunController::profileFinished, this,
            [this](const runner::ProfileResult& result) { model_.add(result); });
    // The model sends no signal for this, so the summary is refreshed here by hand.
    connect(&runs, &RunController::profileListFailed, this, [this](const runner::Reason& why) {
        model_.setProfileListFailed(why);
        updateSummary();
    });
    // runEnded changes neither rows nor columns, so the summary is refreshed here to replace
    // "running". The window is brought forward once the run is over.
    connect(&runs, &RunController::resultsEnded, this, [this](bool stopped) {
        running_ = false;
        stopped_ = stopped;
        model_.runEnded(stopped);
        updateSummary();
        showAndRaise();
    });
}

void ResultsWindow::showAndRaise() {
    show();
    raise();
    activateWindow();
}

// The first row whose status is not OK becomes current, so the preview and the evidence panel open
// on a problem. When every profile is OK, no row is selected.
void ResultsWindow::showReport(const report::RunReport& report) {
    running_ = false;
    stopped_ = report.interrupted;
    status_ = nullptr;
    StatusLabel1->clear();
    model_.load(report);
    updateSummary();
    for (int row = 0; row < model_.rowCount(); ++row)
        if (ResultsModel::status(report.profiles[static_cast<std::size_t>(row)]) != ResultsModel::Status::Ok) {
            ResultsView1->setCurrentIndex(model_.index(row, ResultsModel::ProfileColumn));
            break;
        }
    showAndRaise();
}

// On a read error, status_ keeps the error and renders it in whatever language is current whenever
// it is called. The window is shown anyway, and the error is handed back to the caller as well.
base::Result<void, report::ReportFileError> ResultsWindow::showReportFile(const QString& path) {
    auto read = report::readReportFile(str(path));
    if (read) {
        showReport(*read);
        return {};
    }
    status_ = [this, error = read.error()] {
        return qs(error.text(language_ ? language_() : script::Language::English));
    };
    StatusLabel1->setText(status_());
    showAndRaise();
    return read.error();
}

// For example: "3 profiles: 1 OK, 1 failed, 1 not started — running"; the profile-list failure and
// its reason come before the running or stopped note.
void ResultsWindow::updateSummary() {
    const report::RunTotals totals = model_.run().totals();
    QString text = tr("%1 profiles: %2 OK, %3 failed, %4 not started")
                       .arg(totals.profiles)
                       .arg(totals.ok)
                       .arg(totals.failed)
                       .arg(totals.notStarted);
    const bool listFailed = model_.run().read([](const report::RunReport& report) { return report.profileListFailed; });
    const runner::Reason listError =
        model_.run().read([](const report::RunReport& report) { return report.profileListError; });
    if (listFailed)
        text += QStringLiteral(" — ") + tr("the profile list could not be read") +
                (listError.empty() ? QString()
                                   : QStringLiteral(": ") +
                                         QString::fromStdString(listError.text(
                                             language_ ? language_() : script::Language::English)));
    if (running_)
        text += QStringLiteral(" — ") + tr("running");
    else if (stopped_)
        text += QStringLiteral(" — ") + tr("stopped");
    SummaryLabel1->setText(text);
    // An HTML report can be saved with no profiles when the profile list failed, so that failure
    // can be recorded; a CSV needs at least one profile.
    CopyIdsButton1->setEnabled(!model_.failedIds().isEmpty());
    SaveReportButton1->setEnabled(totals.profiles > 0 || listFailed);
    SaveCsvButton1->setEnabled(totals.profiles > 0);
}

// The evidence panel gets the current profile, or nullptr when no row is current. The preview then
// reads the file again at preview size; the row's thumbnail cache is not used.
void ResultsWindow::updatePreview() {
    const QModelIndex current = ResultsView1->selectionModel()->currentIndex();
    model_.run().read([&](const report::RunReport& report) {
        const auto row = static_cast<std::size_t>(current.row());
        EvidencePanel1->showProfile(current.isValid() && row < report.profiles.size() ? &report.profiles[row] : nullptr);
        return 0;
    });
    const QString path = current.isValid() ? model_.screenshotPath(current.row()) : QString();
    QImage image;
    if (!path.isEmpty())
        image = ResultsModel::readPicture(path, kPreviewSize);
    if (!image.isNull()) {
        PreviewLabel1->setPixmap(QPixmap::fromImage(image));
        PreviewLabel1->setToolTip(QDir::toNativeSeparators(path));
        return;
    }
    PreviewLabel1->setPixmap(QPixmap());
    PreviewLabel1->setToolTip(QString());
    // Three cases: no row is current, the row has no screenshot, or a file exists but cannot be
    // read.
    if (!current.isValid())
        PreviewLabel1->setText(tr("Select a profile to see its last screenshot."));
    else if (path.isEmpty())
        PreviewLabel1->setText(tr("No screenshot."));
    else
        PreviewLabel1->setText(tr("Cannot read %1").arg(QDir::toNativeSeparators(path)));
}

// Called on double-click; a row with no screenshot does nothing. A successful open clears the
// status line.
void ResultsWindow::openScreenshot(int row) {
    const QString path = model_.screenshotPath(row);
    if (path.isEmpty())
        return;
    if (services_.openFile(path)) {
        status_ = nullptr;
    } else {
        status_ = [path] { return tr("Cannot open %1").arg(QDir::toNativeSeparators(path)); };
    }
    StatusLabel1->setText(status_ ? status_() : QString());
}

void ResultsWindow::copyFailedIdsClick() {
    const QString ids = model_.failedIds();
    if (ids.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(ids);
    // Counting the separators gives the number of IDs: "a;b;c" has two separators and three IDs.
    const int count = static_cast<int>(ids.count(QLatin1Char(';'))) + 1;
    status_ = [count] { return tr("Failed profile IDs copied: %1").arg(count); };
    StatusLabel1->setText(status_());
}

// The suggested name is report.html in reportFolder_; cancelling the dialog returns an empty path
// and saves nothing.
void ResultsWindow::saveReportClick() {
    // The file in the system's own form, also where a reason names it.
    const QString file =
        QDir::toNativeSeparators(services_.askReportPath(QDir(reportFolder_).filePath(QStringLiteral("report.html"))));
    if (file.isEmpty())
        return;
    // model_.report() provides a snapshot of the run from the collector, which the writer then
    // turns into HTML.
    const auto written = services_.writeHtmlReport(model_.report(), language_ ? language_() : script::Language::English, file);
    if (written)
        status_ = [file] { return tr("Report saved to %1").arg(file); };
    else
        // The file error follows the window's language, as the rest of the status line.
        status_ = [this, file, error = written.error()] {
            return tr("Cannot save the report to %1: %2")
                .arg(file, qs(error.text(language_ ? language_() : script::Language::English)));
        };
    StatusLabel1->setText(status_());
}

void ResultsWindow::saveCsvClick() {
    // The CSV error text is built once, in the language active at save time. The path is converted
    // to native separators only when a message is shown.
    const QString file = services_.askCsvPath(QDir(reportFolder_).filePath(QStringLiteral("values.csv")));
    if (file.isEmpty())
        return;
    const auto written = platform::writeFileAtomically(platform::pathFromUtf8(str(file)), model_.valuesCsv());
    if (written)
        status_ = [file] { return tr("Values saved to %1").arg(QDir::toNativeSeparators(file)); };
    else
        status_ = [file, error = QString::fromStdString(
                             written.error().text(language_ ? language_() : script::Language::English))] {
            return tr("Cannot save the values to %1: %2").arg(QDir::toNativeSeparators(file), error);
        };
    StatusLabel1->setText(status_());
}

} // namespace zelvane::shell
