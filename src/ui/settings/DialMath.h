#pragma once

#include <QPointF>

// The sleep-timer dial's geometry: 0..180 minutes, one turn is 60 minutes, three rings for the
// first, second and third hour. Angles are in radians, 0 at 12 o'clock, growing clockwise.
namespace dialMath {

inline constexpr int maxMinutes = 180;
inline constexpr int minutesPerTurn = 60;

// The angle of `point` around `centre`, in 0..2π.
double angleAt(QPointF point, QPointF centre);

// One drag step: the finger moved from `lastAngle` to `angle`. The step is taken the short way
// round (−π..π), so turning past a bound holds the value there and turning back moves it at once.
// Returns the new unrounded value, clamped to 0..180.
double turned(double value, double lastAngle, double angle);

struct Rings
{
    int full = 0;          // rings drawn full (the whole hours)
    int active = 0;        // the ring with the arc and the knob
    double fraction = 0.0; // the arc on the active ring and the knob's place, in turns
};
// What the dial draws for `minutes`: 75 → one full ring and a quarter of the second, knob at 3
// o'clock on it; 60 → the first ring full, knob at 12 o'clock on it.
Rings rings(int minutes);

} // namespace dialMath
