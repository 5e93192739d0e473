/*
 * Keeps the lyric lines, the loading flag, the message and the current line in step with the
 * playing track. Following starts in _follow once both services are set. From then on a track
 * change runs through _ensureLyrics, which takes the lines from the cache or starts _request, and
 * either way ends in _show. Position changes go straight to _updatePosition. The shared _key
 * decides both whether a load is needed and whether an answer still counts.
 */
#include "ui/DesktopLyricsModel.h"

#include "playback/Lyrics.h"
#include "playback/PlayerPositionNotifier.h"
#include "ui/LyricsCache.h"


DesktopLyricsModel::DesktopLyricsModel(QObject* parent) : QObject(parent) {}

void DesktopLyricsModel::setPlayer(PlayerProvider* player)
{
    if (_player == player)
        return;
    if (_player) {
        disconnect(_player, nullptr, this, nullptr);
        // The notifier is a sender of its own: cutting only the player's signals would leave the
        // old player's positions arriving here.
        disconnect(_player->positionNotifier(), nullptr, this, nullptr);
    }
    _player = player;
    // Cleared so that _follow connects to the new player; while it is true, a changed _api adds no
    // second set of connections.
    _following = false;
    emit servicesChanged();
    _follow();
}

void DesktopLyricsModel::setApi(ApiService* api)
{
    if (_api == api)
        return;
    _api = api;
    emit servicesChanged();
    _follow();
}

void DesktopLyricsModel::setShown(bool shown)
{
    if (_shown == shown)
        return;
    _shown = shown;
    emit shownChanged();
    _ensureLyrics();
    // With the key unchanged _ensureLyrics returns early, so the line passed while hidden is
    // caught up here.
    _updatePosition();
}

void DesktopLyricsModel::_follow()
{
    if (_following || !_player || !_api)
        return;
    _following = true;
    connect(_player, &PlayerProvider::currentChanged, this, &DesktopLyricsModel::_ensureLyrics);
    connect(_player->positionNotifier(), &PlayerPositionNotifier::changed, this,
            &DesktopLyricsModel::_updatePosition);
    _ensureLyrics();
}

void DesktopLyricsModel::_ensureLyrics()
{
    if (!_shown || !_following)
        return;
    const Track track = _player->current();
    const QString key = track.isValid() ? LyricsCache::keyOf(track.artist(), track.title()) : QString();
    if (_key == key)
        return;
    // Set before any answer is in, so repeated signals for this track start no second request. An
    // invalid track's null key still differs from an unset _key, so the first pass clears the
    // display even with nothing playing.
    _key = key;
    if (!track.isValid()) {
        _setLoading(false);
        _show({}, false, {});
        return;
    }
    if (std::optional<Lyrics> cached = LyricsCache::shared().find(key)) {
        _setLoading(false);
        _show(std::move(cached->lines), cached->synced, {});
        return;
    }
    _show({}, false, {});
    _setLoading(true);
    _request(track, key);
}

QCoro::Task<> DesktopLyricsModel::_request(Track track, QString key)
{
    QPointer<DesktopLyricsModel> self(this);
    // The cache keeps found lyrics also when the view went or the track changed meanwhile.
    QCoro::Task<LyricsCache::Answer> answer = LyricsCache::shared().fetch(_api, track.artist(), track.title());
    const LyricsCache::Answer read = co_await answer;
    // self is tested first because _key goes with the object. After a change from track A to B and
    // back to A, A's first answer still matches and is shown, while one for B arriving then is
    // dropped.
    if (!self || _key != key)
        co_return;
    const Lyrics* lyrics = std::get_if<Lyrics>(&read);
    _setLoading(false);
    if (lyrics)
        _show(lyrics->lines, lyrics->synced, {});
    else
        _show({}, false,
              std::get<Lyrics::Missing>(read) == Lyrics::Missing::Unreadable ? loadFailed : notFound);
}

void DesktopLyricsModel::_show(QList<LyricLine> lines, bool synced, const QString& message)
{
    _lines.setLines(std::move(lines));
    if (_synced != synced) {
        _synced = synced;
        emit syncedChanged();
    }
    if (_message != message) {
        _message = message;
        emit messageChanged();
    }
    // Comes last, so that the line and the countdown are computed from the new lines and the new
    // _synced.
    _updatePosition();
}

void DesktopLyricsModel::_updatePosition()
{
    // Hidden, the lines stay where they were: the column animates every change of line, seen or not.
    if (!_shown)
        return;
    const qint64 position = _player ? _player->positionNotifier()->position() : 0;
    const int line = _synced ? Lyrics::syncedLine(_lines.lines(), position) : -1;
    const int countdown = _synced ? Lyrics::countdown(_lines.lines(), position) : 0;
    if (_currentLine != line) {
        _currentLine = line;
        emit currentLineChanged();
    }
    if (_countdown != countdown) {
        _countdown = countdown;
        emit countdownChanged();
    }
}

void DesktopLyricsModel::_setLoading(bool loading)
{
    if (_loading == loading)
        return;
    _loading = loading;
    emit loadingChanged();
}
