/*
 * Converts the player's state to JSON and back. Reading takes each member on its own, so a bad one
 * is noted in the error text and left unset while the others are still used. Queue entries that
 * are no tracks are skipped, and the saved index is shifted to match what remains. Writing keeps
 * the encoded queue and favorites between calls and encodes a list again only when its revision
 * differs.
 */
#include "playback/PlayerStateRecord.h"

#include "core/JsonRead.h"
#include "core/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
// A saved track list read track by track: an entry that is no track is left out and its position
// noted, the others are kept.
struct TrackList
{
    QList<Track> tracks;
    // Positions in the saved array, in ascending order, not positions in `tracks`.
    QList<qsizetype> dropped;
};

// Gives nothing only when the value is no array; an array without a single usable entry gives an
// empty `tracks` with every position in `dropped`.
std::optional<TrackList> readTracks(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray elements = value.toArray();
    TrackList list;
    list.tracks.reserve(elements.size());
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const QJsonValue element = elements.at(i);
        if (auto track = element.isObject() ? Track::fromJson(element.toObject()) : std::nullopt)
            list.tracks.append(std::move(*track));
        else
            list.dropped.append(i);
    }
    return list;
}

QString droppedEntries(const char* member, const TrackList& list)
{
    // The total is rebuilt from both lists: 1 dropped and 3 kept reads as "1 of 4".
    return u"\"%1\" holds %2 of %3 entries that are not tracks, left out"_s.arg(QLatin1StringView(member))
        .arg(list.dropped.size())
        .arg(list.dropped.size() + list.tracks.size());
}

// A missing member reads as undefined and an explicit null as null; both leave the field unset
// without a problem being noted.
bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

QJsonValue textOrNull(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}
} // namespace

// Problems do not stop the reading, except for text that holds no JSON object: they are collected
// and joined with "; " into the state's error, which stays untouched when there are none.
PlayerStateRecord::Saved PlayerStateRecord::read(const QByteArray& text)
{
    Saved state;
    QStringList problems;
    const auto wrongType = [&problems](const char* member) {
        problems.append(u"\"%1\" has the wrong type"_s.arg(QLatin1StringView(member)));
    };
    // Every return goes through here, so that the problems noted so far reach the caller on the
    // early exit too.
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

    // The json helpers return an optional inside an optional. An empty outer one is reported as a
    // wrong type and leaves the field unset; an empty inner one is no problem, and the members
    // below then take their default.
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
    // The range is checked before the value is narrowed to int. A 3 is noted as a problem and
    // leaves the field unset, while a record without a value gives 0.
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

    // Needed after the queue has been read, to correct the index; it stays empty when there is no
    // queue, and the index is then taken as saved.
    QList<qsizetype> droppedFromQueue;
    if (const QJsonValue queue = saved.value("queue"_L1); !isAbsent(queue)) {
        if (std::optional<TrackList> list = readTracks(queue)) {
            if (!list->dropped.isEmpty())
                problems.append(droppedEntries("queue", *list));
            droppedFromQueue = std::move(list->dropped);
            state.queue = std::move(list->tracks);
        } else {
            problems.append(u"\"queue\" is not a list of tracks"_s);
        }
    }

    // Must come after the queue, whose dropped positions it subtracts. With "idx" 3 and positions
    // 1 and 3 dropped, only 1 lies before it, so the result is 2, which is where the entry saved
    // at 4 now stands. Without a saved index the result is -1, as no position is below that. The
    // limits keep the conversion to int from changing the number.
    const auto index = json::integer(saved, "idx"_L1);
    if (index && (!*index ||
                  (**index >= std::numeric_limits<int>::min() && **index <= std::numeric_limits<int>::max())))
        // The entry stays the same one when entries before it were left out; one left out itself
        // gives way to the track after it.
        state.currentIndex = int(index->value_or(-1)) -
                             int(std::count_if(droppedFromQueue.cbegin(), droppedFromQueue.cend(),
                                               [&index](qsizetype at) { return at < index->value_or(-1); }));
    else
        wrongType("idx");

    // Read from its own member, not looked up in the queue, so the current track survives a queue
    // that could not be read.
    if (const QJsonValue current = saved.value("current"_L1); !isAbsent(current)) {
        state.current = current.isObject() ? Track::fromJson(current.toObject()) : std::nullopt;
        if (!state.current)
            problems.append(u"\"current\" is not a track"_s);
    }

    if (const QJsonValue favorites = saved.value("favorites"_L1); !isAbsent(favorites)) {
        if (std::optional<TrackList> list = readTracks(favorites)) {
            if (!list->dropped.isEmpty())
                problems.append(droppedEntries("favorites", *list));
            state.favorites = std::move(list->tracks);
        } else {
            problems.append(u"\"favorites\" is not a list of tracks"_s);
        }
    }
    return finish();
}

// The revision alone decides whether the cached text is reused, so it has to change whenever the
// tracks do; the tracks themselves are not compared. The returned reference points into the cache
// and holds until that cache is encoded again.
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
    // The queue and the favorites each have their own cache, because their revisions are counted
    // separately: a changed like does not cause the whole queue to be encoded again.
    record.insertEncoded(u"queue"_s, encoded(_queue, state.queueRevision, state.queue));
    record.insert(u"idx"_s, state.currentIndex);
    // An invalid track is written as null, which read() takes as no current track and not as a
    // broken one.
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
