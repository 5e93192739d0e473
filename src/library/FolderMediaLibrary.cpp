/*
 * Lists songs by running the index's scan of one folder on a worker thread, and hands the list or
 * a failure back through coroutines. Each successful read also passes an id-to-path map to the
 * shared artwork object, which later turns an id into a picture, its maps guarded by its own
 * mutex. An empty list means there is no music folder, while no value means that the index failed
 * or this object died during the wait.
 */
#include "library/FolderMediaLibrary.h"

#include "library/MusicIndex.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>

Q_LOGGING_CATEGORY(lcDeviceMusic, "sonvira.devicemusic")

void FolderMediaLibrary::Artwork::setPaths(QHash<qint64, QString> paths)
{
    const QMutexLocker lock(&_mutex);
    _paths = std::move(paths);
}

void FolderMediaLibrary::Artwork::addPaths(const QHash<qint64, QString>& paths)
{
    const QMutexLocker lock(&_mutex);
    // Paths from earlier calls stay; an id given again takes the new path.
    _opened.insert(paths);
}

QImage FolderMediaLibrary::Artwork::image(qint64 id, const QSize& size) const
{
    QString path;
    {
        const QMutexLocker lock(&_mutex);
        // A scanned path wins over an opened one. Only the lookup holds the lock, so fetching the
        // picture does not block setPaths() or addPaths().
        path = _paths.value(id, _opened.value(id));
    }
    return path.isEmpty() ? QImage() : MusicIndex::artwork(path, size);
}

FolderMediaLibrary::FolderMediaLibrary(QString folder, QString indexPath, QObject* parent)
    : MediaLibrary(parent), _folder(std::move(folder)), _indexPath(std::move(indexPath))
{
}

QCoro::Task<bool> FolderMediaLibrary::hasPermission()
{
    co_return true;
}

QCoro::Task<bool> FolderMediaLibrary::requestPermission()
{
    co_return true;
}

QCoro::Task<std::optional<QList<DeviceSong>>> FolderMediaLibrary::songs()
{
    if (_folder.isEmpty() || !QFileInfo(_folder).isDir()) {
        qCDebug(lcDeviceMusic) << "no music folder";
        co_return QList<DeviceSong>();
    }
    // A reader that comes while a scan runs waits for that scan.
    if (!_running.isRunning()) {
        // SQLite creates a missing database file but not its missing folder.
        QDir().mkpath(QFileInfo(_indexPath).absolutePath());
        _running = QtConcurrent::run(&MusicIndex::scan, _folder, _indexPath);
    }
    QPointer<FolderMediaLibrary> self(this);
    QElapsedTimer clock;
    clock.start();
    // This copy keeps the result reachable during the wait, even if this object is destroyed or
    // _running is replaced.
    QFuture<std::optional<MusicIndex::Scan>> scanning = _running;
    const std::optional<MusicIndex::Scan> scan = co_await scanning;
    if (!self)
        co_return std::nullopt;
    if (!scan) {
        qCDebug(lcDeviceMusic) << "the music index cannot be written";
        co_return std::nullopt;
    }
    qCDebug(lcDeviceMusic).noquote() << QStringLiteral(
                                            "music folder: %1 songs, %2 files read, %3 skipped, %4 ms")
                                            .arg(scan->songs.size())
                                            .arg(scan->read)
                                            .arg(scan->skipped)
                                            .arg(clock.elapsed());
    QHash<qint64, QString> paths;
    for (const DeviceSong& song : scan->songs)
        paths.insert(song.id, song.path);
    _artwork->setPaths(std::move(paths));
    co_return scan->songs;
}

QCoro::Task<std::optional<QList<std::optional<DeviceSong>>>> FolderMediaLibrary::songsFor(QStringList paths)
{
    QDir().mkpath(QFileInfo(_indexPath).absolutePath());
    QPointer<FolderMediaLibrary> self(this);
    QFuture<std::optional<QList<std::optional<DeviceSong>>>> reading =
        QtConcurrent::run(&MusicIndex::songsFor, paths, _indexPath);
    std::optional<QList<std::optional<DeviceSong>>> songs = co_await reading;
    if (!self || !songs)
        co_return std::nullopt;
    // Places without a song are left out of the map but stay in the returned list, so its
    // positions still match the paths asked for.
    QHash<qint64, QString> found;
    for (const std::optional<DeviceSong>& song : std::as_const(*songs)) {
        if (song)
            found.insert(song->id, song->path);
    }
    _artwork->addPaths(found);
    co_return songs;
}
