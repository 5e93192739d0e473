#pragma once

#include "playback/AudioPlayer.h"
#include "playback/PlayOrder.h"

#include <QByteArray>
#include <QFuture>
#include <QPromise>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <optional>
#include <utility>

class MpvLibrary;
class QTimer;
struct mpv_handle;
struct mpv_event;

// The audio player on libmpv. mpv's own playlist is kept in play order (shuffled or not), so mpv
// advances by itself and plays gaplessly; positions in that playlist map back to source indexes.
//
// An item that fails stays current and the player stops there (paused, its position kept): mpv
// must not move on by itself. A stream that breaks or does not open is tried again from its position
// a bounded number of times before that; only then is it an error. Play tries a failed item again.
//
// libmpv is loaded and started on a worker thread when warmUp() or the first load asks for it;
// requests made meanwhile wait for it. libmpv runs its own threads; its wakeup callback only queues a
// call, and the events are drained on the thread this object lives on. When libmpv cannot be loaded
// or started, the player still exists: every load fails with the reason, which is also logged.
class MpvAudioPlayer : public AudioPlayer
{
    Q_OBJECT

public:
    struct Settings
    {
        // The library, as QLibrary finds it by name with libmpv's major version.
        QString library = QStringLiteral("mpv");
        // mpv options set before it starts, after the player's own (the audio output among them).
        QList<std::pair<QByteArray, QByteArray>> options;
        // The wait before each new try of a stream that broke or did not open; as many tries as waits.
        QList<std::chrono::milliseconds> retryDelays;

        // mpv's default audio output, or SONVIRA_AUDIO_OUTPUT when set ("null" for headless runs);
        // tries over about ten seconds.
        static Settings fromEnvironment();
    };

    explicit MpvAudioPlayer(Settings settings = Settings::fromEnvironment(), QObject* parent = nullptr);
    ~MpvAudioPlayer() override;

    void warmUp() override;
    QCoro::Task<> load(QList<AudioSource> sources, int initialIndex) override;
    int sourceCount() const override { return int(_sources.size()); }
    void insert(int index, const QList<AudioSource>& sources, Placement placement) override;
    void remove(int index) override;
    void move(int from, int to) override;
    void keepOnlyCurrent() override;
    void play() override;
    void pause() override;
    void stop() override;
    void seek(qint64 positionMs, std::optional<int> index = std::nullopt) override;
    bool isPlaying() const override { return !_paused; }
    std::optional<int> currentIndex() const override { return _current; }
    std::optional<int> nextIndex() const override;
    std::optional<int> previousIndex() const override;
    void setVolume(double volume) override;
    void setLoopMode(LoopMode mode) override;
    void setShuffle(bool enabled) override;

protected:
    // The properties mpv reports: the position when asked, the others whenever they change.
    enum class Observed : quint64 { TimePos = 1, Duration, Pause, PausedForCache, EofReached, IdleActive };

    // One event as taken from mpv's queue; libmpv's own only lives until the next wait.
    struct Event
    {
        int id = 0;             // mpv_event_id
        qint64 entryId = 0;     // of a start or an end
        int endReason = 0;      // mpv_end_file_reason
        int error = 0;          // why an item ended or a command failed, an mpv error code
        quint64 hookId = 0;     // of a hook mpv waits on until it is continued
        quint64 commandId = 0;  // of the answer to a command sent to run in the background
        Observed property = {}; // of a property report
        QVariant value;         // of a property report; invalid when mpv has none
    };
    // Handles events in the order mpv sent them. A test holds some back here as a busy program
    // would: mpv goes on meanwhile, except where it waits on a hook.
    virtual void handleEvent(const Event& event);

private:
    static Event taken(const mpv_event& event);
    void drainEvents();
    void handleStartFile(qint64 entryId);
    void handleFileLoaded();
    void handleEndFile(qint64 entryId, int reason, int error);
    void handleProperty(Observed which, const QVariant& value);
    // The entry whose ends and reports count: the current one while it runs (not failed, not
    // waiting for a new try, no other entry asked for).
    bool isActive(qint64 entryId) const;
    // True when the current stream ended well before its known length and that was handled.
    bool failIfCutOff();
    // Stops mpv on the current item; tries it again from its position when `canHeal` and tries are
    // left, else it has failed: paused there, and the load or a playback error says why.
    void fail(const QString& why, bool canHeal);
    void tryAgain();
    // Asks mpv for the position; the answer comes among its events, in order with them.
    void askPosition();
    void publishState();

