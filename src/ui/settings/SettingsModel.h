#pragma once

#include "playback/PlayerProvider.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// The settings screen's own state: the sleep-timer card (the chosen minutes, collapsed or expanded,
// the countdown while a timer runs) with its dial's drag, the page's scroll lock while a finger is on
// the dial, and the texts the screen shows. Everything else on the screen reads and changes the
// player directly.
class SettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlayerProvider* player READ player WRITE setPlayer NOTIFY playerChanged REQUIRED)
    Q_PROPERTY(int minutes READ minutes NOTIFY minutesChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY minutesChanged)
    Q_PROPERTY(QString dialUnit READ dialUnit NOTIFY minutesChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY minutesChanged)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
    Q_PROPERTY(QString remaining READ remaining NOTIFY remainingChanged)
    Q_PROPERTY(bool scrollLocked READ scrollLocked NOTIFY scrollLockedChanged)
    Q_PROPERTY(QString volumeText READ volumeText NOTIFY volumeTextChanged)
    Q_PROPERTY(QString versionName READ versionName CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    Q_PROPERTY(QString developerUrl READ developerUrl CONSTANT)

public:
    static constexpr int initialMinutes = 15;

    explicit SettingsModel(QObject* parent = nullptr);

    PlayerProvider* player() const { return _player; }
    void setPlayer(PlayerProvider* player);

    int minutes() const { return _minutes; }
    QString caption() const;
    QString dialUnit() const;
    // The start button does nothing at 0 minutes.
    bool canStart() const { return _minutes > 0; }
    bool expanded() const { return _expanded; }
    void setExpanded(bool expanded);
    // A sleep timer runs; while it does, the countdown is renewed once a second.
    bool running() const;
    // "04:09" / "1:04:09" until the timer's end; empty while none runs.
    QString remaining() const;
    // True while a finger is on the dial: the page does not scroll.
    bool scrollLocked() const { return _dragging; }
    QString volumeText() const;
    QString versionName() const;
    // "0.1.0 (сборка 1)".
    QString versionText() const;
    QString developerUrl() const;

    // The header row: toggles the dial, only while no timer runs.
    Q_INVOKABLE void toggleExpanded();
    Q_INVOKABLE void startTimer();
    Q_INVOKABLE void cancelTimer();

    // The dial's drag, with the finger's position and the dial's centre in the dial's coordinates.
    // Each move turns the value by the angle between this event and the last; a release, a cancel or
    // the dial's removal end the drag.
    Q_INVOKABLE void dialPress(QPointF point, QPointF centre);
    Q_INVOKABLE void dialMove(QPointF point, QPointF centre);
    Q_INVOKABLE void dialRelease();
    // The dial from the keyboard or a screen reader: the minutes moved by `minutes`, kept within the
    // dial's range.
    Q_INVOKABLE void stepMinutes(int minutes);

signals:
    void playerChanged();
    void minutesChanged();
    void expandedChanged();
    void runningChanged();
    void remainingChanged();
    void scrollLockedChanged();
    void volumeTextChanged();

private:
    void _onSleepTimerChanged();

    QPointer<PlayerProvider> _player;
    QMetaObject::Connection _sleepConnection;
    QMetaObject::Connection _volumeConnection;
    QTimer _ticker;
    int _minutes = initialMinutes;
    bool _expanded = false;
    bool _dragging = false;
    double _value = 0;     // the dial's unrounded value during a drag
    double _lastAngle = 0; // the finger's angle at the previous drag event
};
