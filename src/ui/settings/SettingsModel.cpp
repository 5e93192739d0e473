/*
 * Joins the sleep-timer card to the player's timer. The dial and the keyboard change the chosen
 * minutes, startTimer hands them to the player, and the running state is read back from the
 * timer's end time instead of being stored here. A change of that end time starts or stops a
 * one-second ticker that makes the countdown be read again. A drag goes press, moves, release, and
 * its flag doubles as the page's scroll lock.
 */
#include "ui/settings/SettingsModel.h"

#include "core/BuildInfo.h"
#include "ui/settings/DialMath.h"
#include "ui/settings/SettingsFormat.h"

#include <QtMath>

#include <algorithm>

using namespace Qt::StringLiterals;

SettingsModel::SettingsModel(QObject* parent) : QObject(parent)
{
    _ticker.setInterval(1000);
    // The tick stores nothing: it announces a change, and remaining() works out the time left from
    // the clock, so late ticks add up to no error.
    connect(&_ticker, &QTimer::timeout, this, &SettingsModel::remainingChanged);
}

void SettingsModel::setPlayer(PlayerProvider* player)
{
    if (player == _player)
        return;
    // The old player's connections are cut first, or its timer and volume would go on driving this
    // screen.
    disconnect(_sleepConnection);
    disconnect(_volumeConnection);
    _player = player;
    if (_player) {
        _sleepConnection =
            connect(_player->sleepTimer(), &SleepTimer::endsAtChanged, this, &SettingsModel::_onSleepTimerChanged);
        _volumeConnection =
            connect(_player, &PlayerProvider::volumeChanged, this, &SettingsModel::volumeTextChanged);
    }
    emit playerChanged();
    emit volumeTextChanged();
    // Runs for a null player too, so that the ticker stops and the countdown empties when the
    // player is taken away.
    _onSleepTimerChanged();
}

QString SettingsModel::caption() const
{
    return settingsFormat::sleepCaption(_minutes);
}

QString SettingsModel::dialUnit() const
{
    return settingsFormat::dialUnit(_minutes);
}

void SettingsModel::setExpanded(bool expanded)
{
    if (expanded == _expanded)
        return;
    _expanded = expanded;
    emit expandedChanged();
}

bool SettingsModel::running() const
{
    // The timer's end time is optional; having one means that it runs.
    return _player && _player->sleepTimer()->endsAt().has_value();
}

QString SettingsModel::remaining() const
{
    if (!running())
        return {};
    return settingsFormat::remainingText(
        settingsFormat::secondsUntil(*_player->sleepTimer()->endsAt(), QDateTime::currentDateTime()));
}

QString SettingsModel::volumeText() const
{
    return settingsFormat::volumePercent(_player ? _player->volume() : 0.0);
}

QString SettingsModel::versionName() const
{
    return buildInfo::versionName();
}

QString SettingsModel::versionText() const
{
    return u"%1 (сборка %2)"_s.arg(buildInfo::versionName()).arg(buildInfo::buildNumber());
}

QString SettingsModel::developerUrl() const
{
    return buildInfo::developerUrl();
}

void SettingsModel::toggleExpanded()
{
    if (!running())
        setExpanded(!_expanded);
}

void SettingsModel::startTimer()
{
    // The timer takes milliseconds: 15 minutes become 900000. The check is repeated here, so a
    // call at 0 minutes starts nothing even if the button's state is ignored.
    if (_player && canStart())
        _player->sleepTimer()->start(qint64(_minutes) * 60 * 1000);
}

void SettingsModel::cancelTimer()
{
    if (_player)
        _player->sleepTimer()->cancel();
}

void SettingsModel::dialPress(QPointF point, QPointF centre)
{
    // A drag starts from the whole minutes shown, so no fraction left from an earlier drag carries
    // over. A press changes no minutes by itself; it sets the angle that the first move is
    // measured from.
    _value = _minutes;
    _lastAngle = dialMath::angleAt(point, centre);
    if (!_dragging) {
        _dragging = true;
        emit scrollLockedChanged();
    }
}

void SettingsModel::dialMove(QPointF point, QPointF centre)
{
    if (!_dragging)
        return;
    const double angle = dialMath::angleAt(point, centre);
    // The unrounded value is carried between moves. Rounding it at each step would lose slow
    // turns: three moves of 0.3 minutes would add nothing instead of 0.9.
    _value = dialMath::turned(_value, _lastAngle, angle);
    _lastAngle = angle;
    const int rounded = qRound(_value);
    if (rounded != _minutes) {
        _minutes = rounded;
        emit minutesChanged();
    }
}

void SettingsModel::stepMinutes(int minutes)
{
    const int stepped = std::clamp(_minutes + minutes, 0, dialMath::maxMinutes);
    if (stepped == _minutes)
        return;
    _minutes = stepped;
    emit minutesChanged();
}

void SettingsModel::dialRelease()
{
    if (!_dragging)
        return;
    _dragging = false;
    emit scrollLockedChanged();
}

void SettingsModel::_onSleepTimerChanged()
{
    if (running())
        _ticker.start();
    else
        _ticker.stop();
    // Sent at once, so the countdown appears or empties without waiting for the first tick.
    emit runningChanged();
    emit remainingChanged();
}
