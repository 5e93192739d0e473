#include "playback/PlayerProvider.h"

#include "core/Likes.h"
#include "core/SessionState.h"
#include "playback/PlaybackLog.h"
#include "playback/SleepTimer.h"

#include <QPointer>
#include <QRandomGenerator>

#include <qcorosignal.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
const QString loadFailedNotice = u"Не удалось загрузить «%1»"_s;
const QString playbackProblemNotice = u"Проблема с воспроизведением. Проверьте соединение."_s;

// A track as the event log names it: «title» — artist.
QString logName(const Track& track)
{
    return track.artist().isEmpty() ? u"«%1»"_s.arg(track.title())
                                    : u"«%1» — %2"_s.arg(track.title(), track.artist());
}
} // namespace

PlayerProvider::PlayerProvider(Shared shared, AudioPlayer* audioPlayer, QObject* parent)
    : QObject(parent), _session(shared.session), _likes(shared.likes), _audioPlayer(audioPlayer),
      _positionNotifier(new PlayerPositionNotifier(this)), _sleepTimer(new SleepTimer(this)),
      _stateStore(new PlayerStateStore(
          shared.store, shared.likes, [this] { return snapshot(); }, this)),
      _sources(shared.addresses)
{
    _audioPlayer->setParent(this);

    connect(_likes, &Likes::changed, this, &PlayerProvider::favoritesChanged);
    connect(_sleepTimer, &SleepTimer::endsAtChanged, this, [this] {
        emit sleepEndsAtChanged();
        emit changed();
    });
    connect(_session, &SessionState::signInRecorded, _stateStore, &PlayerStateStore::saveNow);
    connect(_session, &SessionState::userStateCleared, this, &PlayerProvider::onUserStateCleared);
    connect(_sleepTimer, &SleepTimer::ended, this, &PlayerProvider::onSleepTimer);

    connect(_audioPlayer, &AudioPlayer::currentIndexChanged, this, &PlayerProvider::onIndexChanged);
    connect(_audioPlayer, &AudioPlayer::stateChanged, this, &PlayerProvider::onStateChanged);
    connect(_audioPlayer, &AudioPlayer::positionChanged, this, &PlayerProvider::onPosition);
    connect(_audioPlayer, &AudioPlayer::durationChanged, this, &PlayerProvider::onDuration);
    connect(_audioPlayer, &AudioPlayer::playbackError, this, &PlayerProvider::onPlaybackError);

    _loadState();
}

PlayerProvider::~PlayerProvider() = default;

std::optional<Track> PlayerProvider::trackFor(const QString& id) const
{
    if (_current.isValid() && _current.id() == id)
        return _current;
    const auto queued = std::find_if(_queue.cbegin(), _queue.cend(), [&id](const Track& t) { return t.id() == id; });
    return queued != _queue.cend() ? std::optional(*queued) : std::nullopt;
}

const std::optional<QDateTime>& PlayerProvider::sleepEndsAt() const
{
    return _sleepTimer->endsAt();
}

const QList<Track>& PlayerProvider::favoriteTracks() const
{
    return _likes->tracks();
}

bool PlayerProvider::isFavorite(const QString& id) const
{
    return _likes->contains(id);
}

void PlayerProvider::playList(const QList<Track>& tracks, int index)
{
    _loadList(tracks, index, Start::Now);
}

void PlayerProvider::cueList(const QList<Track>& tracks, int index)
{
    _loadList(tracks, index, Start::Held);
}

void PlayerProvider::_loadList(const QList<Track>& tracks, int index, Start start)
{
    _whenRestored([this, tracks, index, start] {
        if (tracks.isEmpty())
            return;
        setQueue(tracks);
        _currentIndex = std::clamp(index, 0, int(_queue.size()) - 1);
        _loadTrack(_queue[_currentIndex], start);
    });
}

void PlayerProvider::playFavorites(int row)
{
    _whenRestored([this, row] {
        if (row >= 0 && row < _likes->count())
            playList(_likes->tracks(), row);
    });
}

void PlayerProvider::shuffleFavorites()
{
    QList<Track> shuffled = _likes->tracks();
    std::shuffle(shuffled.begin(), shuffled.end(), *QRandomGenerator::global());
    playList(shuffled, 0);
}

void PlayerProvider::replayQueue()
{
    _whenRestored([this] {
        if (!_queue.isEmpty())
            playList(_queue, _currentIndex);
    });
}

