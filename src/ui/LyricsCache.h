#pragma once

#include "playback/Lyrics.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Found lyrics records by "artist|title", the most recently used kept up to a bound: the desktop
// player view's cache, shared by all its instances for the life of the process.
class LyricsCache
{
public:
    static constexpr int kDefaultCapacity = 200;

    explicit LyricsCache(int capacity = kDefaultCapacity) : _capacity(capacity) {}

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

private:
    void _touch(const QString& key);

    int _capacity;
    QHash<QString, Lyrics> _records;
    QList<QString> _order; // least recently used first
};
