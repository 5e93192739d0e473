/*
 * Runs the downloads as coroutines that share the maps and lists of one object on one thread. A
 * track moves from _active to _items when download() ends well; scan() builds a fresh _items from
 * the disk and lays over it what changed while it was reading. init() must come first, since the
 * other coroutines that need a folder stop while _root is empty. Other calls can run during a
 * co_await, so state is entered before the first wait, and a QPointer tells afterwards whether the
 * object still exists.
 */
#include "library/DownloadsProvider.h"

#include "core/KeyValueStore.h"
#include "core/ServiceAddresses.h"
#include "core/Settings.h"
#include "library/DownloadFolder.h"
#include "playback/Lyrics.h"
#include "service/ApiService.h"
#include "service/FileFetch.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>

#include <algorithm>

Q_LOGGING_CATEGORY(lcDownloads, "sonvira.downloads")

using namespace Qt::StringLiterals;

namespace {

const QString failedNotice = u"Не удалось скачать «%1»"_s;

// Character codes of the artist, compared one by one: no locale rules, upper case first.
QList<uint> artistKey(const DownloadedTrack& item)
{
    // Whole code points, with surrogate pairs joined: "Zed" (90) sorts before "abba" (97), and
    // characters beyond U+FFFF come after all others.
    return item.track.artist().toUcs4();
}

} // namespace

DownloadsProvider::DownloadsProvider(KeyValueStore* store, ServiceAddresses* addresses, Options options,
                                     QObject* parent)
    : QObject(parent), _store(store), _addresses(addresses), _options(options)
{
}

DownloadsProvider::~DownloadsProvider() = default;

// Sends the finer signal first and changed() last, so whoever listens to both hears the specific
// one before the general one.
void DownloadsProvider::announce(Change change)
{
    switch (change) {
    case Change::Items:
        emit itemsChanged();
        break;
    case Change::Scanning:
        emit scanningChanged();
        break;
    case Change::Active:
        emit activeChanged();
        break;
    }
    emit changed();
}

QCoro::Task<> DownloadsProvider::init()
{
    // A known root means init() has already got this far. When the folder could not be created the
    // root stays empty, and a later call tries again.
    if (_root)
        co_return;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        co_return;
    const QString root = data + u"/downloads"_s;
    if (!QDir().mkpath(root)) {
        qCDebug(lcDownloads) << "cannot create the downloads folder";
        co_return;
    }
    // What downloads left unfinished goes before the first scan. The list is taken here, before any
    // download of this run can begin, so that none of its folders is among them.
    const QStringList leftovers = DownloadFolder::leftovers(root);
    // Set before the first wait, so a second init() returns at once and downloads may begin while
    // the leftovers are still being deleted.
    _root = root;
    QPointer<DownloadsProvider> self(this);
    if (!leftovers.isEmpty()) {
        qCDebug(lcDownloads) << "removing unfinished downloads:" << leftovers;
        QFuture<void> removing = QtConcurrent::run(&DownloadFolder::removeLeftovers, root, leftovers);
        co_await removing;
        if (!self)
            co_return;
    }
    QCoro::Task<> scanning = scan();
    co_await scanning;
}

QCoro::Task<> DownloadsProvider::scan()
{
    if (!_root)
        co_return;
    // Scans may overlap, so they are counted. Only the first to start and the last to end change
    // what scanning() answers.
    if (++_scansRunning == 1)
        announce(Change::Scanning);

    QPointer<DownloadsProvider> self(this);
    // Reading every meta.json grows with the library: the folders are read on a pool thread.
    QFuture<QList<DownloadedTrack>> reading = QtConcurrent::run(&DownloadFolder::scan, *_root);
    const QList<DownloadedTrack> found = co_await reading;
    if (!self)
        co_return;

    // Keyed by the id from the metadata, not by folder name: if two folders hold the same id, the
    // one later in the result stays.
    QHash<QString, DownloadedTrack> items;
    for (const DownloadedTrack& item : found)
        items.insert(item.track.id(), item);
    // The pool thread may have read the disk before a download finished or was removed. A value
    // puts the finished one back in, and none takes out a folder the scan still saw. Without this
    // step the swap below would lose the first and revive the second.
    for (auto it = _changedDuringScan.cbegin(); it != _changedDuringScan.cend(); ++it) {
        if (*it)
            items.insert(it.key(), **it);
        else
            items.remove(it.key());
    }
    _items = std::move(items);
    // While another scan is running the recorded changes stay, because that scan may also have
    // read the disk before them. The last one to end clears them.
    if (--_scansRunning == 0) {
        _changedDuringScan.clear();
        // Emitted without changed(), which the announcement of the items below sends for both.
        emit scanningChanged();
    }
    announce(Change::Items);
}

