#include "shell/results_model.h"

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

ResultsModel::ResultsModel(std::function<script::Language()> language, QObject* parent)
    : QAbstractTableModel(parent), language_(std::move(language)) {}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(report_.profiles.size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

ResultsModel::Status ResultsModel::status(const runner::ProfileResult& profile) {
    if (!profile.started)
        return Status::NotStarted;
    return runner::profileFailed(profile) ? Status::Failed : Status::Ok;
}

QString ResultsModel::failureText(const runner::ProfileResult& profile) const {
    for (const auto& step : profile.steps) {
        if (!runner::stepFailed(step))
            continue;
        const script::Language language = language_ ? language_() : script::Language::English;
        QString name = qs(script::ActionTypeName(script::ActionType{step.type}, language).value_or(step.name));
        if (name.isEmpty())
            name = tr("type %1").arg(step.type);
        const QString what = step.error.empty()
                                 ? (step.outcome == runner::StepOutcome::NotFound ? tr("not found") : tr("failed"))
                                 : qs(step.error);
        return tr("Step %1 (%2): %3").arg(step.index + 1).arg(name, what);
    }
    return qs(profile.error);
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const runner::ProfileResult& profile = report_.profiles[static_cast<std::size_t>(index.row())];
    const Status state = status(profile);
    switch (index.column()) {
    case ProfileColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return qs(profile.profileId);
        break;
    case StatusColumn:
        if (role == Qt::DisplayRole)
            return state == Status::Ok ? tr("OK") : state == Status::Failed ? tr("Failed") : tr("Not started");
        if (role == Qt::ForegroundRole && state != Status::Ok)
            return QBrush(state == Status::Failed ? QColor(0xb0, 0x1c, 0x1c) : QColor(0x80, 0x60, 0x00));
        break;
    case FailureColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return failureText(profile);
        break;
    case DurationColumn:
        if (role == Qt::DisplayRole)
            return tr("%1 s").arg(static_cast<double>(runner::profileMilliseconds(profile)) / 1000.0, 0, 'f', 1);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case ScreenshotColumn: {
        const QString path = screenshotPath(index.row());
        if (path.isEmpty())
            break;
        const QPixmap* picture = thumbnail(index.row());
        if (role == Qt::DecorationRole && picture)
            return *picture;
        if (role == Qt::DisplayRole && !picture)
            return QFileInfo(path).fileName();
        if (role == Qt::ToolTipRole)
            return QDir::toNativeSeparators(path);
        break;
    }
    default:
        break;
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
        return {};
    }
}

void ResultsModel::clear() {
    beginResetModel();
    report_ = runner::RunReport{};
    thumbnails_.clear();
    endResetModel();
}

void ResultsModel::add(const runner::ProfileResult& result) {
    auto& profiles = report_.profiles;
    // After the last one with the same or a lower list position: several profiles at once end out of order.
    const auto at =
        std::upper_bound(profiles.begin(), profiles.end(), result.listIndex,
                         [](std::size_t index, const runner::ProfileResult& p) { return index < p.listIndex; });
    const int row = static_cast<int>(at - profiles.begin());
    beginInsertRows({}, row, row);
    profiles.insert(at, result);
    thumbnails_.insert(thumbnails_.begin() + row, std::nullopt);
    endInsertRows();
}

void ResultsModel::setProfileListFailed() {
    report_.profileListFailed = true;
}

void ResultsModel::setInterrupted(bool interrupted) {
    report_.interrupted = interrupted;
}

void ResultsModel::setRunTimes(const std::string& startedAt, long long wallMilliseconds) {
    report_.startedAt = startedAt;
    report_.wallMilliseconds = wallMilliseconds;
}

QString ResultsModel::failedIds() const {
    QStringList ids;
    for (const auto& profile : report_.profiles)
        if (status(profile) != Status::Ok)
            ids << qs(profile.profileId);
    return ids.join(QLatin1Char(';'));
}

int ResultsModel::count(Status wanted) const {
    return static_cast<int>(std::count_if(report_.profiles.begin(), report_.profiles.end(),
                                          [wanted](const runner::ProfileResult& p) { return status(p) == wanted; }));
}

QString ResultsModel::screenshotPath(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    const auto& steps = report_.profiles[static_cast<std::size_t>(row)].steps;
    // A step's picture on failure was taken after the step's own screenshot. A relative name is relative
    // to the runner's working folder, which is this process's.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        for (const std::string* file : {&it->failureScreenshotFile, &it->screenshotFile})
            if (!file->empty())
                return QFileInfo(qs(*file)).absoluteFilePath();
    return {};
}

QImage ResultsModel::readPicture(const QString& path, QSize box) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true); // screenshots named .bmp hold whatever the driver wrote
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() ||
        static_cast<long long>(size.width()) * size.height() > kMaxPictureSourcePixels)
        return {};
    reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return reader.read();
}

const QPixmap* ResultsModel::thumbnail(int row) const {
    std::optional<QPixmap>& slot = thumbnails_[static_cast<std::size_t>(row)];
    if (!slot) {
        const QImage image = readPicture(screenshotPath(row), QSize(kThumbnailHeight * 4, kThumbnailHeight));
        slot = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    }
    return slot->isNull() ? nullptr : &*slot;
}

void ResultsModel::retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

} // namespace zelvane::shell
