#pragma once
// The profiles of the latest run as a table: one row per profile in list order, with its status (ok,
// failed, not started), the step that failed first (or why the profile ended early, in the window's
// language), how long its steps took, and its last screenshot as a small picture. The run itself is
// kept by the core's RunCollector, which takes the results; the model only presents it. It also gives
// the run back as a RunReport for the report writers, and the IDs of the failed profiles for a re-run.
// A screenshot that is missing or cannot be read shows its file name and no picture; nothing is
// reported. Main thread only.

#include "report/run_collector.h"
#include "script/language.h"

#include <QAbstractTableModel>
#include <QImage>
#include <QPixmap>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelvane::shell {

class ResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ProfileColumn, StatusColumn, FailureColumn, DurationColumn, ScreenshotColumn, ColumnCount };
    using Status = report::ProfileStatus;

    // language gives the language for action names and reasons (captions follow the installed translation).
    explicit ResultsModel(std::function<script::Language()> language, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // No rows, nothing failed.
    void clear();
    // A new run starts now (no rows; its start time taken), and its last call (stopped: by the user).
    void runStarted();
    void runEnded(bool stopped);
    // A finished run's report in place of the rows.
    void load(const report::RunReport& report);
    // A profile's result, placed by its position in the run's list.
    void add(const runner::ProfileResult& result);
    void setProfileListFailed(const runner::Reason& why = {});

    const report::RunCollector& run() const { return run_; }
    report::RunReport report() const { return run_.report(); }
    static Status status(const runner::ProfileResult& profile) { return report::profileStatus(profile); }
    // The failed and not started profiles' IDs in list order, separated by ";" as the ID field takes them.
    QString failedIds() const;
    int count(Status status) const;
    // The last screenshot a row's steps wrote (a picture taken on failure included), as an absolute path; empty when
    // there is none.
    QString screenshotPath(int row) const;
    static QString screenshotPath(const runner::ProfileResult& profile);

    // A picture file scaled to fit box; a null image when it cannot be read or is implausibly large.
    static QImage readPicture(const QString& path, QSize box);

    // Captions and action names are read again (the language has changed).
    void retranslate();

    // What the script's Store steps stored: a column per name after the fixed ones, in the order first
    // stored; and the rows as the CSV file --collect writes.
    const std::vector<std::string>& valueNames() const { return valueNames_; }
    std::string valuesCsv() const;

    static constexpr int kThumbnailHeight = 40;

private:
    QVariant data(const report::RunReport& report, const QModelIndex& index, int role) const;
    QString failureText(const runner::ProfileResult& profile) const;
    // The row's thumbnail of the picture at path (its screenshotPath).
    const QPixmap* thumbnail(int row, const QString& path) const;
    script::Language language() const;

    std::function<script::Language()> language_;
    report::RunCollector run_;
    // Thumbnails by row, read on first show; nullopt: not tried yet, a null pixmap: not readable.
    mutable std::vector<std::optional<QPixmap>> thumbnails_;
    std::vector<std::string> valueNames_;
};

} // namespace zelvane::shell
