#pragma once

#include "core/QmlRootInstance.h"
#include "core/Track.h"
#include "library/DownloadTask.h"
#include "library/DownloadedTrack.h"
#include "library/PendingLikes.h"
#include "service/ApiService.h"
#include "service/FileFetch.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class KeyValueStore;
class ServiceAddresses;
class SessionState;

struct DownloadsOptions
{
    // A download fails when no data moves for this long, before the answer or within the body.
    std::chrono::milliseconds stallTimeout{30'000};
};

// The offline store: tracks downloaded into a folder each under <app data>/downloads (audio, cover,
// lyrics and meta.json), found again by a scan, removed, and looked up by id; the paths of music on
// the device; and the likes of downloaded tracks that wait for the service (the offline queue).
//
// Views show the downloads through DownloadsModel and the running ones through DownloadTasksModel.
// All of it lives on the UI thread; the scan reads the folders on a pool thread and swaps its result
// in. Every change is announced with changed() and one finer signal.
class DownloadsProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool scanning READ scanning NOTIFY scanningChanged)
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY activeChanged)
    Q_PROPERTY(int pendingLikesCount READ pendingLikesCount NOTIFY pendingLikesChanged)

public:
    using Options = DownloadsOptions;

    // `session` tells who is signed in: pending likes are replayed only into their owner's account and
    // dropped when someone else signs in. `addresses` says where a track's audio and cover come from.
    DownloadsProvider(KeyValueStore* store, SessionState* session, ServiceAddresses* addresses,
                      Options options = {}, QObject* parent = nullptr);
    ~DownloadsProvider() override;

    static DownloadsProvider* create(QQmlEngine*, QJSEngine*)
    {
        return QmlRootInstance<DownloadsProvider>::get();
    }

    // Finds the root (<app data>/downloads, created when missing), reads the pending likes, then
    // scans. Until the root is known, download and scan do nothing.
    QCoro::Task<> init();
    // Rebuilds the list of downloads from the disk.
    QCoro::Task<> scan();
    // The downloads list's refresh: a rescan, then the replay of the offline likes. Nothing while a
    // scan runs.
    QCoro::Task<> refresh(ApiService* api);
    // Downloads the track's audio, cover and lyrics into a folder of its own. Does nothing before
    // init, for an id that is downloaded or downloading, and for a track without an id. On failure
    // the folder goes and lastError says "Не удалось скачать «<title>»".
    QCoro::Task<> download(Track track, ApiService* api);
    // Forgets the download and its pending like, and deletes its folder; a download of the id that
    // is still running stops and leaves nothing.
    QCoro::Task<> remove(QString id);

    // For QML, which cannot wait for the tasks above.
    Q_INVOKABLE void startDownload(const Track& track, ApiService* api);
    Q_INVOKABLE void startRemove(const QString& id);
    Q_INVOKABLE void startScan();
    Q_INVOKABLE void startRefresh(ApiService* api);
    Q_INVOKABLE void startSyncPendingLikes(ApiService* api);

    Q_INVOKABLE bool isDownloaded(const QString& id) const { return _items.contains(id); }
    Q_INVOKABLE bool isDownloading(const QString& id) const;
    // Sorted by artist, character code by character code (upper case before lower case).
    QList<DownloadedTrack> items() const;
    // In the order they were started.
    QList<DownloadTask> active() const { return _active; }
    bool scanning() const { return _scansRunning > 0; }
    const std::optional<QString>& lastError() const { return _lastError; }
    const std::optional<QString>& root() const { return _root; }

    // The download's audio file, else the device file registered for the id, else a file opened by
    // itself.
    std::optional<QString> localAudioPath(const QString& id) const;
    // Empty when the id has no download or its download has no cover.
    Q_INVOKABLE QString localCoverPath(const QString& id) const;
    std::optional<QJsonObject> lyricsFor(const QString& id) const;
    // Replaces the paths of the music on the device (track id to file); announces nothing.
    void registerDevice(const QHash<QString, QString>& paths);
    // Adds the paths of files opened by themselves (track id to file), which stay for the run.
    void registerOpenedFiles(const QHash<QString, QString>& paths);

    // Keeps the wish for a downloaded track while a signed-in user's like request found no service.
    // False, changing nothing, when the track is not downloaded or nobody is signed in.
    bool keepOfflineLike(const Track& track, bool liked);
    Q_INVOKABLE bool hasPendingLike(const QString& id) const { return _pendingLikes.contains(id); }
    int pendingLikesCount() const { return int(_pendingLikes.size()); }
    // Sends the pending wishes to the service in order; the first request without an answer, or
    // with a refusal, ends the replay and keeps the rest. A replay asked for while one runs starts
    // when that one has ended, so each entry is sent by one replay.
    QCoro::Task<> syncPendingLikes(ApiService* api);

signals:
    // After every change below.
    void changed();
    void itemsChanged();
    void scanningChanged();
    void activeChanged();
    void pendingLikesChanged();
    // The replay has ended (for a replay waiting its turn).
    void replayEnded();

private:
    enum class Change { Items, Scanning, Active, PendingLikes };

    QString lastErrorText() const { return _lastError.value_or(QString()); }

    void announce(Change change);
    QString _newFolderFor(const QString& id) const;
    bool _isTrackFolder(const QString& dir) const;
    void _deleteFolder(const QString& dir) const;
    void _setProgress(const QString& id, double offered);
    void _finishTask(const QString& id);
    void _putItem(DownloadedTrack item);
    void _dropItem(const QString& id);

    void _readPendingLikes();
    void _writePendingLikes();
    // The signed-in user's name (empty when they have none), or none for a guest.
    std::optional<QString> _signedInUser() const;
    void _dropLikesOfOtherUsers();

    KeyValueStore* _store;
    SessionState* _session;
    ServiceAddresses* _addresses;
    Options _options;

    std::optional<QString> _root;
    QHash<QString, DownloadedTrack> _items;
    QList<DownloadTask> _active;
    QSet<QString> _reservedFolders;                          // folder names of the running downloads
    QHash<QString, std::shared_ptr<FileFetch::Stop>> _stops; // by id, of the running downloads
    QHash<QString, QString> _devicePaths;
    QHash<QString, QString> _openedPaths;
    std::optional<QString> _lastError;
    int _scansRunning = 0;
    // Downloads finished (a value) and removed (none) while a scan ran, applied over its result.
    QHash<QString, std::optional<DownloadedTrack>> _changedDuringScan;

    PendingLikes _pendingLikes;
    // Whose account the pending likes go to: the user signed in when they were kept.
    std::optional<QString> _pendingLikesUser;
    bool _replaying = false;
};
