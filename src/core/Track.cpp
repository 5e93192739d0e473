/*
 * Turns a JSON record into an immutable track and back, and gives the length text shown for it.
 * Parsing is all or nothing: a member of the wrong JSON type or a length outside int rejects the
 * record, while missing members get defaults. Writing keeps the member order fixed by inserting
 * into an ordered object.
 */
#include "core/Track.h"

#include "core/Format.h"
#include "core/JsonRead.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

Track::Track(QString id, QString title, QString artist, std::optional<QString> cover, QString url,
             std::optional<QString> duration, int durationSec, QString source, std::optional<qint64> plays)
    : _id(std::move(id)), _title(std::move(title)), _artist(std::move(artist)), _cover(std::move(cover)),
      _url(std::move(url)), _duration(std::move(duration)), _durationSec(durationSec),
      _source(std::move(source)), _plays(plays), _valid(true)
{
}

std::optional<Track> Track::fromJson(const QJsonObject& o)
{
    // A missing or null "id" falls back to "key"; an empty string counts as present and is kept.
    QJsonValue idValue = o.value("id"_L1);
    if (idValue.isUndefined() || idValue.isNull())
        idValue = o.value("key"_L1);

    const auto title = json::text(o, "title"_L1);
    const auto artist = json::text(o, "artist"_L1);
    const auto cover = json::text(o, "cover"_L1);
    const auto url = json::text(o, "url"_L1);
    const auto duration = json::text(o, "duration"_L1);
    const auto durationSec = json::number(o, "duration_sec"_L1);
    const auto source = json::text(o, "source"_L1);
    const auto plays = json::integer(o, "plays"_L1);
    // The outer optional is empty on a wrong type, the inner one when there is no value, so a
    // missing member passes here.
    if (!title || !artist || !cover || !url || !duration || !durationSec || !source || !plays)
        return std::nullopt;

    int seconds = 0;
    if (*durationSec) {
        // Truncated toward zero; values beyond int are not a track length.
        const double d = std::trunc(**durationSec);
        // Checked before the cast, because converting NaN or an out-of-range double to int is
        // undefined behaviour. 215.9 has become 215 by now.
        if (!std::isfinite(d) || d > std::numeric_limits<int>::max() || d < std::numeric_limits<int>::min())
            return std::nullopt;
        seconds = static_cast<int>(d);
    }

    return Track(json::anyAsText(idValue), outsideName(title->value_or(u"Без названия"_s)),
                 outsideName(artist->value_or(QString())), *cover, url->value_or(QString()),
                 *duration ? std::optional(bounded(**duration, kNameLength)) : std::nullopt, seconds,
                 source->value_or(u"hitmo"_s), *plays);
}

OrderedJsonObject Track::toJson() const
{
    OrderedJsonObject o;
    o.insert(u"id"_s, _id);
    o.insert(u"title"_s, _title);
    o.insert(u"artist"_s, _artist);
    o.insert(u"cover"_s, _cover ? QJsonValue(*_cover) : QJsonValue(QJsonValue::Null));
    o.insert(u"url"_s, _url);
    o.insert(u"duration"_s, _duration ? QJsonValue(*_duration) : QJsonValue(QJsonValue::Null));
    o.insert(u"duration_sec"_s, _durationSec);
    o.insert(u"source"_s, _source);
    // An unknown play count is left out, whereas a missing cover or duration is written as null.
    if (_plays)
        o.insert(u"plays"_s, *_plays);
    return o;
}

QString Track::displayDuration() const
{
    if (_duration && !_duration->isEmpty())
        return *_duration;
    // Widened before multiplying: from 2147484 seconds on, the milliseconds no longer fit a 32-bit
    // int.
    return fmtDuration(qint64(_durationSec) * 1000);
}