    // mpv started and idle, or why it did not start.
    struct Started
    {
        const MpvLibrary* library = nullptr;
        mpv_handle* handle = nullptr;
        QString failure;
    };
    // Loads libmpv, creates mpv and waits until it has started; on a worker thread.
    static Started startMpv(const QString& libraryName,
                            const QList<std::pair<QByteArray, QByteArray>>& extraOptions);
    // Takes the started mpv over on this object's thread, or the reason it is not there.
    void adopt(const Started& started);

    int command(const QVariantList& args);
    // Seeks in the current item, false when mpv did not take the command; the restart mpv reports
    // counts once it has answered the command.
    bool seekTo(qint64 positionMs);
    void setProperty(const char* name, const QVariant& value);
    QVariant property(const QString& name) const;

    qint64 appendEntry(const AudioSource& source);
    // The item that plays, or the one asked for whose start mpv has not reported yet.
    int heldSource() const;
    void dropList();
    void settlePendingLoad(const QString& error);
    // Starts an item at a position; `renewTries` for a listener's request (not for a new try).
    void startItem(int source, qint64 positionMs, bool renewTries = true);
    void reorderPlaylist(QList<int> from);

    Settings _settings;
    bool _startAsked = false;
    QFuture<Started> _starting;
    QFuture<void> _started; // finished once its start is taken over here
    const MpvLibrary* _lib = nullptr;
    mpv_handle* _mpv = nullptr;
    QString _startFailure; // why libmpv did not start; empty while it starts or runs
    QList<std::pair<QByteArray, QVariant>> _pendingProperties; // set while mpv starts
    int _loadsAwaitingStart = 0;                               // loads that wait for mpv to start
    std::atomic_bool _drainQueued = false;

    QList<AudioSource> _sources;
    QList<qint64> _entryOfSource;
    PlayOrder _order;
    LoopMode _loop = LoopMode::Off;
    std::optional<int> _current;

    std::optional<qint64> _requestedEntry;             // asked for, its start not reported yet
    std::optional<qint64> _openingEntry;               // started, not loaded yet
    std::optional<qint64> _awaitedEntry;               // the entry a load() waits for
    std::optional<QPromise<QString>> _loadOutcome;     // empty text: the entry opened, else why not
    QString _lateLoadError;                            // it failed after it opened, before load() returned
    quint64 _lists = 0;                                // a load whose list was dropped fails
    std::optional<std::pair<qint64, qint64>> _startAt; // entry, position in ms
    // A seek inside the current item, until mpv's position report has reached its target.
    struct Seek
    {
        qint64 targetMs = 0;
        quint64 commandId = 0;
        // mpv has taken the command: a restart reported before that is of the item's own start or of
        // an earlier seek.
        bool taken = false;
        bool restarted = false; // mpv has finished it; reports before that are of before it
    };
    std::optional<Seek> _seek;
    quint64 _seeksSent = 0;
    std::optional<qint64> _seekOnLoad; // asked for before the current item had loaded (or mpv started)
    bool _halted = false;              // the current item failed: mpv is stopped on it

    QTimer* _retry;                     // runs while a new try of the current stream waits
    QTimer* _positionPoll;              // asks for the position while mpv plays
    int _triesUsed = 0;                 // of the current breakage
    std::optional<qint64> _resumedAtMs; // where the latest try went on; the tries renew well past it

    qint64 _positionMs = 0; // of the current item; kept while it has failed
    std::optional<qint64> _durationMs;
    bool _paused = true;
    bool _pausedForCache = false;
    bool _eofReached = false;
    bool _idle = true;
    std::optional<std::pair<bool, ProcessingState>> _published;
};
