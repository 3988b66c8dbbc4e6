#pragma once
// The profiles of the latest run as a table: one row per profile in list order, with its status (ok,
// failed, not started), the step that failed first (or why the profile ended early), how long its steps
// took, and its last screenshot as a small picture. It also gives the run back as a RunReport for the
// report writers, and the IDs of the failed profiles for a re-run.
// A screenshot that is missing or cannot be read shows its file name and no picture; nothing is
// reported. Main thread only.

#include "runner/run_report.h"
#include "script/language.h"

#include <QAbstractTableModel>
#include <QImage>
#include <QPixmap>

#include <functional>
#include <optional>
#include <vector>

namespace zelvane::shell {

class ResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ProfileColumn, StatusColumn, FailureColumn, DurationColumn, ScreenshotColumn, ColumnCount };
    enum class Status { Ok, Failed, NotStarted };

    // language gives the language for action names (captions follow the installed translation).
    explicit ResultsModel(std::function<script::Language()> language, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A new run: no rows, nothing failed.
    void clear();
    // A profile's result, placed by its position in the run's list.
    void add(const runner::ProfileResult& result);
    void setProfileListFailed();
    void setInterrupted(bool interrupted);
    // When the run started ("yyyy-mm-dd hh:nn:ss") and how long it took (below 0: still going).
    void setRunTimes(const std::string& startedAt, long long wallMilliseconds);

    const runner::RunReport& report() const { return report_; }
    static Status status(const runner::ProfileResult& profile);
    // The failed and not started profiles' IDs in list order, separated by ";" as the ID field takes them.
    QString failedIds() const;
    int count(Status status) const;
    // The last screenshot a row's steps wrote (a picture taken on failure included), as an absolute path; empty when
    // there is none.
    QString screenshotPath(int row) const;

    // A picture file scaled to fit box; a null image when it cannot be read or is implausibly large.
    static QImage readPicture(const QString& path, QSize box);

    // Captions and action names are read again (the language has changed).
    void retranslate();

    static constexpr int kThumbnailHeight = 40;

private:
    QString failureText(const runner::ProfileResult& profile) const;
    const QPixmap* thumbnail(int row) const;

    std::function<script::Language()> language_;
    runner::RunReport report_;
    // Thumbnails by row, read on first show; nullopt: not tried yet, a null pixmap: not readable.
    mutable std::vector<std::optional<QPixmap>> thumbnails_;
};

} // namespace zelvane::shell
