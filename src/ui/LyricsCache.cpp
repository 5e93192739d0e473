/*
 * Keeps lyrics records in a hash and their keys in a list ordered by use. Both find() and insert()
 * move the key to the end of the list through _touch(), so the front is the next to go.
 */
#include "ui/LyricsCache.h"

LyricsCache& LyricsCache::shared()
{
    static LyricsCache cache;
    return cache;
}

QString LyricsCache::keyOf(const QString& artist, const QString& title)
{
    return artist + u'|' + title;
}

std::optional<Lyrics> LyricsCache::find(const QString& key)
{
    const auto it = _records.constFind(key);
    if (it == _records.cend())
        return std::nullopt;
    _touch(key);
    return *it;
}

void LyricsCache::insert(const QString& key, Lyrics lyrics)
{
    _records.insert(key, std::move(lyrics));
    _touch(key);
    // The new key is already at the end, so with a capacity of 200 the 201st key pushes out the
    // front one.
    while (_order.size() > _capacity)
        _records.remove(_order.takeFirst());
}

void LyricsCache::clear()
{
    _records.clear();
    _order.clear();
}

void LyricsCache::_touch(const QString& key)
{
    _order.removeOne(key);
    _order.append(key);
}
