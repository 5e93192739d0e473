#pragma once

#include "core/QmlRootInstance.h"
#include "core/SessionState.h"
#include "core/Track.h"
#include "playback/AudioPlayer.h"
#include "playback/PlayerPositionNotifier.h"
#include "playback/PlayerStateRecord.h"
#include "playback/PlayerStateStore.h"
#include "playback/TrackSources.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <functional>
#include <optional>

class KeyValueStore;
class Likes;
class ServiceAddresses;
class SessionState;
class SleepTimer;

// The face of playback that views and the other parts talk to: the queue and current track, the
// transport, volume, shuffle and repeat, and the guest limit, run here on the audio player. The
// sleep timer is a piece of its own shown here; the sign-in (SessionState) and the likes (Likes)
// are read here only under the names the player's callers know. The record saved under
// "sonvira.player.v4" 800 ms after the last change that saves holds the queue, the sign-in and the
// likes; the player restores it at start.
class PlayerProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(PlayerPositionNotifier* positionNotifier READ positionNotifier CONSTANT)
    Q_PROPERTY(int queueLength READ queueLength NOTIFY queueChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(Track current READ current NOTIFY currentChanged)
    // What a track row compares its own id with: its binding moves only when the current id does.
    Q_PROPERTY(QString currentId READ currentId NOTIFY currentIdChanged)
    Q_PROPERTY(bool shuffle READ shuffle NOTIFY shuffleChanged)
    Q_PROPERTY(RepeatMode repeatMode READ repeatMode NOTIFY repeatModeChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
    Q_PROPERTY(QDateTime sleepEndsAt READ sleepEndsAtOrInvalid NOTIFY sleepEndsAtChanged)

public:
    enum class RepeatMode { Off, All, One };
    Q_ENUM(RepeatMode)

    using GuestLimitHandler = std::function<void()>;
    using PlayerErrorHandler = std::function<void(const QString& message)>;
    using LocalAudioPathLookup = TrackSources::LocalAudioPathLookup;

    // The shared objects the player works with; all outlive it.
    struct Shared
    {
        KeyValueStore* store;
        SessionState* session;
        Likes* likes;
        ServiceAddresses* addresses;
    };

    static constexpr qint64 guestLimitSeconds = 10;

    // Takes the audio player over; reads the saved state from the store in the background.
    PlayerProvider(Shared shared, AudioPlayer* audioPlayer, QObject* parent = nullptr);
    ~PlayerProvider() override;

    static PlayerProvider* create(QQmlEngine*, QJSEngine*) { return QmlRootInstance<PlayerProvider>::get(); }

    PlayerPositionNotifier* positionNotifier() const { return _positionNotifier; }
    const QList<Track>& queue() const { return _queue; }
    int queueLength() const { return int(_queue.size()); }
    int currentIndex() const { return _currentIndex; }
    // Not valid when there is no current track.
    const Track& current() const { return _current; }
    // Empty when there is no current track.
    QString currentId() const { return _current.isValid() ? _current.id() : QString(); }
    bool shuffle() const { return _shuffle; }
    RepeatMode repeatMode() const { return _repeatMode; }
    bool playing() const { return _playing; }
    bool buffering() const { return _buffering; }
    double volume() const { return _volume; }
    bool muted() const { return _muted; }
    // The track held for an id: the current one, else the first queued; none when neither has it.
    std::optional<Track> trackFor(const QString& id) const;
    const std::optional<QDateTime>& sleepEndsAt() const;

    // The session's values and operations (SessionState), under the player's names.
    const std::optional<QString>& serverBase() const { return _session->serverBase(); }
    bool isLoggedIn() const { return _session->isLoggedIn(); }
    const std::optional<QString>& username() const { return _session->username(); }
    // Sign-in passes the user's name, sign-out none; saved at once.
    void setLoggedIn(bool loggedIn, std::optional<QString> username = std::nullopt)
    {
        _session->setLoggedIn(loggedIn, std::move(username));
    }
    // Drops the queue, the current track and the likes, and stops the player.
    void clearUserState() { _session->clearUserState(); }

    // The likes (Likes, changed by the like service), under the player's names: oldest first.
    const QList<Track>& favoriteTracks() const;
    bool isFavorite(const QString& id) const;
    // The ids of the likes.
    QSet<QString> favorites() const;
    // Listeners are called at the end of each like or unlike, in the order they were added.
    QMetaObject::Connection addFavoritesListener(QObject* context, std::function<void()> listener);
    void removeFavoritesListener(const QMetaObject::Connection& listener) { disconnect(listener); }

    // Transport. Each request goes to the audio player at once; none of them blocks. Requests made
    // before the saved state has been restored run right after it, in order.
    void playList(const QList<Track>& tracks, int index);
    // Loads the list at `index` as playList does, paused: play() starts it, also while it loads.
    void cueList(const QList<Track>& tracks, int index);
    // Plays the likes from this row (the first by default); nothing for a row that is not there.
    Q_INVOKABLE void playFavorites(int row = 0);
    // Plays a shuffled copy of the likes from its first track; the likes keep their order.
    Q_INVOKABLE void shuffleFavorites();
    // Plays the queue again from its current entry; nothing when it is empty.
    Q_INVOKABLE void replayQueue();
    Q_INVOKABLE void next(bool automatic = false);
    Q_INVOKABLE void prev();
    Q_INVOKABLE void togglePlay();
    // Plays the current track (starting the queue when nothing is loaded), or pauses it.
    void play();
    void pause();
    Q_INVOKABLE void jumpToQueueIndex(int index);
    Q_INVOKABLE void addToQueue(const Track& track);
    Q_INVOKABLE void seek(qint64 positionMs);
    Q_INVOKABLE void seekTo(double fraction);
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleShuffle();
    void setShuffle(bool enabled);
    Q_INVOKABLE void cycleRepeat();
    void setRepeatMode(RepeatMode mode);
    Q_INVOKABLE void toggleRepeat() { cycleRepeat(); }

    Q_INVOKABLE void startSleepTimer(qint64 afterMs);
    Q_INVOKABLE void cancelSleepTimer();

    // The root calls these: the guest limit's dialog, the error notice, and where downloaded and
    // on-device tracks are on disk. Until they are set the player calls none of them.
    void setOnGuestLimit(GuestLimitHandler handler) { _onGuestLimit = std::move(handler); }
    void setOnPlayerError(PlayerErrorHandler handler) { _onPlayerError = std::move(handler); }
    void setLocalAudioPathLookup(LocalAudioPathLookup lookup)
    {
        _sources.setLocalAudioPathLookup(std::move(lookup));
    }

    // Writes a pending debounced save now; the root calls it when the program quits.
    void flushPendingSave();
    // Gets the audio engine ready ahead of the first track; the program calls it once its first
    // frame is on screen, so that loading the engine does not delay that frame.
    void prepareAudio() { _audioPlayer->warmUp(); }

    // Ends once the saved state has been read and applied (or found missing or unreadable).
    QCoro::Task<> restored();

signals:
    // After every change of the player's state.
    void changed();
    // Finer announcements, sent together with changed() for the values that moved.
    void queueChanged();
    void currentIndexChanged();
    void currentChanged();
    void currentIdChanged();
    void shuffleChanged();
    void repeatModeChanged();
    void playingChanged();
    void bufferingChanged();
    void volumeChanged();
    void mutedChanged();
    void sleepEndsAtChanged();
    // A seek asked the current track to jump to `positionMs`.
    void seeked(qint64 positionMs);
    // The likes changed.
    void favoritesChanged();
    // The sleep timer has run out and the music is stopped: the program closes.
    void sleepTimerEnded();
    // The end of the start-up restore, whatever its outcome.
    void stateRestored();

private:
    // What the last announcement told, so that each fine signal goes out only when its value moved.
    struct Announced
    {
        quint64 queueRevision = 0;
        int currentIndex = -1;
        std::optional<QString> currentId;
        bool shuffle = false;
        RepeatMode repeatMode = RepeatMode::Off;
        bool playing = false;
        bool buffering = false;
        double volume = 0.8;
        bool muted = false;
    };

    QDateTime sleepEndsAtOrInvalid() const { return sleepEndsAt().value_or(QDateTime()); }

    void announce();
    void setQueue(QList<Track> tracks);
    void resetPosition();
    void applyVolume();
    AudioPlayer::LoopMode loopMode() const;

    enum class Start { Now, Held };
    void _loadList(const QList<Track>& tracks, int index, Start start);
    QCoro::Task<> _loadTrack(Track track, Start start = Start::Now);
    void _applyLoopMode();
    void _onEnded();
    void _clearQueue();
    // Stops the audio player and cancels the load in progress.
    void _stopPlayback();

    void onIndexChanged(int index);
    void onStateChanged(bool playing, AudioPlayer::ProcessingState state);
    void onPosition(qint64 positionMs);
    void onDuration(std::optional<qint64> durationMs);
    void onPlaybackError(const QString& message);
    void onSleepTimer();
    void onUserStateCleared();
    // Runs the operation now, or, while the saved state is still being read, right after it is
    // applied, after the operations that came before.
    void _whenRestored(std::function<void()> operation);

    QCoro::Task<> _loadState();
    void restore(PlayerStateRecord::Saved saved);
    PlayerStateRecord::State snapshot() const;

    QPointer<SessionState> _session;
    QPointer<Likes> _likes;
    AudioPlayer* _audioPlayer;
    PlayerPositionNotifier* _positionNotifier;
    SleepTimer* _sleepTimer;

    QList<Track> _queue;
    quint64 _queueRevision = 0;
    int _currentIndex = -1;
    Track _current;
    bool _shuffle = false;
    RepeatMode _repeatMode = RepeatMode::Off;
    bool _playing = false;
    bool _buffering = false;
    double _volume = 0.8;
    bool _muted = false;

    GuestLimitHandler _onGuestLimit;
    PlayerErrorHandler _onPlayerError;

    bool _endedHandled = false;
    quint64 _loadGeneration = 0;
    PlayerStateStore* _stateStore;
    TrackSources _sources;
    // Until the saved state is applied, transport operations and clears wait for it and then run in
    // their order, so that the restore cannot overwrite what the listener asked for meanwhile.
    bool _restored = false;
    QList<std::function<void()>> _afterRestore;

    Announced _announced;
};
