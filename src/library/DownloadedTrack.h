#pragma once

#include "core/Track.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One finished download: the track as its meta.json holds it and where its files are.
class DownloadedTrack
{
    Q_GADGET
    QML_VALUE_TYPE(downloadedTrack)
    Q_PROPERTY(Track track MEMBER track CONSTANT)
    Q_PROPERTY(QString dir MEMBER dir CONSTANT)
    Q_PROPERTY(QString audioPath MEMBER audioPath CONSTANT)
    Q_PROPERTY(QString coverPath READ coverPathText CONSTANT)
    Q_PROPERTY(bool hasLyrics READ hasLyrics CONSTANT)

public:
    Track track;
    QString dir;       // absolute path of the track's folder
    QString audioPath; // absolute path of the audio file
    std::optional<QString> coverPath;
    std::optional<QJsonObject> lyrics; // the service's lyrics answer as stored

private:
    QString coverPathText() const { return coverPath.value_or(QString()); }
    bool hasLyrics() const { return lyrics.has_value(); }
};

Q_DECLARE_METATYPE(DownloadedTrack)
