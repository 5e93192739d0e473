#pragma once

#include "core/QmlRootInstance.h"
#include "core/Track.h"
#include "library/DownloadTask.h"
#include "library/DownloadedTrack.h"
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

struct DownloadsOptions
{
    // A download fails when no data moves for this long, before the answer or within the body.
    std::chrono::milliseconds stallTimeout{30'000};
};

// The offline store: tracks downloaded into a folder each under <app data>/downloads (audio, cover,
// lyrics and meta.json), found again by a scan, removed, and looked up by id; and the paths of music
// on the device. A download is written into its partial folder and takes its folder's name once
// whole, a removal renames the folder back before deleting it, and init removes the partial folders
// a killed run left (DownloadFolder), so nothing unfinished stays on disk.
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

public:
    using Options = DownloadsOptions;

    // `addresses` says where a track's audio and cover come from.
    DownloadsProvider(KeyValueStore* store, ServiceAddresses* addresses, Options options = {},
                      QObject* parent = nullptr);
    ~DownloadsProvider() override;

    static DownloadsProvider* create(QQmlEngine*, QJSEngine*)
    {
        return QmlRootInstance<DownloadsProvider>::get();
    }

    // Finds the root (<app data>/downloads, created when missing), removes what unfinished
    // downloads left there, then scans. Until the root is known, download and scan do nothing.
    QCoro::Task<> init();
    // Rebuilds the list of downloads from the disk.
    QCoro::Task<> scan();
    // The downloads list's refresh: a rescan, then refreshed() (the offline likes' replay follows
    // it). Nothing while a scan runs.
    QCoro::Task<> refresh();
    // Downloads the track's audio, cover and lyrics into a folder of its own. Does nothing before
    // init, for an id that is downloaded or downloading, and for a track without an id. On failure
    // the folder goes and lastError says "Не удалось скачать «<title>»".
    QCoro::Task<> download(Track track, ApiService* api);
    // Forgets the download (removed() is told at once) and deletes its folder; a download of the id
    // that is still running stops and leaves nothing.
    QCoro::Task<> remove(QString id);

    // For QML, which cannot wait for the tasks above.
    Q_INVOKABLE void startDownload(const Track& track, ApiService* api);
    Q_INVOKABLE void startRemove(const QString& id);
    Q_INVOKABLE void startScan();
    Q_INVOKABLE void startRefresh();

    Q_INVOKABLE bool isDownloaded(const QString& id) const { return _items.contains(id); }
    Q_INVOKABLE bool isDownloading(const QString& id) const;
    // The download of the id, or none.
    std::optional<DownloadedTrack> item(const QString& id) const;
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


signals:
    // After every change below.
    void changed();
    void itemsChanged();
    void scanningChanged();
    void activeChanged();
    // A download was forgotten by remove().
    void removed(const QString& id);
    // A refresh's rescan has ended.
    void refreshed();

private:
    enum class Change { Items, Scanning, Active };

    QString lastErrorText() const { return _lastError.value_or(QString()); }

    void announce(Change change);
    QString _newFolderFor(const QString& id) const;
    bool _isTrackFolder(const QString& dir) const;
    void _deleteFolder(const QString& dir) const;
    void _setProgress(const QString& id, double offered);
    void _finishTask(const QString& id);
    void _putItem(DownloadedTrack item);
    void _dropItem(const QString& id);


    KeyValueStore* _store;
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
};
