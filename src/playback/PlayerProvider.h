#pragma once

#include "core/Likes.h"
#include "core/QmlRootInstance.h"
#include "core/SessionState.h"
#include "core/Track.h"
#include "playback/AudioPlayer.h"
#include "playback/PlayerNotices.h"
#include "playback/PlayerPositionNotifier.h"
#include "playback/PlayerStateKeeper.h"
#include "playback/PlayerStateStore.h"
#include "playback/SleepTimer.h"
#include "playback/TrackSources.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcorotask.h>

#include <functional>
#include <optional>

class KeyValueStore;
class ServiceAddresses;

// The face of playback that views and the other parts talk to: the queue and current track, the
// transport, volume, shuffle and repeat, and the guest limit, run here on the audio player. The
// sleep timer is a piece of its own that stops the music here; the sign-in (SessionState) and the
// likes (Likes) are handed out as they are. The record saved under "sonvira.player.v4" 800 ms after
// the last change that saves holds the queue, the sign-in and the likes; PlayerStateKeeper restores
// it at start.
class PlayerProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(PlayerPositionNotifier* positionNotifier READ positionNotifier CONSTANT)
    Q_PROPERTY(int queueLength READ queueLength NOTIFY queueChanged)
    Q_PROPERTY(bool canUndoQueueEdit READ canUndoQueueEdit NOTIFY queueChanged)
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

public:
    enum class RepeatMode { Off, All, One };
    Q_ENUM(RepeatMode)

    using GuestLimitHandler = std::function<void()>;
    using PlayerErrorHandler = PlayerNotices::Handler;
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

    static PlayerProvider* create(QQmlEngine*, QJSEngine*) { return QmlRootInstance<PlayerProvider>::get(); }

    PlayerPositionNotifier* positionNotifier() const { return _positionNotifier; }
    const QList<Track>& queue() const { return _values.queue; }
    int queueLength() const { return int(_values.queue.size()); }
    int currentIndex() const { return _values.currentIndex; }
    // Not valid when there is no current track.
    const Track& current() const { return _values.current; }
    // Empty when there is no current track.
    QString currentId() const { return _values.current.isValid() ? _values.current.id() : QString(); }
    bool shuffle() const { return _values.shuffle; }
    RepeatMode repeatMode() const { return RepeatMode(_values.repeat); }
    bool playing() const { return _playing; }
    bool buffering() const { return _buffering; }
    double volume() const { return _values.volume; }
    bool muted() const { return _values.muted; }
    // The track held for an id: the current one, else the first queued; none when neither has it.
    std::optional<Track> trackFor(const QString& id) const { return _values.trackFor(id); }
    // Started and cancelled by the settings; when it runs out the music stops, and the program closes.
    SleepTimer* sleepTimer() const { return _sleepTimer; }

    // The sign-in the player's record keeps and the guest limit reads; its clearUserState() drops
    // the queue, the current track and the likes, and stops the player.
    SessionState* session() const { return _session; }
    // The likes (changed by the like service only) the player's record keeps and drops with the queue.
    Likes* likes() const { return _likes; }

    // Transport. Each request goes to the audio player at once; none of them blocks. Requests made
    // before the saved state has been restored run right after it, in order.
    void playList(const QList<Track>& tracks, int index) { _loadList(tracks, index, Start::Now); }
    // Loads the list at `index` as playList does, paused: play() starts it, also while it loads.
    void cueList(const QList<Track>& tracks, int index) { _loadList(tracks, index, Start::Held); }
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

    // Edits of the queue. The track that plays goes on undisturbed (nothing is loaded again), and
    // the entry after it is the one the audio player gets ready. Indexes out of the queue do nothing.
    //
    // Puts the track right after the current entry, after the tracks put there before it that are
    // still ahead, so they play in the order they were chosen; shuffled, it still plays next.
    Q_INVOKABLE void playNext(const Track& track);
    // Takes an entry out. The current one gives its place to the entry that plays after it, and the
    // playing state stays; at the end of the queue the queue has ended: paused on the entry before.
    Q_INVOKABLE void removeFromQueue(int index);
    // Moves an entry to another place; unshuffled it plays there.
    Q_INVOKABLE void moveInQueue(int from, int to);
    // Takes out every entry but the current one.
    Q_INVOKABLE void clearQueue();
    // True while the latest remove or clear can be undone: no other change of the queue came after it.
    bool canUndoQueueEdit() const;
    // Puts the entries the latest remove or clear took out back where they were.
    Q_INVOKABLE void undoQueueEdit();
    Q_INVOKABLE void seek(qint64 positionMs);
    Q_INVOKABLE void seekTo(double fraction);
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleShuffle();
    void setShuffle(bool enabled);
    Q_INVOKABLE void cycleRepeat();
    void setRepeatMode(RepeatMode mode);
    Q_INVOKABLE void toggleRepeat() { cycleRepeat(); }

    // The root calls these: the guest limit's dialog, the error notice, and where downloaded and
    // on-device tracks are on disk. Until they are set the player calls none of them.
    void setOnGuestLimit(GuestLimitHandler handler) { _onGuestLimit = std::move(handler); }
    void setOnPlayerError(PlayerErrorHandler handler) { _notices.setHandler(std::move(handler)); }
    void setLocalAudioPathLookup(LocalAudioPathLookup lookup)
    {
        _sources.setLocalAudioPathLookup(std::move(lookup));
    }

    // Writes a pending debounced save now; the root calls it when the program quits.
    void flushPendingSave() { _stateStore->flush(); }
    // Gets the audio engine ready ahead of the first track; the program calls it once its first
    // frame is on screen, so that loading the engine does not delay that frame.
    void prepareAudio() { _audioPlayer->warmUp(); }

    // Ends once the saved state has been read and applied (or found missing or unreadable).
    QCoro::Task<> restored() { return _keeper->restored(); }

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
    // A seek asked the current track to jump to `positionMs`.
    void seeked(qint64 positionMs);

