/*
 * Works out how ten overlapping peaking filters add up and finds the filter gains whose sum meets
 * a wanted curve. responseDb() adds the bands' responses in decibels, and filterGains() asks it at
 * each centre, round after round, to correct its guess. Apart from the constant preset list
 * nothing is kept between calls.
 */
#include "playback/Equaliser.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

using namespace Qt::StringLiterals;

namespace equaliser {

const QList<Preset>& presets()
{
    static const QList<Preset> all{
        {u"flat"_s, u"Ровно"_s, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {u"bass"_s, u"Больше басов"_s, {6, 5, 4, 2, 0, 0, 0, 0, 0, 0}},
        {u"treble"_s, u"Больше высоких"_s, {0, 0, 0, 0, 0, 1, 2, 4, 5, 6}},
        {u"vocal"_s, u"Голос"_s, {-3, -2, -1, 1, 3, 4, 3, 1, 0, -1}},
        {u"rock"_s, u"Рок"_s, {4, 3, 2, 0, -1, -1, 1, 2, 3, 4}},
        {u"electronic"_s, u"Электроника"_s, {5, 4, 1, 0, -2, 1, 0, 1, 4, 5}},
        {u"quiet"_s, u"Тихий вечер"_s, {-2, -1, 0, 0, 0, 0, -1, -2, -3, -4}},
    };
    return all;
}

bool isFlat(const Gains& gains)
{
    // A gain of 0.04 dB still counts as flat; 0.05 does not.
    return std::all_of(gains.cbegin(), gains.cend(), [](double gain) { return std::abs(gain) < 0.05; });
}

namespace {
// One band's filter at a frequency: the peaking biquad ffmpeg's "equalizer" builds (width as Q).
std::complex<double> bandResponse(double centreHz, double gainDb, double frequencyHz, double sampleRate)
{
    // The quotient below comes to a squared at the centre, hence 40 and not 20: 6 dB gives a =
    // 1.41 and an amplitude of about 2.
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * std::numbers::pi * centreHz / sampleRate;
    const double alpha = std::sin(w0) / (2.0 * bandQ);
    const double cosW0 = std::cos(w0);
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * frequencyHz / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    return (1.0 + alpha * a - 2.0 * cosW0 * z1 + (1.0 - alpha * a) * z2) /
           (1.0 + alpha / a - 2.0 * cosW0 * z1 + (1.0 - alpha / a) * z2);
}
} // namespace

double responseDb(const Gains& filterGains, double frequencyHz, double sampleRate)
{
    double db = 0;
    for (int band = 0; band < bandCount; ++band) {
        // At exactly 0 dB numerator and denominator are equal and the band adds nothing, so it is
        // skipped.
        if (filterGains[band] != 0)
            db += 20.0 * std::log10(std::abs(
                             bandResponse(centresHz[band], filterGains[band], frequencyHz, sampleRate)));
    }
    return db;
}

Gains filterGains(const Gains& wanted, double sampleRate)
{
    // Each round moves every filter by what its centre still misses. A band reaches its neighbours'
    // centres with well under half its gain, so the misses shrink every round.
    Gains gains = wanted;
    for (int round = 0; round < 40; ++round) {
        Gains next = gains;
        double worst = 0;
        for (int band = 0; band < bandCount; ++band) {
            const double miss = wanted[band] - responseDb(gains, centresHz[band], sampleRate);
            worst = std::max(worst, std::abs(miss));
            // Filters may go to 24 dB, twice a band's range, because neighbours set the other way
            // pull a centre back. Writing to next keeps every miss in a round measured against the
            // same gains.
            next[band] = std::clamp(gains[band] + miss, -2.0 * maxGainDb, 2.0 * maxGainDb);
        }
        gains = next;
        // The misses belong to the gains before this step. A curve the clamp keeps out of reach
        // ends after 40 rounds.
        if (worst < 0.01)
            break;
    }
    return gains;
}

} // namespace equaliser
