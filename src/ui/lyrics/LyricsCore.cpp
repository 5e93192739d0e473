/*
 * Holds the lyrics of the player's current track under a policy given at construction. Once the
 * needed services are set, _follow() connects to the player; a track change, or being shown, goes
 * through _ensure(), which calls _load() when the key differs. Lyrics come from a download, then
 * the shared cache, then a request; _apply() turns them into lines or a message and _show()
 * publishes those. _key names what is held or being loaded, and _loads numbers the loads so that
 * an overtaken answer is dropped.
 */
#include "ui/lyrics/LyricsCore.h"

#include "playback/PlayerPositionNotifier.h"

LyricsCore::LyricsCore(Policy policy, bool shown, QObject* parent)
    : QObject(parent), _policy(std::move(policy)), _shown(shown),
      _currentLine(_policy.timing == Policy::Timing::ByTimes ? 0 : -1)
{
}

void LyricsCore::setPlayer(PlayerProvider* player)
{
    if (_player == player)
        return;
    if (_player) {
        disconnect(_player, nullptr, this, nullptr);
        // The position comes from a separate object, which needs its own disconnect.
        disconnect(_player->positionNotifier(), nullptr, this, nullptr);
    }
    _player = player;
    // Lets _follow() connect to the new player; while the flag is set it returns at once.
    _following = false;
    emit servicesChanged();
    _follow();
}

void LyricsCore::setApi(ApiService* api)
{
    if (_api == api)
        return;
    _api = api;
    emit servicesChanged();
    _follow();
}

void LyricsCore::setDownloads(DownloadsProvider* downloads)
{
    if (_downloads == downloads)
        return;
    _downloads = downloads;
    emit servicesChanged();
    _follow();
}

void LyricsCore::setShown(bool shown)
{
    if (_shown == shown)
        return;
    _shown = shown;
    emit shownChanged();
    // _ensure() does nothing when the right lyrics are held, yet the position may have moved while
    // hidden, so it is read again separately.
    _ensure();
    _updatePosition();
}

void LyricsCore::_follow()
{
    // The setters may be called in any order: the last service needed gets past this line, and
    // later calls do not connect the signals twice.
    if (_following || !_player || !_api || (_policy.readsDownloads && !_downloads))
        return;
    _following = true;
    connect(_player, &PlayerProvider::currentIdChanged, this, &LyricsCore::_onTrackChanged);
    connect(_player->positionNotifier(), &PlayerPositionNotifier::changed, this,
            &LyricsCore::_updatePosition);
    _ensure();
}

void LyricsCore::_onTrackChanged()
{
    if (_shown) {
        _ensure();
        return;
    }
    const Track track = _player->current();
    // Lyrics of another track are let go and the key becomes none, so _ensure() loads afresh once
    // shown. With hiddenKeepsAll they stay until then.
    if (!_policy.hiddenKeepsAll && track.isValid() && _keyOf(track) != _key)
        _letGo(std::nullopt);
}

void LyricsCore::_ensure()
{
    if (!_shown || !_following)
        return;
    const Track track = _player->current();
    if (!track.isValid()) {
        // The key QString() marks a column already cleared for want of a track, so this happens
        // once. Without this policy the last lyrics stay.
        if (_policy.clearsWithoutTrack && _key != QString())
            _letGo(QString());
        return;
    }
    if (_keyOf(track) != _key)
        _load(track);
}

QString LyricsCore::_keyOf(const Track& track) const
{
    return _policy.key == Policy::Key::TrackId ? track.id()
                                               : LyricsCache::keyOf(track.artist(), track.title());
}

