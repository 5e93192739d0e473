/*
 * Holds found lyrics in a hash, with a list of the same keys in order of use, and lets fetches of
 * one key share a request. Each change must keep the hash and the list in step. There is no lock,
 * so calls belong on one thread.
 */
#include "ui/lyrics/LyricsCache.h"

#include "core/NextEmission.h"

#include <QObject>

// One request on its way. The fetches that wait for it hold it until they have read its answer.
class PendingLyrics : public QObject
{
    Q_OBJECT

public:
    LyricsCache::Answer answer = Lyrics::Missing::NotFound;

signals:
    void answered();
};

LyricsCache::LyricsCache(int capacity) : _capacity(capacity) {}

LyricsCache::~LyricsCache() = default;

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
    // Touching changes only _order, so the iterator into _records stays valid.
    _touch(key);
    return *it;
}

void LyricsCache::insert(const QString& key, Lyrics lyrics)
{
    _records.insert(key, std::move(lyrics));
    // The new key goes last before the trim, so at a capacity of 200 the 201st key pushes out the
    // one unused longest.
    _touch(key);
    while (_order.size() > _capacity)
        _records.remove(_order.takeFirst());
}

void LyricsCache::clear()
{
    // Requests on their way are not dropped and still insert what they find.
    _records.clear();
    _order.clear();
}

void LyricsCache::_touch(const QString& key)
{
    _order.removeOne(key);
    _order.append(key);
}

QCoro::Task<LyricsCache::Answer> LyricsCache::fetch(ApiService* api, QString artist, QString title)
{
    const QString key = keyOf(artist, title);
    if (std::optional<Lyrics> held = find(key))
        co_return std::move(*held);
    if (const std::shared_ptr<PendingLyrics> pending = _pending.value(key)) {
        co_await nextEmission(pending.get(), &PendingLyrics::answered);
        co_return Answer(pending->answer); // a copy: QCoro moves from an lvalue given to co_return
    }
    const auto pending = std::make_shared<PendingLyrics>();
    // Registered before the wait, so a fetch of the same key meanwhile joins this request.
    _pending.insert(key, pending);
    QCoro::Task<std::optional<QJsonObject>> request = api->getLyrics(artist, title);
    pending->answer = Lyrics::fromAnswer(co_await request, Lyrics::Texts::AsGiven);
    if (const Lyrics* found = std::get_if<Lyrics>(&pending->answer))
        insert(key, *found);
    // Removed before the signal, or a fetch started by a resumed waiter could wait for an emission
    // already past.
    _pending.remove(key);
    emit pending->answered();
    co_return Answer(pending->answer);
}

#include "LyricsCache.moc"
