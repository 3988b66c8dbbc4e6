/*
 * Presents the run held by a RunCollector as a flat table of five fixed columns plus one column
 * per value name that the profiles' Store steps stored. The collector owns the profiles; every
 * read of them goes through its read() call, and the model itself keeps only the value names and a
 * thumbnail cache. The thumbnail cache has one slot per row: clear and runStarted empty it, load
 * sizes it to the report, and add inserts a slot at the same index as the new row. Value-name
 * columns grow as results arrive, and a reset drops them.
 */
#include "shell/results_model.h"

#include "report/collected_values.h"
#include "report/failure_summary.h"
#include "script/action_catalogue.h"
#include "shell/qt_text.h"

#include <QBrush>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace zelvane::shell {

namespace {

// A picture is read only up to this size: a broken or hostile file must not allocate without bound.
constexpr long long kMaxPictureSourcePixels = 8000LL * 8000LL;

} // namespace

// language_ may be empty; language() then falls back to English for action names and reasons.
ResultsModel::ResultsModel(std::function<script::Language()> language, QObject* parent)
    : QAbstractTableModel(parent), language_(std::move(language)) {}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a child level, and this table has none; the top level has one row per
    // profile the collector holds.
    return parent.isValid() ? 0 : static_cast<int>(run_.size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    // With two stored names the table has 7 columns, and the names sit at columns 5 and 6
    // (ColumnCount is 5).
    return parent.isValid() ? 0 : ColumnCount + static_cast<int>(valueNames_.size());
}

script::Language ResultsModel::language() const {
    return language_ ? language_() : script::Language::English;
}

// When report::firstFailure finds nothing, the profile's own error text is returned, which is
// empty when the profile ran cleanly. With a failing step, the name comes from the action
// catalogue, then from the step's recorded name, then falls back to "type N". The reason is the
// step's own text, or else "not found" or "failed" depending on the outcome.
QString ResultsModel::failureText(const runner::ProfileResult& profile) const {
    const script::Language language = this->language();
    const auto failure = report::firstFailure(profile);
    if (!failure)
        return qs(profile.error.text(language)); // empty: nothing failed
    if (const auto& step = failure->firstStep) {
        QString name = qs(script::ActionTypeName(script::ActionType{step->type}, language).value_or(step->name));
        if (name.isEmpty())
            name = tr("type %1").arg(step->type);
        const QString what = step->reason.empty()
                                 ? (step->outcome == runner::StepOutcome::NotFound ? tr("not found") : tr("failed"))
                                 : qs(step->reason.text(language));
        // step->index counts from zero, so the step at index 2 is shown as "Step 3".
        return tr("Step %1 (%2): %3").arg(step->index + 1).arg(name, what);
    }
    // The failure has no step, for example when the profile ended before any step, so its own
    // reason is shown.
    return qs(failure->reason.text(language));
}

// The row is checked against rowCount before the collector hands over its report.
QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    return run_.read([&](const report::RunReport& report) { return data(report, index, role); });
}

QVariant ResultsModel::data(const report::RunReport& report, const QModelIndex& index, int role) const {
    // The row is checked again against the report that read() passed in, so that indexing profiles
    // stays in bounds.
    if (static_cast<std::size_t>(index.row()) >= report.profiles.size())
        return {};
    const runner::ProfileResult& profile = report.profiles[static_cast<std::size_t>(index.row())];
    const Status state = status(profile);
    switch (index.column()) {
    case ProfileColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return qs(profile.profileId);
        break;
    case StatusColumn:
        if (role == Qt::DisplayRole)
            return state == Status::Ok ? tr("OK") : state == Status::Failed ? tr("Failed") : tr("Not started");
        // OK rows keep the view's default colour; failed rows and not-started rows each get their
        // own colour.
        if (role == Qt::ForegroundRole && state != Status::Ok)
            return QBrush(state == Status::Failed ? QColor(0xb0, 0x1c, 0x1c) : QColor(0x80, 0x60, 0x00));
        break;
    case FailureColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return failureText(profile);
        break;
    case DurationColumn:
        if (role == Qt::DisplayRole)
            return tr("%1 s").arg(static_cast<double>(report::profileMilliseconds(profile)) / 1000.0, 0, 'f', 1);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        break;
    default:
        // Value columns follow the fixed ones: column 6 reads valueNames_[1]. The range check
        // covers a column index the view asks for before the names catch up.
        if (index.column() >= ColumnCount && (role == Qt::DisplayRole || role == Qt::ToolTipRole) &&
            static_cast<std::size_t>(index.column() - ColumnCount) < valueNames_.size())
            return qs(
                report::collectedValue(profile, valueNames_[static_cast<std::size_t>(index.column() - ColumnCount)]));
        break;
    // A readable thumbnail is shown as the cell's picture, and an unreadable one as its file name;
    // the tooltip gives the full native path in both cases. thumbnail() opens the file only the
    // first time it is asked for a row.
    case ScreenshotColumn: {
        const QString path = screenshotPath(profile);
        if (path.isEmpty())
            break;
        const QPixmap* picture = thumbnail(index.row(), path);
        if (role == Qt::DecorationRole && picture)
            return *picture;
        if (role == Qt::DisplayRole && !picture)
            return QFileInfo(path).fileName();
        if (role == Qt::ToolTipRole)
            return QDir::toNativeSeparators(path);
        break;
    }
    }
    return {};
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ProfileColumn:
        return tr("Profile ID");
    case StatusColumn:
        return tr("Status");
    case FailureColumn:
        return tr("Failing step");
    case DurationColumn:
        return tr("Duration");
    case ScreenshotColumn:
        return tr("Last screenshot");
    default:
        // A value column's header is the stored name itself, so it is not translated.
        if (section >= ColumnCount && static_cast<std::size_t>(section - ColumnCount) < valueNames_.size())
            return qs(valueNames_[static_cast<std::size_t>(section - ColumnCount)]);
        return {};
    }
}

