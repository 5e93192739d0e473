/*
 * Writes the gain and the band gains as mpv text, either as a whole filter chain or as commands
 * that change a running one; both rely on the same labels (gain, eq0, eq1 and so on), so a label
 * must be renamed in both places.
 */
#include "playback/SoundChain.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {
// The volume filter gets a factor, not decibels: -6 dB is 10^(-0.3), written 0.501187.
QString factor(double gainDb)
{
    return QString::number(std::pow(10.0, gainDb / 20.0), 'f', 6);
}

QString decibels(double gainDb)
{
    return QString::number(gainDb, 'f', 2);
}
} // namespace

QString SoundChain::filters() const
{
    QStringList parts;
    if (gainDb)
        parts.append(u"@gain:lavfi=[volume=volume=%1]"_s.arg(factor(*gainDb)));
    if (equaliser) {
        // One labelled filter per band: mpv sends a command to a label, and each band moves alone.
        for (int band = 0; band < equaliser::bandCount; ++band)
            parts.append(u"@eq%1:lavfi=[equalizer=f=%2:t=q:w=%3:g=%4]"_s.arg(band)
                             .arg(equaliser::centresHz[band])
                             .arg(equaliser::bandQ)
                             .arg(decibels((*equaliser)[band])));
    }
    return parts.join(u',');
}

std::optional<QList<QVariantList>> SoundChain::commandsFrom(const SoundChain& before) const
{
    // A command reaches a filter that runs but cannot add or remove one.
    if (gainDb.has_value() != before.gainDb.has_value() ||
        equaliser.has_value() != before.equaliser.has_value())
        return std::nullopt;
    QList<QVariantList> commands;
    // Compared as rounded text: 1.001 and 1.004 are both 1.00, so nothing is sent.
    if (gainDb && decibels(*gainDb) != decibels(*before.gainDb))
        commands.append({u"af-command"_s, u"gain"_s, u"volume"_s, factor(*gainDb)});
    if (equaliser) {
        for (int band = 0; band < equaliser::bandCount; ++band) {
            const QString now = decibels((*equaliser)[band]);
            if (now != decibels((*before.equaliser)[band]))
                commands.append({u"af-command"_s, u"eq%1"_s.arg(band), u"g"_s, now});
        }
    }
    return commands;
}
