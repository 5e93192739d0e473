#pragma once

#include "core/Likes.h"
#include "core/Track.h"
#include "playback/PlayerProvider.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The likes as list rows, oldest first, for the favourites list; rebuilt when the likes change.
// Long lists stay in C++: only the rows a view shows are asked for.
class LikedTracksModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Likes* likes READ likes WRITE setLikes NOTIFY likesChanged REQUIRED)
    Q_PROPERTY(PlayerProvider* player READ player WRITE setPlayer NOTIFY playerChanged REQUIRED)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { TrackRole = Qt::UserRole + 1, IdRole, TitleRole, ArtistRole };
    Q_ENUM(Role)

    explicit LikedTracksModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Likes* likes() const { return _likes; }
    void setLikes(Likes* likes);
    PlayerProvider* player() const { return _player; }
    void setPlayer(PlayerProvider* player);

    // Plays the likes as the rows show them, from this row; nothing for a row that is not there.
    Q_INVOKABLE void play(int row);

signals:
    void likesChanged();
    void playerChanged();
    void countChanged();

private:
    void _reload();

    QPointer<Likes> _likes;
    QPointer<PlayerProvider> _player;
    QList<Track> _tracks;
};
