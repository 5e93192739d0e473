#pragma once

#include "library/DownloadedTrack.h"
#include "library/DownloadsProvider.h"
#include "library/LikeService.h"
#include "playback/PlayerProvider.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The finished downloads as a list for the downloads screen, in the store's order (by artist),
// rebuilt when the store's downloads change; a row's pending-like flag follows the offline likes.
class DownloadsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(
        DownloadsProvider* downloads READ downloads WRITE setDownloads NOTIFY downloadsChanged REQUIRED)
    Q_PROPERTY(PlayerProvider* player READ player WRITE setPlayer NOTIFY playerChanged REQUIRED)
    Q_PROPERTY(LikeService* likes READ likes WRITE setLikes NOTIFY likesChanged REQUIRED)

public:
    enum Role {
        TrackRole = Qt::UserRole + 1,
        AudioPathRole,
        CoverPathRole,
        HasLyricsRole,
        HasPendingLikeRole
    };
    Q_ENUM(Role)

    // QML sets the store, the player and the likes as properties.
    explicit DownloadsModel(QObject* parent = nullptr);
    DownloadsModel(DownloadsProvider* downloads, LikeService* likes, QObject* parent = nullptr);

    DownloadsProvider* downloads() const { return _downloads; }
    void setDownloads(DownloadsProvider* downloads);
    PlayerProvider* player() const { return _player; }
    void setPlayer(PlayerProvider* player);
    LikeService* likes() const { return _likes; }
    void setLikes(LikeService* likes);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(_rows.size()); }
    // Plays every download in the rows' order from this row; nothing for a row that is not there.
    Q_INVOKABLE void play(int row);

signals:
    void countChanged();
    void downloadsChanged();
    void playerChanged();
    void likesChanged();

private:
    void reload();

    QPointer<DownloadsProvider> _downloads;
    QPointer<PlayerProvider> _player;
    QPointer<LikeService> _likes;
    QList<DownloadedTrack> _rows;
};
