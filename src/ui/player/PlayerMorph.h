#pragma once

#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

// The phone player's morph between the docked mini-player (0) and the full player (1). Taps,
// drags on the mini-player and drags on the full player all move this one value; open and close
// animate it with an ease-out curve, and a released drag settles by its velocity or position.
class PlayerMorph : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(double value READ value NOTIFY valueChanged)

public:
    static constexpr int kOpenMs = 340;
    static constexpr int kCloseMs = 300;
    // Fling speeds above this (pixels per second) decide the direction by themselves.
    static constexpr double kFlingSpeed = 300;
    // A slow release opens when the player is further open than this, else closes.
    static constexpr double kOpenThreshold = 0.35;
    // A tap opens only while the player is docked or nearly so.
    static constexpr double kTapLimit = 0.1;

    explicit PlayerMorph(QObject* parent = nullptr);

    double value() const { return _value; }

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    // Opens when nearly docked; returns whether it did.
    Q_INVOKABLE bool tap();
    // The finger moved by `delta` pixels (positive downwards) over a drag whose full travel, from
    // docked to open, is `travel` pixels.
    Q_INVOKABLE void dragBy(double delta, double travel);
    // The finger left with a vertical `velocity` in pixels per second (positive downwards).
    Q_INVOKABLE void endDrag(double velocity);

signals:
    void valueChanged();

private:
    void _animateTo(double target, int durationMs);
    void _setValue(double value);

    double _value = 0;
    QVariantAnimation _animation;
};
