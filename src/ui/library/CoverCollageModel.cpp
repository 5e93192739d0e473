/*
 * Picks the tracks with covers for the collage and replaces the rows only when the picked ids or
 * covers differ from those shown.
 */
#include "ui/library/CoverCollageModel.h"

#include <algorithm>

CoverCollageModel::CoverCollageModel(QObject* parent) : TrackListModel(parent) {}

void CoverCollageModel::showCoversOf(const QList<Track>& tracks)
{
    QList<Track> covered;
    // Tracks without a cover are passed over: if only the second of six lacks one, the rows are
    // tracks 1, 3, 4 and 5.
    for (const Track& track : tracks) {
        if (covered.size() == kSize)
            break;
        if (track.cover() && !track.cover()->isEmpty())
            covered << track;
    }
    const auto sameCover = [](const Track& a, const Track& b) {
        return a.id() == b.id() && a.cover() == b.cover();
    };
    if (std::equal(covered.cbegin(), covered.cend(), this->tracks().cbegin(), this->tracks().cend(),
                   sameCover))
        return;
    // Read before setTracks() takes the list and replaces the old rows.
    const bool countMoves = covered.size() != this->tracks().size();
    setTracks(std::move(covered));
    if (countMoves)
        emit countChanged();
}
