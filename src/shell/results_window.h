#pragma once
// The "Results" window: the profiles of the latest run (ResultsModel) with a summary line, a larger
// preview of the selected profile's last screenshot, "Save HTML report…", "Save as CSV…" (the
// values the script's Store steps collected) and "Copy failed IDs". It
// follows a RunController on its own: rows come in as profiles end, and the window shows itself when
// the run has ended. Non-modal; closing it only hides it.
// Failures (a report that cannot be written, a picture the desktop cannot open) show on the window's
// status line; there are no message boxes. Main thread only.

#include "base/result.h"
#include "platform/atomic_file.h"
#include "report/report_merge.h"
#include "shell/results_model.h"

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QPushButton;
class QTableView;

namespace zelvane::shell {

class EvidencePanel;
class RunController;

class ResultsWindow : public QWidget {
    Q_OBJECT
public:
    // What the window reaches outside itself; tests replace any of it. Empty members get the defaults.
    struct Services {
        std::function<bool(const QString& file)> openFile;              // default: the desktop's viewer
        std::function<QString(const QString& suggested)> askReportPath; // default: a save dialog; empty: cancelled
        // Writes the run's HTML report to file in the language; the file error when it cannot (default:
        // report::htmlReport with report::htmlReportOptions, pictures embedded or linked relative to the
        // file's folder).
        std::function<base::Result<void, platform::FileError>(const report::RunReport&, script::Language,
                                                              const QString& file)>
            writeHtmlReport;
        std::function<QString(const QString& suggested)> askCsvPath; // default: a save dialog; empty: cancelled
    };

    // language gives the window's language (action names, reasons, the saved report); reportFolder is
    // where a saved report is proposed.
    ResultsWindow(std::function<script::Language()> language, QString reportFolder, Services services,
                  QWidget* parent = nullptr);

    // Rows, summary and the window's showing follow the controller's latest run.
    void follow(RunController& runs);
    // Shows the window and brings it to the front.
    void showAndRaise();
    // Shows a finished run's report (a JSON report read back) in place of the latest run's results,
    // with the first failed profile selected.
    void showReport(const report::RunReport& report);
    // Reads a JSON report file and shows it as showReport does. When it cannot, the window comes up showing
    // why in its language, keeps what it showed, and the error comes back.
    base::Result<void, report::ReportFileError> showReportFile(const QString& path);

    ResultsModel& model() { return model_; }

    // Handlers (public so tests drive them as a click would).
    void saveReportClick();
    // Writes the collected values as --collect does.
    void saveCsvClick();
    void copyFailedIdsClick();
    void openScreenshot(int row);

    QLabel* SummaryLabel1;
    QTableView* ResultsView1;
    QLabel* PreviewLabel1;
    EvidencePanel* EvidencePanel1;
    QPushButton* SaveReportButton1;
    QPushButton* SaveCsvButton1;
    QPushButton* CopyIdsButton1;
    QLabel* StatusLabel1;

protected:
    void changeEvent(QEvent* event) override;

private:
    void setupUi();
    void retranslateUi();
    void updateSummary();
    void updatePreview();

    std::function<script::Language()> language_;
    ResultsModel model_;
    QString reportFolder_;
    Services services_;
    bool running_ = false;
    bool stopped_ = false;
    std::function<QString()> status_; // the status line's text in the current language; empty: none
};

} // namespace zelvane::shell
