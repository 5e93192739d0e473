#pragma once

#include "core/OrderedJson.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The one record of a playable track: service answers, the queue, favourites, downloads.
// Immutable; two tracks are equal when their ids are.
class Track
{
    Q_GADGET
    QML_VALUE_TYPE(track)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString artist READ artist CONSTANT)
    Q_PROPERTY(QString cover READ coverText CONSTANT)
    Q_PROPERTY(bool hasCover READ hasCover CONSTANT)
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(int durationSec READ durationSec CONSTANT)
    Q_PROPERTY(QString source READ source CONSTANT)
    Q_PROPERTY(qint64 plays READ playsOrMinusOne CONSTANT)
    Q_PROPERTY(QString displayDuration READ displayDuration CONSTANT)
    Q_PROPERTY(bool isValid READ isValid CONSTANT)

public:
    Track() = default;
    Track(QString id, QString title, QString artist, std::optional<QString> cover, QString url,
          std::optional<QString> duration, int durationSec, QString source = QStringLiteral("hitmo"),
          std::optional<qint64> plays = std::nullopt);

    // Empty when a member has a JSON type other than the one it must have.
    static std::optional<Track> fromJson(const QJsonObject& json);
    // Members in the record's fixed order: id, title, artist, cover, url, duration, duration_sec, source, plays.
    OrderedJsonObject toJson() const;

    const QString& id() const { return _id; }
    const QString& title() const { return _title; }
    const QString& artist() const { return _artist; }
    const std::optional<QString>& cover() const { return _cover; }
    const QString& url() const { return _url; }
    const std::optional<QString>& duration() const { return _duration; }
    int durationSec() const { return _durationSec; }
    const QString& source() const { return _source; }
    const std::optional<qint64>& plays() const { return _plays; }

    QString displayDuration() const;

    // A default-constructed Track stands for "no track" where QML needs a value.
    bool isValid() const { return _valid; }

    friend bool operator==(const Track& a, const Track& b) { return a._id == b._id; }

private:
    QString coverText() const { return _cover.value_or(QString()); }
    bool hasCover() const { return _cover.has_value(); }
    qint64 playsOrMinusOne() const { return _plays.value_or(-1); }

    QString _id;
    QString _title;
    QString _artist;
    std::optional<QString> _cover;
    QString _url;
    std::optional<QString> _duration;
    int _durationSec = 0;
    QString _source = QStringLiteral("hitmo");
    std::optional<qint64> _plays;
    bool _valid = false;
};

Q_DECLARE_METATYPE(Track)
