#pragma once

#include "playback/AudioPlayer.h"
#include "playback/PlayOrder.h"

#include <QPromise>
#include <QSet>
#include <QStringList>

#include <map>

// A scriptable audio player for driving PlayerProvider deterministically. It records every request
// as a short line ("load 3 @1", "play", "seek 0 @2", "volume 0.5", "insert next x,y @2", "remove @1",
// "move 0 > 3", "keep current", …), answers queries from its own
// play order, and reports what a real player reports for a request (the new index, the playing flag,
// the position a seek went to, an item that cannot be played); the rest only when the test says so.
// Items never end by themselves: endItem() ends the current one. tst_audioplayercontract holds it to
// the same expectations as the real player.
class FakeAudioPlayer : public AudioPlayer
{
    Q_OBJECT

public:
    explicit FakeAudioPlayer(QObject* parent = nullptr);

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
    bool isPlaying() const override { return _playing; }
    std::optional<int> currentIndex() const override { return _current; }
    std::optional<int> nextIndex() const override;
    std::optional<int> previousIndex() const override;
    void setVolume(double volume) override;
    void setLoopMode(LoopMode mode) override;
    void setShuffle(bool enabled) override;

    // Script.
    QStringList requests;
    // When set, loads wait for settleLoad(); else they succeed at once unless failLoadsWith is set.
    bool holdLoads = false;
    QString failLoadsWith;
    // Locations that cannot be played: a load that opens one fails, and reaching one stops there with
    // an error, as a missing file does.
    QSet<QString> unplayable;
    // The current item plays to its end: the player moves on along its play order, or completes.
    void endItem();
    // Settles the n-th load made so far (0-based): empty error for success. The load goes on from
    // the event loop, as after a real back-end's answer.
    void settleLoad(int load, const QString& error = QString());
    // Loads that have gone on after their answer.
    int finishedLoads = 0;

    const QList<AudioSource>& sources() const { return _sources; }
    double volume() const { return _volume; }

    void reportState(bool playing, ProcessingState state);
    void reportPosition(qint64 ms) { emit positionChanged(ms); }
    void reportDuration(std::optional<qint64> ms) { emit durationChanged(ms); }
    void reportError(const QString& message) { emit playbackError(message); }

private:
    void moveTo(int index);
    bool isUnplayable(int index) const;
    // The current item cannot be played: one error, and the player stops on it.
    void failCurrent();
    void dropList();

    QList<AudioSource> _sources;
    PlayOrder _order;
    LoopMode _loop = LoopMode::Off;
    std::optional<int> _current;
    bool _playing = false;
    ProcessingState _state = ProcessingState::Idle;
    double _volume = 1.0;
    int _loads = 0;
    std::map<int, QPromise<QString>> _heldLoads;
};