void DownloadsProvider::_putItem(DownloadedTrack item)
{
    // Recorded for the running scan as well, whose result replaces _items. A later entry for the
    // same id overwrites the earlier one, so finished and then removed ends as removed.
    if (_scansRunning > 0)
        _changedDuringScan.insert(item.track.id(), item);
    _items.insert(item.track.id(), std::move(item));
}

void DownloadsProvider::_dropItem(const QString& id)
{
    if (_scansRunning > 0)
        _changedDuringScan.insert(id, std::nullopt);
    _items.remove(id);
}

bool DownloadsProvider::isDownloading(const QString& id) const
{
    return std::any_of(_active.cbegin(), _active.cend(),
                       [&id](const DownloadTask& task) { return task.track.id() == id; });
}

std::optional<DownloadedTrack> DownloadsProvider::item(const QString& id) const
{
    const auto found = _items.constFind(id);
    return found != _items.cend() ? std::optional(*found) : std::nullopt;
}

QList<DownloadedTrack> DownloadsProvider::items() const
{
    // The keys are built once per download, not again in each comparison. Downloads of the same
    // artist keep the order in which the hash gave them.
    QList<std::pair<QList<uint>, DownloadedTrack>> keyed;
    keyed.reserve(_items.size());
    for (const DownloadedTrack& item : _items)
        keyed.append({artistKey(item), item});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<DownloadedTrack> sorted;
    sorted.reserve(keyed.size());
    for (auto& [key, item] : keyed)
        sorted.append(std::move(item));
    return sorted;
}

std::optional<QString> DownloadsProvider::localAudioPath(const QString& id) const
{
    if (const auto it = _items.constFind(id); it != _items.cend())
        return it->audioPath;
    if (const auto it = _devicePaths.constFind(id); it != _devicePaths.cend())
        return *it;
    if (const auto it = _openedPaths.constFind(id); it != _openedPaths.cend())
        return *it;
    return std::nullopt;
}

QString DownloadsProvider::localCoverPath(const QString& id) const
{
    const auto it = _items.constFind(id);
    return it != _items.cend() ? it->coverPath.value_or(QString()) : QString();
}

std::optional<QJsonObject> DownloadsProvider::lyricsFor(const QString& id) const
{
    const auto it = _items.constFind(id);
    return it != _items.cend() ? it->lyrics : std::nullopt;
}

void DownloadsProvider::registerDevice(const QHash<QString, QString>& paths)
{
    _devicePaths = paths;
}

void DownloadsProvider::registerOpenedFiles(const QHash<QString, QString>& paths)
{
    // Merges into the known paths; an id that is given again takes its new path.
    _openedPaths.insert(paths);
}

// Downloads

QString DownloadsProvider::_newFolderFor(const QString& id) const
{
    // Ids that differ only in replaced characters, and folders left damaged on disk, never share a
    // folder with a new download: the name gets a number until it is free.
    const QString base = DownloadFolder::safeName(id);
    // Needs a known root. A name counts as taken by a finished folder, by a partial one, or by a
    // running download that has reserved it.
    const auto taken = [this](const QString& name) {
        return QFileInfo::exists(*_root + u'/' + name) ||
               QFileInfo::exists(*_root + u'/' + DownloadFolder::partialName(name)) ||
               _reservedFolders.contains(name);
    };
    QString name = base;
    // Counting starts at 2: with "abc" and "abc-2" taken, the result is "abc-3".
    for (int n = 2; taken(name); ++n)
        name = base + u'-' + QString::number(n);
    return name;
}

bool DownloadsProvider::_isTrackFolder(const QString& dir) const
{
    // Only a folder directly under the root, never the root itself nor a link out of it.
    const QFileInfo info(dir);
    const QString name = info.fileName();
    // _root is tested first because the last comparison dereferences it. Both paths are cleaned so
    // that a different spelling of the same folder still matches.
    return _root && !name.isEmpty() && name != "."_L1 && name != ".."_L1 && !info.isSymLink() &&
           QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(*_root);
}