private:
    // What the last announcement told, so that each fine signal goes out only when its value moved.
    struct Announced
    {
        quint64 queueRevision = 0;
        int currentIndex = -1, repeat = 0;
        std::optional<QString> currentId;
        bool shuffle = false, playing = false, buffering = false, muted = false;
        double volume = 0.8;
    };

    void announce();
    void applyVolume();

    enum class Start { Now, Held };
    void _loadList(const QList<Track>& tracks, int index, Start start);
    QCoro::Task<> _loadTrack(Track track, Start start = Start::Now);
    void _applyLoopMode();
    void _onEnded();
    void _dropQueueAndLikes()
    {
        _likes->clear();
        _values.clearQueue();
    }
    // Stops the audio player and cancels the load in progress.
    void _stopPlayback();

    void onIndexChanged(int index);
    // Makes the queue's entry current (none for -1): its track, and the position from its start.
    void _setCurrentEntry(int index);
    // The audio player holds the queue as it is: edits go to it as well.
    bool _isLoaded() const;
    // The entries an edit took out, as insertions in order, and the queue they can be put back into.
    void _keepForUndo(QList<std::pair<int, QList<Track>>> insertions);
    void onStateChanged(bool playing, AudioPlayer::ProcessingState state);
    void _applyGuestLimit(qint64 positionMs);
    void onUserStateCleared();
    // Every transport operation and clear waits here for the restore (PlayerStateKeeper::whenRestored).
    void _whenRestored(std::function<void()> operation) { _keeper->whenRestored(std::move(operation)); }

    QPointer<SessionState> _session;
    QPointer<Likes> _likes;
    AudioPlayer* _audioPlayer;
    PlayerPositionNotifier* _positionNotifier;
    SleepTimer* _sleepTimer;

    // The queue, where it stands, volume, mute, shuffle and repeat: what the saved record keeps.
    PlayerValues _values;
    bool _playing = false;
    bool _buffering = false;

    GuestLimitHandler _onGuestLimit;
    PlayerNotices _notices;

    struct QueueUndo
    {
        quint64 revision = 0;
        QList<std::pair<int, QList<Track>>> insertions;
    };
    QueueUndo _undo;

    bool _endedHandled = false;
    quint64 _loadGeneration = 0;
    // The saved record: its store, the restore at start and the operations that wait for it.
    PlayerStateKeeper* _keeper;
    PlayerStateStore* _stateStore;
    TrackSources _sources;

    Announced _announced;
};
