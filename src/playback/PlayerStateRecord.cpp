#include "playback/PlayerStateRecord.h"

#include "core/JsonRead.h"
#include "core/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
std::optional<QList<Track>> readTracks(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<Track> tracks;
    for (const QJsonValue& element : value.toArray()) {
        const auto track = element.isObject() ? Track::fromJson(element.toObject()) : std::nullopt;
        if (!track)
            return std::nullopt;
        tracks.append(*track);
    }
    return tracks;
}

bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

QJsonValue textOrNull(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}
} // namespace

PlayerStateRecord::Saved PlayerStateRecord::read(const QByteArray& text)
{
    Saved state;
    QStringList problems;
    const auto wrongType = [&problems](const char* member) {
        problems.append(u"\"%1\" has the wrong type"_s.arg(QLatin1StringView(member)));
    };
    const auto finish = [&state, &problems] {
        if (!problems.isEmpty())
            state.error = problems.join(u"; "_s);
        return state;
    };

    QJsonParseError parseError;
    // A stray byte that is no UTF-8 costs that character only (U+FFFD), as it did when the record
    // was read through a QString, not the whole record.
    const QJsonDocument document =
        QJsonDocument::fromJson(text.isValidUtf8() ? text : QString::fromUtf8(text).toUtf8(), &parseError);
    if (!document.isObject()) {
        problems.append(u"not a JSON object: "_s + parseError.errorString());
        return finish();
    }
    const QJsonObject saved = document.object();

    if (const auto serverBase = json::text(saved, "serverBase"_L1))
        state.serverBase = *serverBase;
    else
        wrongType("serverBase");

    if (const auto volume = json::number(saved, "volume"_L1))
        state.volume = volume->value_or(0.8);
    else
        wrongType("volume");

    if (const auto muted = json::boolean(saved, "muted"_L1))
        state.muted = muted->value_or(false);
    else
        wrongType("muted");

    if (const auto shuffle = json::boolean(saved, "shuffle"_L1))
        state.shuffle = shuffle->value_or(false);
    else
        wrongType("shuffle");

    const auto repeat = json::integer(saved, "repeat"_L1);
    if (repeat && (!*repeat || (**repeat >= 0 && **repeat <= 2)))
        state.repeat = int(repeat->value_or(0));
    else
        problems.append(u"\"repeat\" is not 0, 1 or 2"_s);

    if (const auto isLoggedIn = json::boolean(saved, "isLoggedIn"_L1))
        state.isLoggedIn = isLoggedIn->value_or(false);
    else
        wrongType("isLoggedIn");

    if (const auto username = json::text(saved, "username"_L1))
        state.username = *username;
    else
        wrongType("username");

    if (const QJsonValue queue = saved.value("queue"_L1); !isAbsent(queue)) {
        state.queue = readTracks(queue);
        if (!state.queue)
            problems.append(u"\"queue\" is not a list of tracks"_s);
    }

    const auto index = json::integer(saved, "idx"_L1);
    if (index && (!*index ||
                  (**index >= std::numeric_limits<int>::min() && **index <= std::numeric_limits<int>::max())))
        state.currentIndex = int(index->value_or(-1));
    else
        wrongType("idx");

    if (const QJsonValue current = saved.value("current"_L1); !isAbsent(current)) {
        state.current = current.isObject() ? Track::fromJson(current.toObject()) : std::nullopt;
        if (!state.current)
            problems.append(u"\"current\" is not a track"_s);
    }

    if (const QJsonValue favorites = saved.value("favorites"_L1); !isAbsent(favorites)) {
        state.favorites = readTracks(favorites);
        if (!state.favorites)
            problems.append(u"\"favorites\" is not a list of tracks"_s);
    }
    return finish();
}

const QByteArray& PlayerStateRecord::encoded(EncodedTracks& cache, quint64 revision,
                                             const QList<Track>& tracks)
{
    if (cache.revision != revision) {
        cache.json = OrderedJsonObject::encodeEach(tracks, [](const Track& track) { return track.toJson(); });
        cache.revision = revision;
    }
    return cache.json;
}

QByteArray PlayerStateRecord::write(const State& state)
{
    OrderedJsonObject record;
    record.insertEncoded(u"queue"_s, encoded(_queue, state.queueRevision, state.queue));
    record.insert(u"idx"_s, state.currentIndex);
    if (state.current.isValid())
        record.insert(u"current"_s, state.current.toJson());
    else
        record.insert(u"current"_s, QJsonValue(QJsonValue::Null));
    record.insert(u"volume"_s, state.volume);
    record.insert(u"muted"_s, state.muted);
    record.insert(u"shuffle"_s, state.shuffle);
    record.insert(u"repeat"_s, state.repeat);
    record.insert(u"serverBase"_s, textOrNull(state.serverBase));
    record.insertEncoded(u"favorites"_s, encoded(_favorites, state.favoritesRevision, state.favorites));
    record.insert(u"isLoggedIn"_s, state.isLoggedIn);
    record.insert(u"username"_s, textOrNull(state.username));
    return record.toJson();
}