QCoro::Task<> PlayerProvider::_loadTrack(Track track, Start start)
{
    const quint64 generation = ++_loadGeneration;
    _current = track;
    _endedHandled = false;
    resetPosition();
    announce();

    QPointer<PlayerProvider> self(this);
    try {
        QList<AudioSource> sources;
        sources.reserve(_queue.size());
        for (const Track& entry : std::as_const(_queue))
            sources.append(_sources.sourceFor(entry));
        co_await _audioPlayer->load(std::move(sources), _currentIndex);
        if (!self)
            co_return;
        _applyLoopMode();
        _audioPlayer->setShuffle(_shuffle);
        if (generation != _loadGeneration)
            co_return;
        if (start == Start::Now)
            _audioPlayer->play();
    } catch (const std::exception& error) {
        if (!self || generation != _loadGeneration)
            co_return;
        qCDebug(lcPlayer) << "load failed:" << error.what();
        qCWarning(lcPlayer).noquote() << u"Не удалось открыть %1"_s.arg(logName(track));
        if (_onPlayerError)
            _onPlayerError(loadFailedNotice.arg(track.title()));
        announce();
    }
    _stateStore->saveLater();
}

void PlayerProvider::next(bool automatic)
{
    _whenRestored([this, automatic] {
        if (_queue.isEmpty())
            return;
        if (const auto nextIndex = _audioPlayer->nextIndex()) {
            _audioPlayer->seek(0, *nextIndex);
        } else if (_repeatMode == RepeatMode::All || !automatic) {
            _audioPlayer->seek(0, 0);
            _audioPlayer->play();
        } else {
            _audioPlayer->pause();
        }
    });
}

void PlayerProvider::prev()
{
    _whenRestored([this] {
        if (_queue.isEmpty())
            return;
        if (_positionNotifier->position() / 1000 >= 3) {
            seek(0);
        } else if (const auto previousIndex = _audioPlayer->previousIndex()) {
            _audioPlayer->seek(0, *previousIndex);
        } else if (_repeatMode == RepeatMode::All) {
            _audioPlayer->seek(0, int(_queue.size()) - 1);
        } else {
            seek(0);
        }
    });
}

void PlayerProvider::togglePlay()
{
    _whenRestored([this] {
        if (_current.isValid() && _audioPlayer->isPlaying())
            pause();
        else
            play();
    });
}

void PlayerProvider::play()
{
    _whenRestored([this] {
        if (!_current.isValid()) {
            if (_queue.isEmpty())
                return;
            _currentIndex = 0;
            _loadTrack(_queue[0]);
            return;
        }
        if (_audioPlayer->sourceCount() == 0 && !_queue.isEmpty()) {
            // A queue restored after a restart has no source list yet: play starts it where it was.
            _currentIndex = std::clamp(_currentIndex, 0, int(_queue.size()) - 1);
            _loadTrack(_queue[_currentIndex]);
            return;
        }
        _audioPlayer->play();
    });
}

void PlayerProvider::pause()
{
    _whenRestored([this] {
        _audioPlayer->pause();
    });
}

void PlayerProvider::jumpToQueueIndex(int index)
{
    _whenRestored([this, index] {
        if (index < 0 || index >= _queue.size())
            return;
        _currentIndex = index;
        if (_audioPlayer->sourceCount() != _queue.size()) {
            _loadTrack(_queue[index]);
            return;
        }
        _current = _queue[index];
        announce();
        _audioPlayer->seek(0, index);
        _audioPlayer->play();
        _stateStore->saveLater();
    });
}

void PlayerProvider::addToQueue(const Track& track)
{
    _whenRestored([this, track] {
        _queue.append(track);
        ++_queueRevision;
        if (_audioPlayer->sourceCount() > 0)
            _audioPlayer->append(_sources.sourceFor(track));
        announce();
    });
}

void PlayerProvider::seek(qint64 positionMs)
{
    _whenRestored([this, positionMs] {
        _audioPlayer->seek(positionMs);
        emit seeked(positionMs);
    });
}

void PlayerProvider::seekTo(double fraction)
{
    _whenRestored([this, fraction] {
        if (!std::isfinite(fraction))
            return;
        seek(std::llround(double(_positionNotifier->duration()) * fraction));
        _positionNotifier->forceNotify();
    });
}

void PlayerProvider::setVolume(double volume)
{
    _whenRestored([this, volume] {
        if (std::isnan(volume))
            return;
        _volume = std::clamp(volume, 0.0, 1.0);
        applyVolume();
        announce();
    });
}

void PlayerProvider::toggleMute()
{
    _whenRestored([this] {
        _muted = !_muted;
        applyVolume();
        announce();
    });
}

