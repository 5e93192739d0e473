#pragma once

#include "core/Track.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// A list of tracks for a view, one row per track with the roles every track row reads: the track
// itself, its id, title, artist and shown duration. The models of lists that only show tracks
// (the home list, the player's search) build on it.
class TrackListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { TrackRole = Qt::UserRole + 1, IdRole, TitleRole, ArtistRole, DurationRole };

    explicit TrackListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The rows, in order.
    const QList<Track>& tracks() const { return _tracks; }

protected:
    // Replaces every row.
    void setTracks(QList<Track> tracks);

private:
    QList<Track> _tracks;
};