QCoro::Task<> LyricsCore::_load(Track track)
{
    const int load = ++_loads;
    // Set before any wait, so another _ensure() for the same track starts no second load.
    _setKey(_keyOf(track));
    const std::optional<QJsonObject> stored =
        _policy.readsDownloads && _downloads ? _downloads->lyricsFor(track.id()) : std::nullopt;
    // Without a service no request can follow, so a missing download is read as the answer too.
    if (stored || !_api) {
        _apply(Lyrics::fromAnswer(stored, Lyrics::Texts::AsGiven));
        co_return;
    }
    // fetch() would find this record as well, but taking it here shows it without first emptying
    // the lines and turning loading on.
    if (std::optional<Lyrics> cached =
            LyricsCache::shared().find(LyricsCache::keyOf(track.artist(), track.title()))) {
        _apply(std::move(*cached));
        co_return;
    }
    // The last track's lines must not stand under the new track during the request.
    _show({}, false, {});
    _setLoading(true);
    QPointer<LyricsCore> self(this);
    // The cache keeps found lyrics also when the view went or the track changed meanwhile.
    QCoro::Task<LyricsCache::Answer> answer =
        LyricsCache::shared().fetch(_api, track.artist(), track.title());
    LyricsCache::Answer read = co_await answer;
    // If track B starts load 2 while A's load 1 waits, 1 no longer equals _loads and A's answer is
    // not shown. The pointer is tested first, as _loads belongs to the model.
    if (self && load == _loads)
        _apply(std::move(read));
}

void LyricsCore::_apply(LyricsCache::Answer read)
{
    _setLoading(false);
    if (const Lyrics::Missing* missing = std::get_if<Lyrics::Missing>(&read)) {
        _show({}, false, *missing == Lyrics::Missing::Unreadable ? _policy.loadFailed : notFound);
        return;
    }
    Lyrics& lyrics = std::get<Lyrics>(read);
    // Trimmed, no line may be left: no message then, the views say "Текст не найден".
    QList<LyricLine> lines = _policy.texts == Lyrics::Texts::Trimmed
                                 ? Lyrics::trimmed(std::move(lyrics.lines))
                                 : std::move(lyrics.lines);
    // Only the lines were moved out above, so the record's flag can still be read.
    const bool timed = _policy.timing == Policy::Timing::ByTimes ? Lyrics::isTimed(lines) : lyrics.synced;
    _show(std::move(lines), timed, {});
}

void LyricsCore::_letGo(std::optional<QString> key)
{
    ++_loads; // an answer on its way is for lyrics no longer wanted
    _setKey(std::move(key));
    _setLoading(false);
    _show({}, false, {});
}

void LyricsCore::_show(QList<LyricLine> lines, bool timed, const QString& message)
{
    _lines.setLines(std::move(lines));
    if (_timed != timed) {
        _timed = timed;
        emit timedChanged();
    }
    if (_message != message) {
        _message = message;
        emit messageChanged();
    }
    // Comes last because the current line and the countdown are worked out from the new lines and
    // _timed.
    _updatePosition();
}

void LyricsCore::_updatePosition()
{
    if (!_shown && _policy.hiddenKeepsAll)
        return;
    const qint64 position = _player ? _player->positionNotifier()->position() : 0;
    const QList<LyricLine>& lines = _lines.lines();
    const bool byTimes = _policy.timing == Policy::Timing::ByTimes;
    // Timing by times asks for a line whether or not _timed is set; by the synced flag, untimed
    // lyrics give -1.
    const int line = byTimes  ? Lyrics::currentLine(lines, position)
                     : _timed ? Lyrics::syncedLine(lines, position)
                              : -1;
    const int countdown = !byTimes && _timed ? Lyrics::countdown(lines, position) : 0;
    // Many positions fall on the same line, so only a real change is announced.
    if (_currentLine != line) {
        _currentLine = line;
        emit currentLineChanged();
    }
    if (_countdown != countdown) {
        _countdown = countdown;
        emit countdownChanged();
    }
}

void LyricsCore::_setLoading(bool loading)
{
    if (_loading == loading)
        return;
    _loading = loading;
    emit loadingChanged();
}

void LyricsCore::_setKey(std::optional<QString> key)
{
    if (_key == key)
        return;
    _key = std::move(key);
    emit heldChanged();
}
