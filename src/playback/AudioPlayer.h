#pragma once

#include "playback/AudioSource.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcorotask.h>

#include <optional>
#include <stdexcept>

// What the player logic asks of an audio back-end: one source list with an initial item, a play
// order (queue order, or the back-end's own shuffle order), loop modes, transport requests, and
// reports of the current item, state, position, length and errors.
//
// Indexes are always indexes into the source list as it was handed over (appended items follow),
// whatever the play order. Requests other than load() are sent in order and not waited for.
class AudioPlayer : public QObject
{
    Q_OBJECT

public:
    enum class ProcessingState { Idle, Loading, Buffering, Ready, Completed };
    Q_ENUM(ProcessingState)
    enum class LoopMode { Off, All, One };
    Q_ENUM(LoopMode)
    // Where inserted items play when shuffled (unshuffled they play where they are in the list): at
    // random places after the current item, or right after it, past the items inserted so before
    // them that are still ahead, in their order.
    enum class Placement { Anywhere, Next };

    // Why load() failed: the list could not be handed over, or its initial item could not be opened.
    class LoadError : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    using QObject::QObject;

    // Gets the back-end ready to play ahead of the first load, which does it itself when it comes
    // first; nothing to do for a back-end that is always ready.
    virtual void warmUp() {}
    // Replaces the source list and opens `initialIndex` at position zero, paused. Completes when the
    // item is ready to play; throws LoadError when it cannot be opened or a newer load replaced it.
    virtual QCoro::Task<> load(QList<AudioSource> sources, int initialIndex) = 0;
    // Items in the loaded list; 0 when nothing is loaded.
    virtual int sourceCount() const = 0;
    // Edits of the loaded list, made in place: the item that plays goes on undisturbed, and the item
    // after it on the play order is the one the back-end gets ready. Nothing when nothing is loaded.
    // Indexes that the edit shifts are not reported as a change of the current index.
    //
    // Inserts items at list index `index`.
    virtual void insert(int index, const QList<AudioSource>& sources, Placement placement) = 0;
    void append(const AudioSource& source) { insert(sourceCount(), {source}, Placement::Anywhere); }
    // Takes item `index` out. When it is the current one, the item after it on the play order (the
    // first when the whole list loops) becomes current and keeps the playing state; without one the
    // list has ended: the item before it becomes current, paused at its start. The last item left
    // leaves nothing loaded, as stop() does.
    virtual void remove(int index) = 0;
    // Moves item `from` to list index `to`. Unshuffled it plays at its new place; shuffled, its place
    // in the play order stays.
    virtual void move(int from, int to) = 0;
    // Takes out every item but the current one.
    virtual void keepOnlyCurrent() = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    // Drops the source list.
    virtual void stop() = 0;
    // Seeks within the current item, or goes to item `index` and starts it at the position.
    virtual void seek(qint64 positionMs, std::optional<int> index = std::nullopt) = 0;

    virtual bool isPlaying() const = 0;
    virtual std::optional<int> currentIndex() const = 0;
    // The item after / before the current one on the play order. None at the end / start of the
    // order unless the whole list loops (then it wraps); the current item while it loops itself.
    virtual std::optional<int> nextIndex() const = 0;
    virtual std::optional<int> previousIndex() const = 0;

    // 0.0 .. 1.0
    virtual void setVolume(double volume) = 0;
    virtual void setLoopMode(LoopMode mode) = 0;
    virtual void setShuffle(bool enabled) = 0;

signals:
    void currentIndexChanged(int index);
    void stateChanged(bool playing, AudioPlayer::ProcessingState state);
    void positionChanged(qint64 positionMs);
    // None while the length of the current item is not known.
    void durationChanged(std::optional<qint64> durationMs);
    // An error while playing (not the failure of load(), which load() reports itself).
    void playbackError(const QString& message);
};