void PlayerProvider::toggleShuffle()
{
    _whenRestored([this] {
        setShuffle(!_shuffle);
    });
}

void PlayerProvider::setShuffle(bool enabled)
{
    _whenRestored([this, enabled] {
        if (enabled == _shuffle)
            return;
        _shuffle = enabled;
        _audioPlayer->setShuffle(_shuffle);
        announce();
        _stateStore->saveLater();
    });
}

void PlayerProvider::cycleRepeat()
{
    _whenRestored([this] {
        switch (_repeatMode) {
        case RepeatMode::Off:
            setRepeatMode(RepeatMode::All);
            break;
        case RepeatMode::All:
            setRepeatMode(RepeatMode::One);
            break;
        case RepeatMode::One:
            setRepeatMode(RepeatMode::Off);
            break;
        }
    });
}

void PlayerProvider::setRepeatMode(RepeatMode mode)
{
    _whenRestored([this, mode] {
        if (mode == _repeatMode)
            return;
        _repeatMode = mode;
        _applyLoopMode();
        announce();
        _stateStore->saveLater();
    });
}

void PlayerProvider::_applyLoopMode()
{
    _audioPlayer->setLoopMode(loopMode());
}

AudioPlayer::LoopMode PlayerProvider::loopMode() const
{
    switch (_repeatMode) {
    case RepeatMode::All:
        return AudioPlayer::LoopMode::All;
    case RepeatMode::One:
        return AudioPlayer::LoopMode::One;
    case RepeatMode::Off:
        break;
    }
    return AudioPlayer::LoopMode::Off;
}

void PlayerProvider::_onEnded()
{
    if (_repeatMode == RepeatMode::One) {
        _audioPlayer->seek(0);
        _audioPlayer->play();
        return;
    }
    next(true);
}

void PlayerProvider::_whenRestored(std::function<void()> operation)
{
    if (_restored)
        operation();
    else
        _afterRestore.append(std::move(operation));
}

void PlayerProvider::onUserStateCleared()
{
    _clearQueue();
    // The restore must not bring the dropped queue and likes back.
    if (!_restored) {
        _afterRestore.append([this] {
            _clearQueue();
            announce();
        });
    }
    _stopPlayback();
    announce();
    _stateStore->saveLater();
}

void PlayerProvider::_stopPlayback()
{
    // A load still running is cancelled, not failed: its track is gone, so it has nothing to say.
    ++_loadGeneration;
    _audioPlayer->stop();
}

void PlayerProvider::_clearQueue()
{
    _likes->clear();
    setQueue({});
    _currentIndex = -1;
    _current = Track();
}

QSet<QString> PlayerProvider::favorites() const
{
    QSet<QString> ids;
    for (const Track& track : _likes->tracks())
        ids.insert(track.id());
    return ids;
}

QMetaObject::Connection PlayerProvider::addFavoritesListener(QObject* context, std::function<void()> listener)
{
    return connect(_likes, &Likes::toggled, context, std::move(listener));
}

void PlayerProvider::startSleepTimer(qint64 afterMs)
{
    _sleepTimer->start(afterMs);
}

void PlayerProvider::cancelSleepTimer()
{
    _sleepTimer->cancel();
}

void PlayerProvider::onSleepTimer()
{
    _stopPlayback();
    emit sleepTimerEnded();
}

void PlayerProvider::flushPendingSave()
{
    _stateStore->flush();
}

void PlayerProvider::onIndexChanged(int index)
{
    if (index < 0 || index >= _queue.size() || index == _currentIndex)
        return;
    _currentIndex = index;
    _current = _queue[index];
    _endedHandled = false;
    resetPosition();
    announce();
    _stateStore->saveLater();
}

void PlayerProvider::onStateChanged(bool playing, AudioPlayer::ProcessingState state)
{
    using State = AudioPlayer::ProcessingState;
    const bool wasPlaying = _playing;
    const bool wasBuffering = _buffering;
    _playing = playing;
    if (state == State::Completed) {
        if (!_endedHandled) {
            _endedHandled = true;
            _onEnded();
        }
    } else {
        _endedHandled = false;
    }
    _buffering = state == State::Loading || state == State::Buffering;
    if (_playing != wasPlaying || _buffering != wasBuffering || state == State::Loading ||
        state == State::Ready)
        announce();
}

void PlayerProvider::onPosition(qint64 positionMs)
{
    _positionNotifier->update(positionMs, _positionNotifier->duration());
    // A guest hears the first 10 s of each play; a paused player is never stopped.
    if (isLoggedIn() || positionMs < guestLimitSeconds * 1000 || !_playing)
        return;
    _audioPlayer->pause();
    _audioPlayer->seek(0);
    if (_onGuestLimit)
        _onGuestLimit();
}

