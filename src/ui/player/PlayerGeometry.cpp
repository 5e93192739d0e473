/*
 * Stateless layout arithmetic for the player screens, in which every result depends on the
 * arguments alone.
 */
#include "ui/player/PlayerGeometry.h"

#include <algorithm>
#include <cmath>

qreal PlayerGeometry::phoneCoverSide(qreal pageWidth, qreal coverAreaHeight)
{
    return std::min(std::clamp(pageWidth - 40, 120.0, 560.0), std::clamp(coverAreaHeight, 120.0, 560.0));
}

QPointF PlayerGeometry::volumePanelPosition(qreal chipX, qreal chipY, qreal chipWidth, qreal windowWidth)
{
    constexpr qreal kWidth = 240, kHeight = 56, kEdge = 8;
    // A 40 px chip at x = 700 in an 800 px window wants 600, but the right edge allows 552.
    const qreal left = chipX + chipWidth / 2 - kWidth / 2;
    // std::clamp needs lo <= hi; a window narrower than the panel keeps it at the left edge.
    const qreal x = std::max(kEdge, std::min(left, windowWidth - kWidth - kEdge));
    return {x, chipY - kHeight - kEdge};
}

qreal PlayerGeometry::lyricsColumnWidth(qreal bodyWidth)
{
    return std::clamp(0.38 * (bodyWidth - 56), 260.0, 460.0);
}

qreal PlayerGeometry::desktopCoverSide(qreal columnHeight, qreal columnWidth)
{
    // The width is applied after the bounds, so a narrow column can bring the side below 120.
    return std::min(std::clamp(columnHeight - 300, 120.0, 440.0), columnWidth);
}

qreal PlayerGeometry::progressFraction(qint64 positionMs, qint64 durationMs, qreal length,
                                       qreal devicePixelRatio)
{
    if (durationMs < 1)
        return 0;
    const qreal fraction = std::clamp(qreal(positionMs) / qreal(durationMs), 0.0, 1.0);
    // A 100 px bar at ratio 2 has 200 device pixels: 1234 of 10000 ms is 24.68 of them, rounded to
    // 25, giving 0.125.
    const qreal pixels = length * std::max(devicePixelRatio, 1.0);
    return pixels > 0 ? std::round(fraction * pixels) / pixels : fraction;
}
