/*
 * Holds the queue and the listener's settings in _values and drives the audio player to match
 * them. Requests on the queue are handed to _whenRestored as closures, change _values, pass the
 * edit on if the player holds the same list, then announce and schedule a save. In the other
 * direction, the player's signals report index, state and position, which update _values and the
 * notifier. Loading is a coroutine, and _loadGeneration tells a load that has been overtaken from
 * the latest one.
 */
#include "playback/PlayerProvider.h"

#include "core/Likes.h"
#include "core/SessionState.h"

#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

// _stateStore is read from _keeper, so _keeper has to be declared before it in the class: members
// are initialised in declaration order, whatever the order written here.
PlayerProvider::PlayerProvider(Shared shared, AudioPlayer* audioPlayer, QObject* parent)
    : QObject(parent), _session(shared.session), _likes(shared.likes), _audioPlayer(audioPlayer),
      _positionNotifier(new PlayerPositionNotifier(this)), _sleepTimer(new SleepTimer(this)),
      _keeper(new PlayerStateKeeper(shared.store, shared.session, shared.likes, &_values, this)),
      _stateStore(_keeper->store()), _sources(shared.addresses)
{
    // The player becomes a child object and is deleted together with this one.
    _audioPlayer->setParent(this);

    connect(_session, &SessionState::userStateCleared, this, &PlayerProvider::onUserStateCleared);
    connect(_sleepTimer, &SleepTimer::ended, this, &PlayerProvider::_stopPlayback);
    connect(_keeper, &PlayerStateKeeper::valuesRestored, this, [this] {
        applyVolume();
        announce();
    });

    connect(_audioPlayer, &AudioPlayer::currentIndexChanged, this, &PlayerProvider::onIndexChanged);
    connect(_audioPlayer, &AudioPlayer::stateChanged, this, &PlayerProvider::onStateChanged);
    connect(_audioPlayer, &AudioPlayer::positionChanged, _positionNotifier,
            &PlayerPositionNotifier::setPosition);
    connect(_audioPlayer, &AudioPlayer::positionChanged, this, &PlayerProvider::_applyGuestLimit);
    connect(_audioPlayer, &AudioPlayer::durationChanged, _positionNotifier,
            &PlayerPositionNotifier::setDuration);
    connect(_audioPlayer, &AudioPlayer::playbackError, this,
            [this](const QString& message) { _notices.playbackFailed(_values.current, message); });

    // Called after the connections are made, so that valuesRestored is heard even if it is emitted
    // during this call.
    _keeper->restore();
}

