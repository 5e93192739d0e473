/*
 * Converts finger positions into dial minutes and minutes into rings to draw. The functions keep
 * no state, so the caller carries the value and the last angle from one drag step to the next.
 */
#include "ui/settings/DialMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dialMath {

namespace {
constexpr double fullTurn = 2 * std::numbers::pi;
} // namespace

double angleAt(QPointF point, QPointF centre)
{
    // With x first and y negated (screen y grows downwards), 0 lies at the top: a point straight
    // to the right gives atan2(1, 0) = π/2.
    const double a = std::atan2(point.x() - centre.x(), -(point.y() - centre.y()));
    return a < 0 ? a + fullTurn : a;
}

double turned(double value, double lastAngle, double angle)
{
    double step = angle - lastAngle;
    // Crossing 12 o'clock from 6.2 to 0.1 gives a raw step of -6.1, corrected to about +0.18: some
    // 1.7 minutes forward instead of 58 back.
    if (step > std::numbers::pi)
        step -= fullTurn;
    else if (step < -std::numbers::pi)
        step += fullTurn;
    return std::clamp(value + step / fullTurn * minutesPerTurn, 0.0, double(maxMinutes));
}

Rings rings(int minutes)
{
    minutes = std::clamp(minutes, 0, maxMinutes);
    const int hours = minutes / minutesPerTurn;
    const int rest = minutes % minutesPerTurn;
    // A whole hour stays on the ring it has just filled: 180 gives hours 3 and rest 0, so active
    // is 2, still a valid index for three rings.
    const int active = (rest > 0 || hours == 0) ? hours : hours - 1;
    return {hours, active, double(rest) / minutesPerTurn};
}

} // namespace dialMath
