#pragma once

#include <QList>
#include <QString>

#include <array>

// The ten-band graphic equaliser: its bands, its presets and the filters that give its curve.
namespace equaliser {

inline constexpr int bandCount = 10;
using Gains = std::array<double, bandCount>;

// Each band's centre, an octave apart.
inline constexpr std::array<double, bandCount> centresHz{31,   62,   125,  250,  500,
                                                         1000, 2000, 4000, 8000, 16000};
// How far a band is turned up or down, either way.
inline constexpr double maxGainDb = 12.0;
// Each band is one peaking filter an octave wide.
inline constexpr double bandQ = 1.41;

struct Preset
{
    QString id;   // as stored
    QString name; // as shown
    Gains gains;
};

// The presets in the order they are offered, the flat one first; the listener's own curve is not
// among them.
const QList<Preset>& presets();

bool isFlat(const Gains& gains);

// The gain to set on each band's filter so that the whole cascade gives `wanted` at every centre:
// neighbouring bands overlap, and a band set alone would also move its neighbours' centres.
Gains filterGains(const Gains& wanted, double sampleRate);

// The cascade's response at a frequency, in dB, with its filters set to `filterGains`.
double responseDb(const Gains& filterGains, double frequencyHz, double sampleRate);

} // namespace equaliser