void PlayerProvider::onDuration(std::optional<qint64> durationMs)
{
    if (durationMs)
        _positionNotifier->update(_positionNotifier->position(), *durationMs);
}

void PlayerProvider::onPlaybackError(const QString& message)
{
    qCDebug(lcPlayer) << "playback failed:" << message;
    qCWarning(lcPlayer).noquote() << u"Воспроизведение %1 прервалось"_s.arg(logName(_current));
    if (_onPlayerError)
        _onPlayerError(playbackProblemNotice);
}

void PlayerProvider::announce()
{
    Announced now;
    now.queueRevision = _queueRevision;
    now.currentIndex = _currentIndex;
    if (_current.isValid())
        now.currentId = _current.id();
    now.shuffle = _shuffle;
    now.repeatMode = _repeatMode;
    now.playing = _playing;
    now.buffering = _buffering;
    now.volume = _volume;
    now.muted = _muted;

    const Announced before = std::exchange(_announced, now);
    if (now.queueRevision != before.queueRevision)
        emit queueChanged();
    if (now.currentIndex != before.currentIndex)
        emit currentIndexChanged();
    if (now.currentId != before.currentId) {
        emit currentChanged();
        emit currentIdChanged();
    }
    if (now.shuffle != before.shuffle)
        emit shuffleChanged();
    if (now.repeatMode != before.repeatMode)
        emit repeatModeChanged();
    if (now.playing != before.playing)
        emit playingChanged();
    if (now.buffering != before.buffering)
        emit bufferingChanged();
    if (now.volume != before.volume)
        emit volumeChanged();
    if (now.muted != before.muted)
        emit mutedChanged();
    emit changed();
}

void PlayerProvider::setQueue(QList<Track> tracks)
{
    _queue = std::move(tracks);
    ++_queueRevision;
}

void PlayerProvider::resetPosition()
{
    _positionNotifier->update(0, 0);
    _positionNotifier->forceNotify();
}

void PlayerProvider::applyVolume()
{
    _audioPlayer->setVolume(_muted ? 0.0 : _volume);
}

PlayerStateRecord::State PlayerProvider::snapshot() const
{
    return {
        .queue = _queue,
        .queueRevision = _queueRevision,
        .currentIndex = _currentIndex,
        .current = _current,
        .volume = _volume,
        .muted = _muted,
        .shuffle = _shuffle,
        .repeat = int(_repeatMode),
        .serverBase = _session->serverBase(),
        .favorites = _likes->tracks(),
        .favoritesRevision = _likes->revision(),
        .isLoggedIn = _session->isLoggedIn(),
        .username = _session->username(),
    };
}

QCoro::Task<> PlayerProvider::restored()
{
    if (!_stateStore->isRead()) {
        auto ending = qCoro(this, &PlayerProvider::stateRestored);
        co_await ending;
    }
}

QCoro::Task<> PlayerProvider::_loadState()
{
    QPointer<PlayerProvider> self(this);
    QCoro::Task<std::optional<PlayerStateRecord::Saved>> reading = _stateStore->read();
    std::optional<PlayerStateRecord::Saved> saved = co_await reading;
    if (!self)
        co_return;
    if (saved) {
        // What could be read is used; the store has said what could not.
        restore(std::move(*saved));
        applyVolume();
        announce();
    }
    // Whatever the outcome, sign-in changes made meanwhile win over the stored state (the session
    // keeps them), the operations and clears that arrived meanwhile run now in their order, and then
    // the save that waited is written.
    _restored = true;
    for (const auto& operation : std::exchange(_afterRestore, {}))
        operation();
    _stateStore->markRead();
    emit stateRestored();
    _session->markRestored();
}

void PlayerProvider::restore(PlayerStateRecord::Saved saved)
{
    _session->restore({saved.serverBase, saved.isLoggedIn, saved.username});
    if (saved.volume)
        _volume = *saved.volume;
    if (saved.muted)
        _muted = *saved.muted;
    if (saved.shuffle)
        _shuffle = *saved.shuffle;
    if (saved.repeat)
        _repeatMode = RepeatMode(*saved.repeat);
    if (saved.queue)
        setQueue(std::move(*saved.queue));
    if (saved.currentIndex)
        _currentIndex = *saved.currentIndex;
    if (saved.current)
        _current = std::move(*saved.current);
    if (saved.favorites)
        _likes->replace(_likes->tracks() + *saved.favorites);
}
