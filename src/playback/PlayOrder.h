#pragma once

#include "playback/AudioPlayer.h"

#include <QList>
#include <QRandomGenerator>

#include <optional>

// The order in which the items of a source list play: their own order, or a shuffled one that
// starts with the item that was current when shuffle was turned on. Positions are places in the
// play order; sources are indexes into the source list. The list may be edited: items inserted,
// taken out or moved; source indexes follow the list.
class PlayOrder
{
public:
    using Placement = AudioPlayer::Placement;

    explicit PlayOrder(QRandomGenerator* random = QRandomGenerator::global()) : _random(random) {}

    // A new list of `count` items; when shuffled, `first` opens the order.
    void reset(int count, bool shuffled, int first);
    // Reorders around `current`, which stays where the listener is: first of a new shuffled
    // order, or at its own place when shuffle goes off.
    void setShuffled(bool shuffled, int current);
    // `count` new sources at list index `source` (the sources from there on move up); `current` is
    // the current source as it was before. Unshuffled they play where they are in the list.
    void insert(int source, int count, int current, Placement placement);
    // Takes a source out of the order (the later ones move down).
    void remove(int source);
    // The list moved source `from` to `to`. Unshuffled the order is the list again; shuffled, every
    // item keeps its place in the order.
    void move(int from, int to);
    // Where a list index goes when the list moves its item `from` to `to`.
    static int movedSource(int source, int from, int to);
    void clear()
    {
        _sources.clear();
        _nextEnd = 0;
    }

    bool isShuffled() const { return _shuffled; }
    int size() const { return int(_sources.size()); }
    int sourceAt(int position) const { return _sources.at(position); }
    int positionOf(int source) const { return int(_sources.indexOf(source)); }
    const QList<int>& sources() const { return _sources; }

    std::optional<int> next(int current, AudioPlayer::LoopMode loop) const;
    std::optional<int> previous(int current, AudioPlayer::LoopMode loop) const;
    // What follows `current` when it goes away: the next item, wrapping only when the whole list loops
    // (an item looping itself does not hold this).
    std::optional<int> successor(int current, AudioPlayer::LoopMode loop) const;

private:
    void shuffleAfterFirst();

    QRandomGenerator* _random;
    QList<int> _sources;
    bool _shuffled = false;
    int _nextEnd = 0; // shuffled: the position after the latest item placed next
};
