/*
 * Moves one value between 0 and 1, by a timed animation or directly under a drag. Both ways end in
 * _setValue(), which announces only real changes, and each stops a running animation first so that
 * the two never compete.
 */
#include "ui/player/PlayerMorph.h"

#include <QEasingCurve>

#include <algorithm>

PlayerMorph::PlayerMorph(QObject* parent) : QObject(parent)
{
    _animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { _setValue(value.toDouble()); });
}

void PlayerMorph::open()
{
    _animateTo(1, kOpenMs);
}

void PlayerMorph::close()
{
    _animateTo(0, kCloseMs);
}

bool PlayerMorph::tap()
{
    if (_value >= kTapLimit)
        return false;
    open();
    return true;
}

void PlayerMorph::dragBy(double delta, double travel)
{
    if (travel <= 0)
        return;
    _animation.stop();
    // Dragging down lowers the value: 100 px of a 400 px travel takes 1 to 0.75.
    _setValue(std::clamp(_value - delta / travel, 0.0, 1.0));
}

void PlayerMorph::endDrag(double velocity)
{
    if (velocity > kFlingSpeed)
        close();
    else if (velocity < -kFlingSpeed)
        open();
    else if (_value > kOpenThreshold)
        open();
    else
        close();
}

void PlayerMorph::_animateTo(double target, int durationMs)
{
    _animation.stop();
    if (_value == target)
        return;
    _animation.setDuration(durationMs);
    // Starting from the current value lets a reversal midway continue without a jump.
    _animation.setStartValue(_value);
    _animation.setEndValue(target);
    _animation.start();
}

void PlayerMorph::_setValue(double value)
{
    if (value == _value)
        return;
    _value = value;
    emit valueChanged();
}
