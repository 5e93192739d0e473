/*
 * Turns the player's track and position into lyric lines, a message and a current line for QML.
 * Each service setter ends in _follow(), which connects to the player once all three services are
 * set. From then on a track change or a newly shown view leads to _load(), and its answer goes
 * through _apply(). The code here changes the lines only through _setLines(), which keeps `timed`
 * and `currentLine` in step with them.
 */
#include "ui/LyricsModel.h"

#include "playback/Lyrics.h"
#include "playback/PlayerPositionNotifier.h"

#include <algorithm>

LyricsModel::LyricsModel(QObject* parent) : QObject(parent) {}

void LyricsModel::setPlayer(PlayerProvider* player)
{
    if (_player == player)
        return;
    if (_player) {
        // The player and its position notifier are separate senders, so each needs its own
        // disconnect; otherwise the old player would go on driving this model.
        disconnect(_player, nullptr, this, nullptr);
        disconnect(_player->positionNotifier(), nullptr, this, nullptr);
    }
    _player = player;
    // Lets _follow() run again and connect to the new player. The other two setters leave the flag
    // alone, since nothing is connected to their objects.
    _following = false;
    emit servicesChanged();
    _follow();
}

void LyricsModel::setApi(ApiService* api)
{
    if (_api == api)
        return;
    _api = api;
    emit servicesChanged();
    _follow();
}

void LyricsModel::setDownloads(DownloadsProvider* downloads)
{
    if (_downloads == downloads)
        return;
    _downloads = downloads;
    emit servicesChanged();
    _follow();
}

void LyricsModel::setShown(bool shown)
{
    if (_shown == shown)
        return;
    _shown = shown;
    emit shownChanged();
    // Comparing ids keeps a track whose lyrics were not found from being asked for again when the
    // view is hidden and reshown. A track that changed while hidden left _trackId empty, so it
    // loads here.
    if (_shown && _following && _player->current().isValid() && _player->current().id() != _trackId)
        _load(_player->current());
}

void LyricsModel::_follow()
{
    if (_following || !_player || !_api || !_downloads)
        return;
    _following = true;
    connect(_player, &PlayerProvider::currentIdChanged, this, &LyricsModel::_onCurrentChanged);
    connect(_player->positionNotifier(), &PlayerPositionNotifier::changed, this,
            &LyricsModel::_updateCurrentLine);
    if (_shown && _player->current().isValid())
        _load(_player->current());
}

void LyricsModel::_onCurrentChanged()
{
    const Track current = _player->current();
    // With no valid current track the last lyrics stay as they are.
    if (!current.isValid() || current.id() == _trackId)
        return;
    _reset();
    if (_shown)
        _load(current);
}

void LyricsModel::_reset()
{
    ++_request; // an answer on its way is for the track that went
    _setLines({});
    _setMessage({});
    _setLoading(false);
    _setTrackId({});
}

QCoro::Task<> LyricsModel::_load(Track track)
{
    const QString id = track.id();
    // A call for the track already loading or already holding lines changes nothing, as when a new
    // player is set that has the same track current.
    if (id == _trackId && (_loading || _lines.rowCount() > 0))
        co_return;
    const int request = ++_request;
    // Loading is raised before the message and lines are emptied, so a handler of their signals
    // already sees that a load is under way.
    _setLoading(true);
    _setMessage({});
    _setLines({});
    _setTrackId(id);

    const std::optional<QJsonObject> stored = _downloads ? _downloads->lyricsFor(id) : std::nullopt;
    // Without an api there is nobody to ask, so the empty record goes on to _apply() as well,
    // which ends the loading state.
    if (stored || !_api) {
        _apply(Lyrics::fromAnswer(stored, Lyrics::Texts::AsGiven));
        co_return;
    }
    QPointer<LyricsModel> self(this);
    QCoro::Task<LyricsCache::Answer> answer = LyricsCache::shared().fetch(_api, track.artist(), track.title());
    LyricsCache::Answer read = co_await answer;
    // The model may be destroyed during the wait, so `self` is tested before _request, a member,
    // is read.
    if (self && request == _request)
        _apply(std::move(read));
}

void LyricsModel::_apply(LyricsCache::Answer read)
{
    _setLoading(false);
    if (const Lyrics::Missing* missing = std::get_if<Lyrics::Missing>(&read)) {
        _setMessage(*missing == Lyrics::Missing::Unreadable ? loadFailed : notFound);
        return;
    }
    // No line left after the blank ones went: no message, the views say "Текст не найден".
    _setLines(Lyrics::trimmed(std::move(std::get<Lyrics>(read).lines)));
}

void LyricsModel::_setLines(QList<LyricLine> lines)
{
    // Read before the lines are moved away on the next step.
    const bool timed = Lyrics::isTimed(lines);
    _lines.setLines(std::move(lines));
    if (_timed != timed) {
        _timed = timed;
        emit timedChanged();
    }
    // New lines can change the current index even when the position stands still, as in a paused
    // player.
    _updateCurrentLine();
}

void LyricsModel::_updateCurrentLine()
{
    const qint64 position = _player ? _player->positionNotifier()->position() : 0;
    const int line = Lyrics::currentLine(_lines.lines(), position);
    if (line == _currentLine)
        return;
    _currentLine = line;
    emit currentLineChanged();
}

void LyricsModel::_setLoading(bool loading)
{
    if (_loading == loading)
        return;
    _loading = loading;
    emit loadingChanged();
}

void LyricsModel::_setMessage(const QString& message)
{
    if (_message == message)
        return;
    _message = message;
    emit messageChanged();
}

void LyricsModel::_setTrackId(const QString& id)
{
    if (_trackId == id)
        return;
    _trackId = id;
    emit trackIdChanged();
}

QStringList LyricsModel::textsFrom(int index) const
{
    constexpr int kShown = 6;
    const QList<LyricLine>& lines = _lines.lines();
    const int count = int(lines.size());
    const int start = std::clamp(index, 0, std::max(count - 1, 0));
    QStringList texts;
    for (int i = start; i < std::min(start + kShown, count); ++i)
        texts << lines[i].text;
    return texts;
}

int LyricsModel::offsetForLine(int line, int count, int viewHeight)
{
    return std::clamp((line - 2) * kRowHeight, 0, std::max(0, count * kRowHeight - viewHeight));
}
