#pragma once

#include "core/Track.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// One download in progress.
class DownloadTask
{
    Q_GADGET
    QML_VALUE_TYPE(downloadTask)
    Q_PROPERTY(Track track MEMBER track CONSTANT)
    Q_PROPERTY(double progress MEMBER progress CONSTANT)

public:
    Track track;
    double progress = 0.0; // fraction of the audio received, 0.0 to 1.0
};

Q_DECLARE_METATYPE(DownloadTask)
