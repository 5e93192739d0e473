/*
 * Serves a list of tracks to a view by role and leaves the choice of tracks to subclasses, which
 * hand them over through setTracks().
 */
#include "ui/TrackListModel.h"

TrackListModel::TrackListModel(QObject* parent) : QAbstractListModel(parent) {}

int TrackListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_tracks.size());
}

QVariant TrackListModel::data(const QModelIndex& index, int role) const
{
    // Guards the at() below, which needs a row inside the list; a bad index gets an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Track& track = _tracks.at(index.row());
    switch (role) {
    case TrackRole:
        return QVariant::fromValue(track);
    case IdRole:
        return track.id();
    case Qt::DisplayRole:
    case TitleRole:
        return track.title();
    case ArtistRole:
        return track.artist();
    case DurationRole:
        return track.displayDuration();
    default:
        return {};
    }
}

QHash<int, QByteArray> TrackListModel::roleNames() const
{
    return {{TrackRole, "track"},
            {IdRole, "trackId"},
            {TitleRole, "title"},
            {ArtistRole, "artist"},
            {DurationRole, "duration"}};
}

void TrackListModel::setTracks(QList<Track> tracks)
{
    // The whole model is reset, without comparing old and new rows, so views rebuild their items.
    // No count signal is sent here; a subclass with a count property has to send its own.
    beginResetModel();
    _tracks = std::move(tracks);
    endResetModel();
}
