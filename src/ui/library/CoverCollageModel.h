#pragma once

#include "ui/TrackListModel.h"

#include <QtQml/qqmlregistration.h>

// The home hero's collage: the first four tracks of a list that have a cover, one row each with
// the track list's roles. Its rows are replaced only when a cover in them changes, so a list that
// moves without touching them redraws none.
class CoverCollageModel : public TrackListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    static constexpr qsizetype kSize = 4;

    explicit CoverCollageModel(QObject* parent = nullptr);

    // Takes the covered tracks from `tracks`, in their order.
    void showCoversOf(const QList<Track>& tracks);

signals:
    void countChanged();
};
