#pragma once

#include <algorithm>
#include <cmath>

// A track's loudness as measured from its decoded audio (EBU R 128).
struct Loudness
{
    // The output never peaks above this, so that a quiet track raised to the target never clips.
    static constexpr double truePeakCeilingDb = -1.0;

    // What a track not measured yet is taken to be until it is: a loud master peaking at full scale.
    static constexpr double typicalLufs = -9.0;
    static constexpr double typicalTruePeakDb = 0.0;

    double integratedLufs = 0;
    double truePeakDb = 0; // dBTP, the highest of its channels

    // The gain that brings it to `targetLufs`, no more than keeps its true peak under the ceiling;
    // none for silence (below the measurement's own gate at -70 LUFS).
    double gainTo(double targetLufs) const
    {
        if (!(integratedLufs > -70.0))
            return 0;
        const double toTarget = targetLufs - integratedLufs;
        return std::isfinite(truePeakDb) ? std::min(toTarget, truePeakCeilingDb - truePeakDb) : toTarget;
    }
};
