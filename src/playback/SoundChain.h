#pragma once

#include "playback/Equaliser.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// What mpv's audio filters do to an item: the gain that brings it to the listener's loudness, and
// the equaliser's filters. With neither there is no filter at all.
struct SoundChain
{
    std::optional<double> gainDb;
    // The gain of each band's filter (equaliser::filterGains), not the curve the listener set.
    std::optional<equaliser::Gains> equaliser;

    // mpv's "af" value; empty for no filter.
    QString filters() const;
    // The mpv commands that change a running chain built from `before` into this one while it plays,
    // keeping each filter's state (no gap, no click); none when the filters themselves differ.
    std::optional<QList<QVariantList>> commandsFrom(const SoundChain& before) const;

    bool operator==(const SoundChain&) const = default;
};
