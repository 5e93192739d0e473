/*
 * Translates between the player and the platform's media controls in both directions. Outward, the
 * signals of the player, its position notifier and the downloads become stateChanged or seeked,
 * and state() and positionMs() then read the current values afresh, since no copy is kept here.
 * Inward, each transport or mode command becomes calls on the player and emits nothing itself; the
 * platform hears of the result through the player's own signals.
 */
#include "app/PlayerMediaSession.h"

#include "core/ServiceAddresses.h"
#include "library/DownloadsProvider.h"
#include "playback/PlayerProvider.h"

PlayerMediaSession::PlayerMediaSession(PlayerProvider* player, const ServiceAddresses* addresses,
                                       DownloadsProvider* downloads, QObject* parent)
    : MediaSession(parent), _player(player), _downloads(downloads), _tags(addresses)
{
    // Every change of the player, the length once it is known, and a cover that was downloaded; the
    // platform side tells only what moved.
    connect(_player, &PlayerProvider::changed, this, &MediaSession::stateChanged);
    connect(_player->positionNotifier(), &PlayerPositionNotifier::changed, this, &MediaSession::stateChanged);
    connect(_downloads, &DownloadsProvider::itemsChanged, this, &MediaSession::stateChanged);
    // A jump has its own signal because state() fills in no position; that is read through
    // positionMs().
    connect(_player, &PlayerProvider::seeked, this, &MediaSession::seeked);
}

MediaSession::State PlayerMediaSession::state() const
{
    State state;
    const Track& current = _player->current();
    const bool hasTrack = current.isValid();
    const bool hasQueue = _player->queueLength() > 0;
    // Without a valid track the status is Stopped, whatever playing() says.
    state.status = !hasTrack ? Status::Stopped : _player->playing() ? Status::Playing : Status::Paused;
    // Without a track these fields keep their defaults. With no reported length and 215 seconds
    // from the service, lengthMs becomes 215000; with neither above zero it stays unset.
    if (hasTrack) {
        const AudioSource::Tag tag = _tags.tagFor(current);
        state.trackId = tag.id;
        state.title = tag.title;
        if (tag.artist)
            state.artists = {*tag.artist};
        // The length the audio reports, else the one the service gave.
        if (const qint64 reported = _player->positionNotifier()->duration(); reported > 0)
            state.lengthMs = reported;
        else if (current.durationSec() > 0)
            state.lengthMs = qint64(current.durationSec()) * 1000;
        // A cover on disk wins over the tag's address; with neither, artUrl is an empty QUrl.
        const QString downloadedCover = _downloads->localCoverPath(current.id());
        state.artUrl = !downloadedCover.isEmpty() ? ServiceAddresses::fileUrl(downloadedCover)
                                                  : tag.art.value_or(QUrl());
    }
    // Muting shows as volume 0, while the player's own level is left as it is.
    state.volume = _player->muted() ? 0.0 : _player->volume();
    state.shuffle = _player->shuffle();
    // This mapping and the one in setLoop() are inverses and have to change together.
    switch (_player->repeatMode()) {
    case PlayerProvider::RepeatMode::Off:
        state.loop = Loop::None;
        break;
    case PlayerProvider::RepeatMode::One:
        state.loop = Loop::Track;
        break;
    case PlayerProvider::RepeatMode::All:
        state.loop = Loop::Playlist;
        break;
    }
    // Both directions depend only on a non-empty queue, not on the place in it, so they stay
    // enabled at its first and last track.
    state.canGoNext = hasQueue;
    state.canGoPrevious = hasQueue;
    // A queue is enough to play even when no track is current; pausing and seeking need the track.
    state.canPlay = hasTrack || hasQueue;
    state.canPause = hasTrack;
    state.canSeek = hasTrack;
    return state;
}

qint64 PlayerMediaSession::positionMs() const
{
    return _player->positionNotifier()->position();
}

void PlayerMediaSession::play()
{
    _player->play();
}

void PlayerMediaSession::pause()
{
    _player->pause();
}

void PlayerMediaSession::playPause()
{
    _player->togglePlay();
}

// The track is not unloaded here, so while it stays current state() reports Paused, not Stopped.
void PlayerMediaSession::stop()
{
    _player->pause();
    _player->seek(0);
}

void PlayerMediaSession::next()
{
    _player->next();
}

void PlayerMediaSession::previous()
{
    _player->prev();
}

void PlayerMediaSession::seek(qint64 positionMs)
{
    _player->seek(positionMs);
}

// The mute is toggled only when it is on, as a toggle would otherwise silence the player. While
// muted, 0.4 unmutes and then sets 0.4, but 0 leaves the mute on.
void PlayerMediaSession::setVolume(double volume)
{
    // Asking for a sound is asking to hear it.
    if (_player->muted() && volume > 0.0)
        _player->toggleMute();
    _player->setVolume(volume);
}

void PlayerMediaSession::setShuffle(bool enabled)
{
    _player->setShuffle(enabled);
}

void PlayerMediaSession::setLoop(Loop loop)
{
    switch (loop) {
    case Loop::None:
        _player->setRepeatMode(PlayerProvider::RepeatMode::Off);
        break;
    case Loop::Track:
        _player->setRepeatMode(PlayerProvider::RepeatMode::One);
        break;
    case Loop::Playlist:
        _player->setRepeatMode(PlayerProvider::RepeatMode::All);
        break;
    }
}