void PlayerProvider::_loadList(const QList<Track>& tracks, int index, Start start)
{
    _whenRestored([this, tracks, index, start] {
        if (tracks.isEmpty())
            return;
        _values.setQueue(tracks);
        // Clamped against the queue as stored: for three tracks, index 7 becomes 2 and -1 becomes
        // 0. An empty list has returned above and leaves the old queue alone.
        _values.currentIndex = std::clamp(index, 0, int(_values.queue.size()) - 1);
        _loadTrack(_values.queue[_values.currentIndex], start);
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
    // Shuffles a copy, so the favourites keep their order. The queue itself is in random order
    // then; the shuffle setting is not touched.
    QList<Track> shuffled = _likes->tracks();
    std::shuffle(shuffled.begin(), shuffled.end(), *QRandomGenerator::global());
    playList(shuffled, 0);
}

void PlayerProvider::replayQueue()
{
    _whenRestored([this] {
        if (!_values.queue.isEmpty())
            playList(_values.queue, _values.currentIndex);
    });
}

// The track is taken by value because the coroutine goes on after its caller has returned, when a
// reference might no longer be valid. The code up to the first suspension runs within the call, so
// views see the new track before it has opened.
QCoro::Task<> PlayerProvider::_loadTrack(Track track, Start start)
{
    // Each load takes a new number, and _stopPlayback() raises it too. After the wait, a different
    // number means this load was replaced or cancelled: it must neither start playback nor report
    // a failure.
    const quint64 generation = ++_loadGeneration;
    _values.current = track;
    _endedHandled = false;
    _positionNotifier->reset();
    announce();

    // This object may be deleted while the load is awaited, so self is checked before any member
    // is touched, on success and on failure alike.
    QPointer<PlayerProvider> self(this);
    try {
        co_await _audioPlayer->load(_sources.sourcesFor(_values.queue), _values.currentIndex);
        if (!self)
            co_return;
        // Set again after each load, from the present values, so a change made while the list was
        // loading counts.
        _applyLoopMode();
        _audioPlayer->setShuffle(_values.shuffle);
        if (generation != _loadGeneration)
            co_return;
        if (start == Start::Now)
            _audioPlayer->play();
    } catch (const std::exception& error) {
        if (!self || generation != _loadGeneration)
            co_return;
        _notices.loadFailed(track, error.what());
        announce();
    }
    // A failed load gets here too, so the queue and the chosen track are saved even though the
    // track did not open.
    _stateStore->saveLater();
}

// The player picks the next entry, since it knows the play order. When there is none, a listener's
// press wraps to the first queue entry, while an automatic advance pauses unless the whole queue
// repeats.
void PlayerProvider::next(bool automatic)
{
    _whenRestored([this, automatic] {
        if (_values.queue.isEmpty())
            return;
        // With 5 entries, the step from index 4 gives (4 + 1) % 5 = 0, so an unloaded queue wraps
        // whatever the repeat mode.
        if (!_isLoaded()) {
            // A restored queue that has not been loaded yet starts at the entry after the current one.
            jumpToQueueIndex((_values.currentIndex + 1) % queueLength());
            return;
        }
        if (const auto nextIndex = _audioPlayer->nextIndex()) {
            _audioPlayer->seek(0, *nextIndex);
        } else if (repeatMode() == RepeatMode::All || !automatic) {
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
        if (_values.queue.isEmpty())
            return;
        if (!_isLoaded()) {
            const int before = _values.currentIndex - 1;
            // At index 0, `before` is -1: repeating all goes to the last entry, otherwise the
            // first one starts again.
            jumpToQueueIndex(before >= 0 ? before : repeatMode() == RepeatMode::All ? queueLength() - 1 : 0);
            return;
        }
        // Integer division counts whole seconds: at 2999 ms this goes to the previous entry, at
        // 3000 ms it restarts the current one.
        if (_positionNotifier->position() / 1000 >= 3) {
            seek(0);
        } else if (const auto previousIndex = _audioPlayer->previousIndex()) {
            _audioPlayer->seek(0, *previousIndex);
        } else if (repeatMode() == RepeatMode::All) {
            _audioPlayer->seek(0, int(_values.queue.size()) - 1);
        } else {
            seek(0);
        }
    });
}

void PlayerProvider::togglePlay()
{
    _whenRestored([this] {
        if (_values.current.isValid() && _audioPlayer->isPlaying())
            pause();
        else
            play();
    });
}

// Starts from whichever stage has been reached: without a current track it loads the first entry,
// with a queue but no sources in the player it loads the current entry, and otherwise it only
// resumes.
void PlayerProvider::play()
{
    _whenRestored([this] {
        if (!_values.current.isValid()) {
            if (_values.queue.isEmpty())
                return;
            _values.currentIndex = 0;
            _loadTrack(_values.queue[0]);
            return;
        }
        if (_audioPlayer->sourceCount() == 0 && !_values.queue.isEmpty()) {
            // A queue restored after a restart has no source list yet: play starts it where it was.
            _values.currentIndex = std::clamp(_values.currentIndex, 0, int(_values.queue.size()) - 1);
            _loadTrack(_values.queue[_values.currentIndex]);
            return;
        }
        _audioPlayer->play();
    });
}

void PlayerProvider::pause()
{
    _whenRestored([this] { _audioPlayer->pause(); });
}

void PlayerProvider::jumpToQueueIndex(int index)
{
    _whenRestored([this, index] {
        if (index < 0 || index >= _values.queue.size())
            return;
        // Set before the seek, so that onIndexChanged() finds this index already current when the
        // player reports it and returns.
        _values.currentIndex = index;
        // A differing count means the player does not hold this queue, so the whole list is
        // loaded; otherwise a seek inside the loaded list is enough.
        if (_audioPlayer->sourceCount() != _values.queue.size()) {
            _loadTrack(_values.queue[index]);
            return;
        }
        _values.current = _values.queue[index];
        announce();
        _audioPlayer->seek(0, index);
        _audioPlayer->play();
        _stateStore->saveLater();
    });
}

void PlayerProvider::addToQueue(const Track& track)
{
    _whenRestored([this, track] {
        _values.appendToQueue(track);
        // _isLoaded() would not work here: the queue is already one longer than the player's list.
        // With nothing loaded, the track reaches the player with the next load of the queue.
        if (_audioPlayer->sourceCount() > 0)
            _audioPlayer->append(_sources.sourceFor(track));
        announce();
        _stateStore->saveLater();
    });
}

void PlayerProvider::playNext(const Track& track)
{
    _whenRestored([this, track] {
        const int index = _values.playNextIndex();
        // Read before the queue changes. With 5 entries and 5 sources, the insert makes it 6
        // against 5, _isLoaded() would turn false and the player would not get the track.
        const bool loaded = _isLoaded();
        _values.insertIntoQueue(index, {track});
        // Marks the place behind the new track, so that several tracks added this way can play in
        // the order they were added.
        _values.playNextEnd = index + 1;
        if (loaded)
            _audioPlayer->insert(index, {_sources.sourceFor(track)}, AudioPlayer::Placement::Next);
        announce();
        _stateStore->saveLater();
    });
}

void PlayerProvider::removeFromQueue(int index)
{
    _whenRestored([this, index] {
        if (index < 0 || index >= queueLength())
            return;
        const bool loaded = _isLoaded();
        const bool current = index == _values.currentIndex;
        // Copied before the removal, which is the last moment the track can still be read from the
        // queue.
        const QList<Track> removed{_values.queue[index]};
        // The queue is edited before the player, so an index reported during remove() already
        // refers to the shortened queue.
        _values.removeFromQueue(index);
        if (loaded)
            _audioPlayer->remove(index);
        if (_values.queue.isEmpty())
            _values.clearQueue();
        else if (current)
            _setCurrentEntry(loaded ? _audioPlayer->currentIndex().value_or(0)
                                    : std::min(index, queueLength() - 1));
        // Has to come after the edit, because it stores the queue revision that the undo is valid
        // for.
        _keepForUndo({{index, removed}});
        announce();
        _stateStore->saveLater();
    });
}

void PlayerProvider::moveInQueue(int from, int to)
{
    _whenRestored([this, from, to] {
        if (from == to || from < 0 || to < 0 || from >= queueLength() || to >= queueLength())
            return;
        const bool loaded = _isLoaded();
        _values.moveInQueue(from, to);
        if (loaded)
            _audioPlayer->move(from, to);
        announce();
        _stateStore->saveLater();
    });
}

void PlayerProvider::clearQueue()
{
    _whenRestored([this] {
        const int current = _values.currentIndex;
        if (queueLength() <= 1 || current < 0)
            return;
        // With A B C D E and C current, this keeps A B for index 0 and D E for index 3. The undo
        // has to insert them in that order: index 3 is right only once A B stand before C again.
        const QList<Track> before = _values.queue.first(current);
        const QList<Track> after = _values.queue.sliced(current + 1);
        if (_isLoaded())
            _audioPlayer->keepOnlyCurrent();
        _values.setQueue({_values.queue[current]});
        _values.currentIndex = 0;
        _keepForUndo({{0, before}, {current + 1, after}});
        announce();
        _stateStore->saveLater();
    });
}

// An undo holds only for the exact queue its edit left behind; once the revision has moved on, the
// stored indexes may no longer fit.
bool PlayerProvider::canUndoQueueEdit() const
{
    return !_undo.insertions.isEmpty() && _undo.revision == _values.queueRevision;
}

void PlayerProvider::undoQueueEdit()
{
    _whenRestored([this] {
        if (!canUndoQueueEdit())
            return;
        const bool loaded = _isLoaded();
        // The exchange empties the stored edit before anything is inserted, so one edit is undone
        // at most once.
        for (const auto& [index, tracks] : std::exchange(_undo.insertions, {})) {
            if (tracks.isEmpty())
                continue;
            const int at = std::min(index, queueLength());
            _values.insertIntoQueue(at, tracks);
            // While shuffled, PlayOrder puts such items at random places after the current one;
            // their earlier places in the play order are not restored.
            if (loaded)
                _audioPlayer->insert(at, _sources.sourcesFor(tracks), AudioPlayer::Placement::Anywhere);
        }
        announce();
        _stateStore->saveLater();
    });
}

void PlayerProvider::_keepForUndo(QList<std::pair<int, QList<Track>>> insertions)
{
    _undo = {_values.queueRevision, std::move(insertions)};
}

// Compares counts only, not the tracks themselves, so queue and player have to be edited in step
// for the answer to mean anything.
bool PlayerProvider::_isLoaded() const
{
    return _audioPlayer->sourceCount() > 0 && _audioPlayer->sourceCount() == queueLength();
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
        // llround() has no defined result for NaN or infinity. For a finite value, 0.25 of 200000
        // ms seeks to 50000 ms; while the length is unknown it is 0, and so is the target.
        if (!std::isfinite(fraction))
            return;
        seek(std::llround(double(_positionNotifier->duration()) * fraction));
        // Lets the player's next position report be announced at once instead of being held back
        // by the interval.
        _positionNotifier->forceNotify();
    });
}

void PlayerProvider::setVolume(double volume)
{
    _whenRestored([this, volume] {
        // std::clamp would pass NaN through, as every comparison with it is false.
        if (std::isnan(volume))
            return;
        _values.volume = std::clamp(volume, 0.0, 1.0);
        applyVolume();
        announce();
        _stateStore->saveLater();
    });
}

void PlayerProvider::toggleMute()
{
    _whenRestored([this] {
        _values.muted = !_values.muted;
        applyVolume();
        announce();
        _stateStore->saveLater();
    });
}

void PlayerProvider::toggleShuffle()
{
    _whenRestored([this] { setShuffle(!_values.shuffle); });
}

void PlayerProvider::setShuffle(bool enabled)
{
    _whenRestored([this, enabled] {
        if (enabled == _values.shuffle)
            return;
        _values.shuffle = enabled;
        _audioPlayer->setShuffle(_values.shuffle);
        announce();
        _stateStore->saveLater();
    });
}

void PlayerProvider::cycleRepeat()
{
    // Off, all, one, and off again.
    _whenRestored([this] { setRepeatMode(RepeatMode((_values.repeat + 1) % 3)); });
}

void PlayerProvider::setRepeatMode(RepeatMode mode)
{
    _whenRestored([this, mode] {
        if (mode == repeatMode())
            return;
        _values.repeat = int(mode);
        _applyLoopMode();
        announce();
        _stateStore->saveLater();
    });
}

void PlayerProvider::_applyLoopMode()
{
    // The cast below needs both enums to number their modes alike; the build stops if All or One
    // differ.
    static_assert(int(AudioPlayer::LoopMode::All) == int(RepeatMode::All) &&
                  int(AudioPlayer::LoopMode::One) == int(RepeatMode::One));
    _audioPlayer->setLoopMode(AudioPlayer::LoopMode(_values.repeat));
}

void PlayerProvider::_onEnded()
{
    // Repeating one track is done here, as next() would ask the player for another entry or pause.
    if (repeatMode() == RepeatMode::One) {
        _audioPlayer->seek(0);
        _audioPlayer->play();
        return;
    }
    next(true);
}

void PlayerProvider::onUserStateCleared()
{
    // Done at once for what is in memory, and a second time below if the saved state has yet to
    // arrive.
    _dropQueueAndLikes();
    // The restore must not bring the dropped queue and likes back.
    if (!_keeper->isRestored())
        _whenRestored([this] {
            _dropQueueAndLikes();
            announce();
        });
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

void PlayerProvider::onIndexChanged(int index)
{
    // A report of the entry already current is ignored, as treating it as a change would reset the
    // shown position. Indexes outside the queue are dropped too.
    if (index < 0 || index >= _values.queue.size() || index == _values.currentIndex)
        return;
    _setCurrentEntry(index);
    announce();
    _stateStore->saveLater();
}

// An index below 0 means no entry and gives an empty track. Clearing _endedHandled lets the end of
// the new entry be acted on.
void PlayerProvider::_setCurrentEntry(int index)
{
    _values.currentIndex = index;
    _values.current = index >= 0 ? _values.queue[index] : Track();
    _endedHandled = false;
    _positionNotifier->reset();
}

void PlayerProvider::onStateChanged(bool playing, AudioPlayer::ProcessingState state)
{
    using State = AudioPlayer::ProcessingState;
    const bool wasPlaying = _playing;
    const bool wasBuffering = _buffering;
    _playing = playing;
    if (state == State::Completed) {
        if (!_endedHandled) {
            // Set before _onEnded(), whose seek and play can make the player report its state
            // again; a repeated Completed must not advance twice. Any other state arms it again.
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

void PlayerProvider::_applyGuestLimit(qint64 positionMs)
{
    // A guest hears the first 10 s of each play; a paused player is never stopped.
    if (_session->isLoggedIn() || positionMs < guestLimitSeconds * 1000 || !_playing)
        return;
    // Paused before the rewind, so the track does not start over by itself. Once the pause is
    // reported, _playing is false and later positions return above.
    _audioPlayer->pause();
    _audioPlayer->seek(0);
    if (_onGuestLimit)
        _onGuestLimit();
}

void PlayerProvider::announce()
{
    const Announced now{_values.queueRevision, _values.currentIndex, _values.repeat,
                        _values.current.isValid() ? std::optional(_values.current.id()) : std::nullopt,
                        _values.shuffle, _playing, _buffering, _values.muted, _values.volume};
    // The new snapshot is stored before any signal goes out, so if a handler causes another
    // announce(), it compares against the present values and does not repeat these signals.
    const Announced before = std::exchange(_announced, now);
    const auto tell = [&](auto Announced::*value, auto... signal) {
        if (now.*value != before.*value)
            (emit (this->*signal)(), ...);
    };
    tell(&Announced::queueRevision, &PlayerProvider::queueChanged);
    tell(&Announced::currentIndex, &PlayerProvider::currentIndexChanged);
    // Compared by id: going to a second copy of the same track in the queue raises
    // currentIndexChanged but not these two.
    tell(&Announced::currentId, &PlayerProvider::currentChanged, &PlayerProvider::currentIdChanged);
    tell(&Announced::shuffle, &PlayerProvider::shuffleChanged);
    tell(&Announced::repeat, &PlayerProvider::repeatModeChanged);
    tell(&Announced::playing, &PlayerProvider::playingChanged);
    tell(&Announced::buffering, &PlayerProvider::bufferingChanged);
    tell(&Announced::volume, &PlayerProvider::volumeChanged);
    tell(&Announced::muted, &PlayerProvider::mutedChanged);
    emit changed();
}

// Muting sends 0 to the player and leaves _values.volume as it is, so unmuting brings the earlier
// level back.
void PlayerProvider::applyVolume()
{
    _audioPlayer->setVolume(_values.muted ? 0.0 : _values.volume);
}