void DownloadsProvider::_deleteFolder(const QString& dir) const
{
    if (!_isTrackFolder(dir))
        return;
    // A finished folder first takes its partial name: a deletion cut short (the program killed)
    // leaves what the next start removes, never a damaged download.
    const QString partial = DownloadFolder::partialName(dir);
    // A folder that already has the partial suffix is deleted as it is. So is a finished one whose
    // partial name is occupied or whose rename fails.
    const bool renamed = !dir.endsWith(QLatin1String(DownloadFolder::partialSuffix)) &&
                         !QFileInfo::exists(partial) && QDir().rename(dir, partial);
    QDir(renamed ? partial : dir).removeRecursively();
}

void DownloadsProvider::_setProgress(const QString& id, double offered)
{
    // An id that is no longer active matches nothing, so late progress is ignored.
    for (DownloadTask& task : _active) {
        if (task.track.id() != id)
            continue;
        // About one announcement per percent, and the end once.
        const bool small =
            offered < 1.0 ? std::abs(offered - task.progress) < 0.01 : offered == task.progress;
        if (small)
            return;
        // Skipped values are not stored, so small steps add up: from 0.42, an offered 0.425 is
        // dropped, but 0.431 is 0.011 away and is announced.
        task.progress = offered;
        announce(Change::Active);
        return;
    }
}

void DownloadsProvider::_finishTask(const QString& id)
{
    _active.removeIf([&id](const DownloadTask& task) { return task.track.id() == id; });
    announce(Change::Active);
}

void DownloadsProvider::startDownload(const Track& track, ApiService* api)
{
    // The returned task is dropped and the coroutine runs on by itself. It holds its own copy of
    // the track, so the caller's reference need not outlive this call.
    download(track, api);
}

