#pragma once

#include <QObject>
#include <QPointF>
#include <QtQml/qqmlregistration.h>

// The sizing rules of the player screens, in one place where their tables can be checked.
class PlayerGeometry : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The phone player's cover side: the page width less 40 and the height left for the cover, each
    // bounded to 120 .. 560, whichever is smaller.
    Q_INVOKABLE static qreal phoneCoverSide(qreal pageWidth, qreal coverAreaHeight);
    // Top-left corner of the 240 x 56 volume panel: centred over the chip and kept 8 px inside the
    // window, 8 px of space above the chip.
    Q_INVOKABLE static QPointF volumePanelPosition(qreal chipX, qreal chipY, qreal chipWidth,
                                                   qreal windowWidth);
    // The desktop view's lyrics column: 38 % of the body's width less its paddings, 260 .. 460.
    Q_INVOKABLE static qreal lyricsColumnWidth(qreal bodyWidth);
    // The desktop view's cover side: the column height less 300, 120 .. 440, at most the width.
    Q_INVOKABLE static qreal desktopCoverSide(qreal columnHeight, qreal columnWidth);
    // The played part of a progress bar `length` pixels long, 0 .. 1, in whole device pixels: a
    // position that moved the end by less than one gives the same value, and the bar no new frame.
    // 0 while the duration is under a millisecond; unrounded for a bar without a length.
    Q_INVOKABLE static qreal progressFraction(qint64 positionMs, qint64 durationMs, qreal length,
                                              qreal devicePixelRatio);
};
