/*
 * Shows the downloads in progress as list rows. The model keeps its own copy of the store's active
 * list and compares it with a fresh one whenever the store signals a change. If the rows are the
 * same, it updates progress in place; otherwise it resets the list.
 */
#include "library/DownloadTasksModel.h"

#include <algorithm>
#include <cmath>

QString DownloadTasksModel::statusText(double progress)
{
    // Rounded to the nearest whole percent: 0.004 gives 0 and the text without a number, 0.006
    // gives 1%, and 0.996 already reads 100%.
    const long percent = std::lround(progress * 100);
    return percent < 1 ? QStringLiteral("Загрузка…") : QStringLiteral("Загрузка %1%").arg(percent);
}

DownloadTasksModel::DownloadTasksModel(QObject* parent) : QAbstractListModel(parent) {}

int DownloadTasksModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_tasks.size());
}

QVariant DownloadTasksModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DownloadTask& task = _tasks[index.row()];
    switch (role) {
    case TrackRole:
        return QVariant::fromValue(task.track);
    case TrackIdRole:
        return task.track.id();
    case ProgressRole:
        return task.progress;
    case StatusRole:
        return statusText(task.progress);
    default:
        return {};
    }
}

QHash<int, QByteArray> DownloadTasksModel::roleNames() const
{
    return {
        {TrackRole, "track"}, {TrackIdRole, "trackId"}, {ProgressRole, "progress"}, {StatusRole, "status"}};
}

void DownloadTasksModel::setDownloads(DownloadsProvider* downloads)
{
    if (_downloads == downloads)
        return;
    // Without this the former store would keep triggering updates of this model.
    if (_downloads)
        disconnect(_downloads, nullptr, this, nullptr);
    _downloads = downloads;
    if (_downloads)
        connect(_downloads, &DownloadsProvider::activeChanged, this, &DownloadTasksModel::_take);
    // Taken at once, so downloads already running show without waiting for the next signal; a null
    // store empties the list.
    _take();
    emit downloadsChanged();
}

void DownloadTasksModel::_take()
{
    const QList<DownloadTask> tasks = _downloads ? _downloads->active() : QList<DownloadTask>();
    // Same ids in the same order. Passing both ends makes lists of different length unequal
    // instead of reading past the shorter one.
    const bool sameRows =
        std::equal(_tasks.cbegin(), _tasks.cend(), tasks.cbegin(), tasks.cend(),
                   [](const DownloadTask& a, const DownloadTask& b) { return a.track.id() == b.track.id(); });
    if (sameRows) {
        for (int row = 0; row < _tasks.size(); ++row) {
            // Rows whose progress did not move send nothing. For the others, the status text is
            // announced too, as it is derived from progress.
            if (_tasks[row].progress == tasks[row].progress)
                continue;
            _tasks[row].progress = tasks[row].progress;
            emit dataChanged(index(row), index(row), {ProgressRole, StatusRole});
        }
        return;
    }
    // A started, ended or reordered download ends up here; the view then drops its row state,
    // which is why mere progress avoids this path.
    beginResetModel();
    _tasks = tasks;
    endResetModel();
    emit countChanged();
}
