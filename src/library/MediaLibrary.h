#pragma once

#include "library/DeviceSong.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <optional>

// The music library of the device as the device view reads it: whether it may be read, asking for
// that, and its songs. The desktop's is FolderMediaLibrary.
class MediaLibrary : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a shared object")

public:
    using QObject::QObject;

    virtual QCoro::Task<bool> hasPermission() = 0;
    // Asks the listener; true when the library may be read afterwards.
    virtual QCoro::Task<bool> requestPermission() = 0;
    // Every song, sorted by title ignoring case; none when the library cannot be read.
    virtual QCoro::Task<std::optional<QList<DeviceSong>>> songs() = 0;
};
