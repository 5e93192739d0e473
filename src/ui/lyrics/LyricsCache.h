#pragma once

#include "playback/Lyrics.h"
#include "service/ApiService.h"

#include <QHash>
#include <QList>
#include <QString>

#include <qcorotask.h>

#include <memory>
#include <optional>
#include <variant>

class PendingLyrics;

// Found lyrics records by "artist|title", the most recently used kept up to a bound, and the
// requests for them on their way: the lyrics views' cache, shared by all of them for the life of the
// process, so that a track costs one request however many views show its lyrics.
class LyricsCache
{
public:
    static constexpr int kDefaultCapacity = 200;
    // The lines as the record gives them, or why there are none.
    using Answer = std::variant<Lyrics, Lyrics::Missing>;

    explicit LyricsCache(int capacity = kDefaultCapacity);
    ~LyricsCache();

    // The one cache of the process.
    static LyricsCache& shared();
    // "artist|title", joined as they are.
    static QString keyOf(const QString& artist, const QString& title);

    // The record, which becomes the most recently used; none when it is not held.
    std::optional<Lyrics> find(const QString& key);
    // Holds the record as the most recently used, dropping the least recently used past the bound.
    void insert(const QString& key, Lyrics lyrics);
    int size() const { return int(_records.size()); }
    void clear();

    // The lyrics of the artist's title, read as given: the record held, else the answer of the request
    // for them already on its way, else that of a new request. Found records are held; an answer
    // without lyrics is not, so it is asked for again next time. The cache outlives its fetches.
    QCoro::Task<Answer> fetch(ApiService* api, QString artist, QString title);

private:
    void _touch(const QString& key);

    int _capacity;
    QHash<QString, Lyrics> _records;
    QList<QString> _order; // least recently used first
    QHash<QString, std::shared_ptr<PendingLyrics>> _pending;
};
