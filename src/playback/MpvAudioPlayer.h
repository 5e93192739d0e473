#pragma once

#include "playback/AudioPlayer.h"
#include "playback/PlayOrder.h"

#include <QHash>
#include <QPromise>

#include <atomic>
#include <optional>

struct mpv_handle;
struct mpv_event;

// The audio player on libmpv. mpv's own playlist is kept in play order (shuffled or not), so mpv
// advances by itself and plays gaplessly; positions in that playlist map back to source indexes.
//
// libmpv runs its own threads; its wakeup callback only queues a call, and the events are drained
// on the thread this object lives on.
class MpvAudioPlayer : public AudioPlayer
{
    Q_OBJECT

public:
    // Audio output from the environment variable SONVIRA_AUDIO_OUTPUT when set ("null" for headless
    // runs), else mpv's default.
    explicit MpvAudioPlayer(QObject* parent = nullptr);
    ~MpvAudioPlayer() override;

    QCoro::Task<> load(QList<AudioSource> sources, int initialIndex) override;
    int sourceCount() const override { return int(_sources.size()); }
    void append(const AudioSource& source) override;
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

private:
    enum class Observed : quint64 { TimePos = 1, Duration, Pause, PausedForCache, EofReached, IdleActive };

    void drainEvents();
    void handleEvent(const mpv_event& event);
    void handleStartFile(qint64 entryId);
    void handleFileLoaded();
    void handleEndFile(qint64 entryId, int reason, int error);
    void handleProperty(Observed which, const QVariant& value);
    void reportIfCutOff();
    void publishState();

    int command(const QVariantList& args);
    void setProperty(const char* name, const QVariant& value);
    QVariant property(const QString& name) const;

    qint64 appendEntry(const AudioSource& source);
    void dropList();
    void settlePendingLoad(const QString& error);
    void startItem(int source, qint64 positionMs);
    void reorderPlaylist(QList<int> from);

    mpv_handle* _mpv = nullptr;
    std::atomic_bool _drainQueued = false;

    QList<AudioSource> _sources;
    QList<qint64> _entryOfSource;
    QHash<qint64, int> _sourceOfEntry;
    PlayOrder _order;
    LoopMode _loop = LoopMode::Off;
    std::optional<int> _current;

    std::optional<qint64> _openingEntry;                  // started, not loaded yet
    std::optional<qint64> _awaitedEntry;                  // the entry a load() waits for
    std::optional<QPromise<QString>> _loadOutcome;        // empty text: the entry opened, else why not
    std::optional<std::pair<qint64, qint64>> _seekOnLoad; // entry, position in ms
    bool _halted = false; // the initial item failed: mpv must not move on by itself

    qint64 _positionMs = 0; // of the item that plays
    std::optional<qint64> _durationMs;
    bool _cutOffReported = false;
    bool _paused = true;
    bool _pausedForCache = false;
    bool _eofReached = false;
    bool _idle = true;
    std::optional<std::pair<bool, ProcessingState>> _published;
};