// The thumbnail slots and the value columns are dropped together with the rows, so the slots stay
// one per row.
void ResultsModel::clear() {
    beginResetModel();
    run_.clear();
    thumbnails_.clear();
    valueNames_.clear();
    endResetModel();
}

void ResultsModel::runStarted() {
    beginResetModel();
    run_.runStarted();
    thumbnails_.clear();
    valueNames_.clear();
    endResetModel();
}

// No model signal is sent here: the rows stay as they are, and only the collector learns that the
// run ended.
void ResultsModel::runEnded(bool stopped) {
    run_.runEnded(stopped);
}

// Every thumbnail slot starts as not yet tried. The value columns come from all the loaded
// profiles at once, not one by one as in add.
void ResultsModel::load(const report::RunReport& report) {
    beginResetModel();
    run_.load(report);
    thumbnails_.assign(report.profiles.size(), std::nullopt);
    valueNames_ = report::collectedNames(report.profiles);
    endResetModel();
}

void ResultsModel::add(const runner::ProfileResult& result) {
    // The collector places it; the rows follow on this thread, so the place is the same when it is added.
    const int row = static_cast<int>(run_.placeFor(result.listIndex));
    beginInsertRows({}, row, row);
    run_.profileFinished(result);
    // The thumbnail slot is inserted at the same index as the row, so later rows keep their own
    // slots.
    thumbnails_.insert(thumbnails_.begin() + row, std::nullopt);
    endInsertRows();
    // A name no profile stored before gets its column.
    for (const auto& [name, value] : result.values)
        if (std::find(valueNames_.begin(), valueNames_.end(), name) == valueNames_.end()) {
            const int column = ColumnCount + static_cast<int>(valueNames_.size());
            beginInsertColumns({}, column, column);
            valueNames_.push_back(name);
            endInsertColumns();
        }
}

std::string ResultsModel::valuesCsv() const {
    return run_.read([](const report::RunReport& report) { return report::collectedValuesCsv(report.profiles); });
}

void ResultsModel::setProfileListFailed(const runner::Reason& why) {
    run_.profileListFailed(why);
}

// Any status other than OK counts, so not-started profiles are included; IDs a and c come out as
// "a;c".
QString ResultsModel::failedIds() const {
    QStringList ids;
    run_.read([&](const report::RunReport& report) {
        for (const auto& profile : report.profiles)
            if (status(profile) != Status::Ok)
                ids << qs(profile.profileId);
    });
    return ids.join(QLatin1Char(';'));
}

int ResultsModel::count(Status wanted) const {
    const report::RunTotals totals = run_.totals();
    return static_cast<int>(wanted == Status::Ok       ? totals.ok
                            : wanted == Status::Failed ? totals.failed
                                                       : totals.notStarted);
}

// A row outside the table gives an empty path, the same as a row that has no screenshot.
QString ResultsModel::screenshotPath(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    return run_.read([&](const report::RunReport& report) {
        return screenshotPath(report.profiles[static_cast<std::size_t>(row)]);
    });
}

// Steps are walked from last to first, and in each step the failure picture is checked before the
// step's own screenshot; the first non-empty name wins. If the last step stored only "s.bmp", the
// result is that file's absolute path.
QString ResultsModel::screenshotPath(const runner::ProfileResult& profile) {
    const auto& steps = profile.steps;
    // A step's picture on failure was taken after the step's own screenshot. A relative name is relative
    // to the runner's working folder, which is this process's.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        for (const std::string* file : {&it->failureScreenshotFile, &it->screenshotFile})
            if (!file->empty())
                return QFileInfo(qs(*file)).absoluteFilePath();
    return {};
}

// reader.size() reads the dimensions without decoding the image. An unknown size, an empty size,
// or more than 8000 × 8000 pixels gives a null image before any pixel memory is allocated.
QImage ResultsModel::readPicture(const QString& path, QSize box) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true); // screenshots named .bmp hold whatever the driver wrote
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() ||
        static_cast<long long>(size.width()) * size.height() > kMaxPictureSourcePixels)
        return {};
    // The picture keeps its aspect ratio inside the box: a 1920×1080 picture in a 160×40 box is
    // read at about 71×40. expandedTo keeps a very thin picture from scaling to zero width or
    // height.
    reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

// row must index thumbnails_; data() has already checked it against the rows. A failed read stores
// a null pixmap, so the file is not tried again and nullptr is returned from then on.
const QPixmap* ResultsModel::thumbnail(int row, const QString& path) const {
    std::optional<QPixmap>& slot = thumbnails_[static_cast<std::size_t>(row)];
    if (!slot) {
        const QImage image = readPicture(path, QSize(kThumbnailHeight * 4, kThumbnailHeight));
        slot = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    }
    return slot->isNull() ? nullptr : &*slot;
}

void ResultsModel::retranslate() {
    // Only the fixed columns are refreshed; value-column headers are stored names and do not
    // change with the language.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

} // namespace zelvane::shell
