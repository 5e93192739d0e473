#include "playback/PlayerStateRecord.h"

#include "core/JsonRead.h"
#include "core/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

PlayerStateRecord::Saved PlayerStateRecord::read(const QString& text)
{
    Saved state;
    const auto stop = [&state](QString error) {
        state.error = std::move(error);
        return state;
    };
    const auto wrongType = [&stop](const char* member) {
        return stop(u"\"%1\" has the wrong type"_s.arg(QLatin1StringView(member)));
    };

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (!document.isObject())
        return stop(u"not a JSON object: "_s + parseError.errorString());
    const QJsonObject saved = document.object();

    const auto serverBase = json::text(saved, "serverBase"_L1);
    if (!serverBase)
        return wrongType("serverBase");
    state.serverBase = *serverBase;

    const auto volume = json::number(saved, "volume"_L1);
    if (!volume)
        return wrongType("volume");
    state.volume = volume->value_or(0.8);

    const auto muted = json::boolean(saved, "muted"_L1);
    if (!muted)
        return wrongType("muted");
    state.muted = muted->value_or(false);

    const auto shuffle = json::boolean(saved, "shuffle"_L1);
    if (!shuffle)
        return wrongType("shuffle");
    state.shuffle = shuffle->value_or(false);

    const auto repeat = json::integer(saved, "repeat"_L1);
    if (!repeat || (*repeat && (**repeat < 0 || **repeat > 2)))
        return stop(u"\"repeat\" is not 0, 1 or 2"_s);
    state.repeat = int(repeat->value_or(0));

    const auto isLoggedIn = json::boolean(saved, "isLoggedIn"_L1);
    if (!isLoggedIn)
        return wrongType("isLoggedIn");
    state.isLoggedIn = isLoggedIn->value_or(false);

    const auto username = json::text(saved, "username"_L1);
    if (!username)
        return wrongType("username");
    state.username = *username;

    if (const QJsonValue queue = saved.value("queue"_L1); !isAbsent(queue)) {
        state.queue = readTracks(queue);
        if (!state.queue)
            return stop(u"\"queue\" is not a list of tracks"_s);
    }

    const auto index = json::integer(saved, "idx"_L1);
    if (!index ||
        (*index && (**index < std::numeric_limits<int>::min() || **index > std::numeric_limits<int>::max())))
        return wrongType("idx");
    state.currentIndex = int(index->value_or(-1));

    if (const QJsonValue current = saved.value("current"_L1); !isAbsent(current)) {
        state.current = current.isObject() ? Track::fromJson(current.toObject()) : std::nullopt;
        if (!state.current)
            return stop(u"\"current\" is not a track"_s);
    }

    if (const QJsonValue favorites = saved.value("favorites"_L1); !isAbsent(favorites)) {
        state.favorites = readTracks(favorites);
        if (!state.favorites)
            return stop(u"\"favorites\" is not a list of tracks"_s);
    }
    return state;
}

const QByteArray& PlayerStateRecord::encoded(EncodedTracks& cache, quint64 revision,
                                             const QList<Track>& tracks)
{
    if (cache.revision != revision) {
        QList<OrderedJsonObject> elements;
        elements.reserve(tracks.size());
        for (const Track& track : tracks)
            elements.append(track.toJson());
        cache.json = OrderedJsonObject::encode(elements);
        cache.revision = revision;
    }
    return cache.json;
}

QString PlayerStateRecord::write(const State& state)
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
    return QString::fromUtf8(record.toJson());
}
