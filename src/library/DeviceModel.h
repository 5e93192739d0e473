#pragma once

#include "core/BuildInfo.h"
#include "library/DeviceSong.h"
#include "library/DownloadsProvider.h"
#include "library/MediaLibrary.h"
#include "playback/PlayerProvider.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

// The device view's songs: read from the media library (asking for the permission when told to),
// handed to the downloads store as the files of their "dev" tracks, and played as one list. The
// songs and the flags stay while the library screen shows other segments.
class DeviceModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool permission READ permission NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY stateChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY stateChanged)
    // "на компьютере" on a desktop, "на телефоне" on a phone.
    Q_PROPERTY(QString where READ where CONSTANT)
    Q_PROPERTY(MediaLibrary* library READ library WRITE setLibrary NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(DownloadsProvider* downloads READ downloads WRITE setDownloads NOTIFY servicesChanged REQUIRED)
    Q_PROPERTY(PlayerProvider* player READ player WRITE setPlayer NOTIFY servicesChanged REQUIRED)

public:
    enum Role { TrackRole = Qt::UserRole + 1, TitleRole, ArtistRole, DurationRole, ArtworkRole };
    Q_ENUM(Role)

    static inline const QString readFailed = QStringLiteral("Не удалось прочитать музыку на устройстве");

    explicit DeviceModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool loading() const { return _loading; }
    bool permission() const { return _permission; }
    QString error() const { return _error; }
    QString subtitle() const;
    QString where() const { return buildInfo::onThisDevice(); }
    MediaLibrary* library() const { return _library; }
    void setLibrary(MediaLibrary* library);
    DownloadsProvider* downloads() const { return _downloads; }
    void setDownloads(DownloadsProvider* downloads);
    PlayerProvider* player() const { return _player; }
    void setPlayer(PlayerProvider* player);

    // Reads the library; `request` asks the listener for the permission when it is missing.
    // Nothing while a read runs.
    QCoro::Task<> load(bool request);
    Q_INVOKABLE void startLoad(bool request) { load(request); }
    // The refresh button: asks for the permission again when it was refused.
    Q_INVOKABLE void refresh() { load(!_permission); }
    Q_INVOKABLE void play(int row);

    // Whole minutes, ":" and two-digit seconds (0:07, 61:02).
    static QString formatSeconds(qint64 seconds);

signals:
    void stateChanged();
    void servicesChanged();

private:
    QPointer<MediaLibrary> _library;
    QPointer<DownloadsProvider> _downloads;
    QPointer<PlayerProvider> _player;
    bool _loading = false;
    bool _permission = true;
    QString _error;
    QList<DeviceSong> _songs;
    QList<Track> _tracks;
};
