#pragma once

#include "core/Track.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class PlayerProvider;

// The player's queue as list rows, with the entry at the player's current index marked and each
// entry's like. Rows change only with the queue, the current index and the likes, never with the
// position.
class QueueModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlayerProvider* player READ player WRITE setPlayer NOTIFY playerChanged REQUIRED)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role { TrackRole = Qt::UserRole + 1, TitleRole, ArtistRole, CurrentRole, LikedRole };

    explicit QueueModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    PlayerProvider* player() const { return _player; }
    void setPlayer(PlayerProvider* player);

    // Plays the queue's entry at this row; nothing for a row that is not there.
    Q_INVOKABLE void play(int row);
    // Takes the row's entry out of the queue, or moves it to row `to`; rows follow the queue.
    Q_INVOKABLE void remove(int row);
    Q_INVOKABLE void move(int from, int to);

signals:
    void playerChanged();
    void countChanged();

private:
    void _takeQueue();
    void _takeCurrentIndex();

    QPointer<PlayerProvider> _player;
    QList<Track> _tracks;
    int _current = -1;
};
