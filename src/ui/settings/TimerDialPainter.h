#pragma once

#include "appearance/PaintedImageItem.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>

// Draws the sleep-timer dial for a number of minutes: per hour a ring with 60 ticks, full rings for
// the whole hours, an arc and the knob on the active ring (see dialMath::rings). Repaints only when
// the minutes or a colour change.
class TimerDialPainter : public PaintedImageItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int minutes READ minutes WRITE setMinutes NOTIFY minutesChanged)
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY colorsChanged)
    Q_PROPERTY(QColor text READ text WRITE setText NOTIFY colorsChanged)

public:
    explicit TimerDialPainter(QQuickItem* parent = nullptr);

    int minutes() const { return _minutes; }
    void setMinutes(int minutes);
    QColor accent() const { return _accent; }
    void setAccent(const QColor& color);
    QColor text() const { return _text; }
    void setText(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void minutesChanged();
    void colorsChanged();

private:
    int _minutes = 0;
    QColor _accent;
    QColor _text;
};
