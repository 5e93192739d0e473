/*
 * Lists the device's songs for a view and plays them as one list. A load runs as a coroutine:
 * check or ask for the permission, read the songs, give their paths to the downloads store, then
 * replace the rows. The loading flag keeps loads from overlapping, and stateChanged tells QML
 * about the flags, the error, the count and the subtitle together. Songs and tracks are parallel
 * lists, so one row number indexes both.
 */
#include "library/DeviceModel.h"

#include "core/Format.h"

#include <QPointer>

using namespace Qt::StringLiterals;

DeviceModel::DeviceModel(QObject* parent) : QAbstractListModel(parent) {}

void DeviceModel::setLibrary(MediaLibrary* library)
{
    if (_library == library)
        return;
    _library = library;
    emit servicesChanged();
}

void DeviceModel::setDownloads(DownloadsProvider* downloads)
{
    if (_downloads == downloads)
        return;
    _downloads = downloads;
    emit servicesChanged();
}

void DeviceModel::setPlayer(PlayerProvider* player)
{
    if (_player == player)
        return;
    _player = player;
    emit servicesChanged();
}

int DeviceModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a song, which has no children.
    return parent.isValid() ? 0 : int(_songs.size());
}

QVariant DeviceModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DeviceSong& song = _songs.at(index.row());
    switch (role) {
    case TrackRole:
        return QVariant::fromValue(_tracks.at(index.row()));
    case TitleRole:
        return song.title;
    case ArtistRole:
        return song.artist && !song.artist->isEmpty() ? *song.artist : u"Неизвестный"_s;
    case DurationRole:
        // An unknown length shows as 0:00; milliseconds are cut, not rounded, so 61999 gives 1:01.
        return formatSeconds(song.durationMs.value_or(0) / 1000);
    case ArtworkRole:
        return song.artworkUrl();
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceModel::roleNames() const
{
    return {{TrackRole, "track"},
            {TitleRole, "title"},
            {ArtistRole, "artist"},
            {DurationRole, "duration"},
            {ArtworkRole, "artwork"}};
}

QString DeviceModel::subtitle() const
{
    if (_loading)
        return u"Читаю музыку…"_s;
    // Tested after the loading flag, so a reload shows the reading text even while earlier songs
    // are still listed.
    if (!_songs.isEmpty())
        return Format::tracks(int(_songs.size())) + u' ' + buildInfo::onThisDevice();
    return u"Всё, что есть "_s + buildInfo::onThisDevice();
}

QString DeviceModel::formatSeconds(qint64 seconds)
{
    // 3662 seconds give 61 whole minutes and a rest of 2, padded to "02"; there is no hours part.
    return u"%1:%2"_s.arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QCoro::Task<> DeviceModel::load(bool request)
{
    if (_loading || !_library)
        co_return;
    // Set before the first co_await, so a call arriving while this one is suspended returns at the
    // check above.
    _loading = true;
    _error.clear();
    emit stateChanged();

    // The model or the library may be destroyed while the coroutine is suspended. These guarded
    // pointers turn null then, and have to be tested after a co_await before members or the
    // library are touched.
    QPointer<DeviceModel> self(this);
    QPointer<MediaLibrary> library(_library);
    QCoro::Task<bool> asking = library->hasPermission();
    bool granted = co_await asking;
    if (self && library && !granted && request) {
        QCoro::Task<bool> requesting = library->requestPermission();
        granted = co_await requesting;
    }
    if (!self)
        co_return;
    if (!library) {
        _loading = false;
        _error = readFailed;
        emit stateChanged();
        co_return;
    }
    // A refusal is not an error: the flag is cleared, the songs stay, and the next refresh asks
    // for the permission because the flag is false.
    if (!granted) {
        _permission = false;
        _loading = false;
        emit stateChanged();
        co_return;
    }

    QCoro::Task<std::optional<QList<DeviceSong>>> listing = library->songs();
    std::optional<QList<DeviceSong>> songs = co_await listing;
    if (!self)
        co_return;
    if (!songs) {
        // The songs shown before stay; so does the permission flag.
        _loading = false;
        _error = readFailed;
        emit stateChanged();
        co_return;
    }
    // A track's address is built from the path, so a song without one has nothing to play.
    // Dropping it before the tracks are built keeps both lists aligned.
    songs->removeIf([](const DeviceSong& song) { return song.path.isEmpty(); });
    QHash<QString, QString> paths;
    QList<Track> tracks;
    tracks.reserve(songs->size());
    for (const DeviceSong& song : std::as_const(*songs)) {
        paths.insert(song.trackId(), song.path);
        tracks.append(song.toTrack());
    }
    // The store learns the paths before the new rows appear and can be played.
    if (_downloads)
        _downloads->registerDevice(paths);

    beginResetModel();
    _songs = std::move(*songs);
    _tracks = std::move(tracks);
    endResetModel();
    _permission = true;
    _loading = false;
    // Sent after the reset, since count and subtitle are read from the new songs.
    emit stateChanged();
}

void DeviceModel::play(int row)
{
    if (_player && row >= 0 && row < _tracks.size())
        _player->playList(_tracks, row);
}
