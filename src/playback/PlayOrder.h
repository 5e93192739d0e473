#pragma once

#include "playback/AudioPlayer.h"

#include <QList>
#include <QRandomGenerator>

#include <optional>

// The order in which the items of a source list play: their own order, or a shuffled one that
// starts with the item that was current when shuffle was turned on. Positions are places in the
// play order; sources are indexes into the source list.
class PlayOrder
{
public:
    explicit PlayOrder(QRandomGenerator* random = QRandomGenerator::global()) : _random(random) {}

    // A new list of `count` items; when shuffled, `first` opens the order.
    void reset(int count, bool shuffled, int first);
    // Reorders around `current`, which stays where the listener is: first of a new shuffled
    // order, or at its own place when shuffle goes off.
    void setShuffled(bool shuffled, int current);
    // Adds the next source of the list; shuffled, it lands at a random place after `current`.
    // Returns its position.
    int append(int current);
    void clear() { _sources.clear(); }

    bool isShuffled() const { return _shuffled; }
    int size() const { return int(_sources.size()); }
    int sourceAt(int position) const { return _sources.at(position); }
    int positionOf(int source) const { return int(_sources.indexOf(source)); }
    const QList<int>& sources() const { return _sources; }

    std::optional<int> next(int current, AudioPlayer::LoopMode loop) const;
    std::optional<int> previous(int current, AudioPlayer::LoopMode loop) const;

private:
    void shuffleAfterFirst();

    QRandomGenerator* _random;
    QList<int> _sources;
    bool _shuffled = false;
};