QCoro::Task<> DownloadsProvider::download(Track track, ApiService* api)
{
    const QString id = track.id();
    if (!_root || !api)
        co_return;
    if (id.isEmpty()) {
        // Its folder would be the root itself.
        qCDebug(lcDownloads) << "a track without an id is not downloaded";
        co_return;
    }
    if (isDownloaded(id) || isDownloading(id))
        co_return;

    // Entered before anything is awaited, so a second call for the same id returns at the check
    // above. The old error is cleared before the announcement because lastError is notified
    // through activeChanged.
    _active.append(DownloadTask{track, 0.0});
    _lastError.reset();
    announce(Change::Active);

    // Written into its partial folder, which takes the folder's name once the download is whole.
    const QString name = _newFolderFor(id);
    const QString partial = *_root + u'/' + DownloadFolder::partialName(name);
    const QString folder = *_root + u'/' + name;
    // Held until the download ends, so that the name stays taken whatever is on the disk at the
    // moment.
    _reservedFolders.insert(name);
    // Shared by both transfers and by remove(), which finds it through _stops.
    const auto stop = std::make_shared<FileFetch::Stop>();
    _stops.insert(id, stop);
    QPointer<DownloadsProvider> self(this);
    QPointer<ApiService> service(api);

    std::optional<QString> failure;
    bool hasCover = false;
    std::optional<QJsonObject> lyrics;
    if (!QDir().mkpath(partial)) {
        failure = u"cannot create the folder"_s;
    } else {
        const auto onProgress = [self, id](double fraction) {
            if (self)
                self->_setProgress(id, fraction);
        };
        // The cover comes alongside the audio (a service may take a while to draw one); the lyrics
        // are one quick answer once both are on disk.
        QCoro::Task<std::optional<QString>> audio = FileFetch::toFile(
            QUrl(_addresses->streamUrl(track)), partial + u'/' + QLatin1String(DownloadFolder::audioFile),
            onProgress, _options.stallTimeout, stop);
        QCoro::Task<std::optional<QString>> cover = FileFetch::toFile(
            QUrl(_addresses->downloadCoverUrl(track)),
            partial + u'/' + QLatin1String(DownloadFolder::coverFile), [](double) {}, _options.stallTimeout,
            stop);
        // Both transfers are already running here. The cover is awaited even when the audio has
        // failed, so neither still writes into the partial folder when it is deleted below.
        failure = co_await audio;
        const std::optional<QString> coverFailure = co_await cover;
        if (!self)
            co_return;
        // A missing cover is only logged; the audio alone decides whether the download fails.
        hasCover = !coverFailure;
        if (coverFailure && !failure)
            qCDebug(lcDownloads).noquote() << u"no cover for %1: %2"_s.arg(id, *coverFailure);
    }
    // The service may have been destroyed during the transfers. The download then completes
    // without lyrics.
    if (!failure && service) {
        QCoro::Task<std::optional<QJsonObject>> asking = service->getLyrics(track.artist(), track.title());
        std::optional<QJsonObject> answer = co_await asking;
        if (!self)
            co_return;
        // Only an answer that parses and says lyrics were found is kept, so hasLyrics is not true
        // for a stored "not found". No answer is no failure either.
        if (answer) {
            const std::optional<Lyrics> read = Lyrics::fromJson(*answer);
            if (read && read->found)
                lyrics = std::move(answer);
        }
    }
    // Catches a stop requested while the lyrics were awaited, when both files had already arrived.
    // Nothing below suspends, so no remove() can come between this check and the rename.
    if (!failure && stop->requested())
        failure = u"stopped"_s;
    // The metadata is written last and the rename follows its commit, so a folder under its final
    // name has been written completely.
    if (!failure) {
        QSaveFile meta(partial + u'/' + QLatin1String(DownloadFolder::metaFile));
        const QByteArray text =
            DownloadFolder::metaJson(track, hasCover, lyrics, QDateTime::currentDateTime());
        if (!meta.open(QIODevice::WriteOnly) || meta.write(text) != text.size() || !meta.commit())
            failure = u"cannot write meta.json"_s;
        else if (!QDir().rename(partial, folder))
            failure = u"cannot move the partial folder in place"_s;
    }

    // Taken out before the signals below: a remove() called from one of them finds a finished
    // item, not a download to stop.
    _stops.remove(id);
    if (stop->requested()) {
        // Removed while it ran: the partial folder goes, and nothing failed.
        qCDebug(lcDownloads).noquote() << u"download of %1 stopped"_s.arg(id);
        _deleteFolder(partial);
    } else if (failure) {
        qCDebug(lcDownloads).noquote() << u"download of %1 failed: %2"_s.arg(id, *failure);
        // Set before _finishTask() announces activeChanged, which tells views to read lastError
        // again.
        _lastError = failedNotice.arg(track.title());
        _deleteFolder(partial);
    } else {
        DownloadedTrack item;
        item.track = track;
        item.dir = folder;
        item.audioPath = folder + u'/' + QLatin1String(DownloadFolder::audioFile);
        if (hasCover)
            item.coverPath = folder + u'/' + QLatin1String(DownloadFolder::coverFile);
        item.lyrics = std::move(lyrics);
        // Stored before the task leaves _active, so the id is at no moment neither downloaded nor
        // downloading. The changed() that belongs to itemsChanged comes from _finishTask().
        _putItem(std::move(item));
        emit itemsChanged();
    }
    _reservedFolders.remove(name);
    _finishTask(id);
}

void DownloadsProvider::startRemove(const QString& id)
{
    remove(id);
}

QCoro::Task<> DownloadsProvider::remove(QString id)
{
    // A running download stops; it deletes its own partial folder as it ends.
    if (const std::shared_ptr<FileFetch::Stop> stop = _stops.value(id))
        stop->request();
    // Copied before the entry is dropped, as the folder path is needed after the wait. For a
    // download still running there is none, and its folder is left to download().
    const std::optional<DownloadedTrack> item =
        _items.contains(id) ? std::optional(_items.value(id)) : std::nullopt;
    _dropItem(id);
    announce(Change::Items);
    emit removed(id);

    // What was told of the removal reaches the disk before the folder goes.
    QPointer<DownloadsProvider> self(this);
    // The folder still exists during this wait, so a new download of the same id gets a numbered
    // name beside it.
    QCoro::Task<> writing = _store->flush();
    co_await writing;
    if (!self)
        co_return;
    if (item)
        _deleteFolder(item->dir);
}

void DownloadsProvider::startScan()
{
    scan();
}

void DownloadsProvider::startRefresh()
{
    refresh();
}

QCoro::Task<> DownloadsProvider::refresh()
{
    // The scan already running is not joined, and this call does not lead to refreshed().
    if (scanning())
        co_return;
    QPointer<DownloadsProvider> self(this);
    QCoro::Task<> rescan = scan();
    co_await rescan;
    if (self)
        emit refreshed();
}
