#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// Position and length of the current item, announced at most once per 250 ms so the views that
// show progress rebuild at a bounded rate. The values are always the latest, announced or not, and
// an update held back is announced when its 250 ms are over: a paused player reports a seek once, and
// that one report must reach the views.
class PlayerPositionNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The player owns its position notifier")
    Q_PROPERTY(qint64 position READ position NOTIFY changed)
    Q_PROPERTY(qint64 duration READ duration NOTIFY changed)

public:
    static constexpr qint64 minimumIntervalMs = 250;

    // Milliseconds on a monotonic clock: a wall clock set back must not freeze the progress bars.
    using Clock = std::function<qint64()>;

    explicit PlayerPositionNotifier(QObject* parent = nullptr);
    PlayerPositionNotifier(Clock clock, QObject* parent = nullptr);

    qint64 position() const { return _positionMs; }
    qint64 duration() const { return _durationMs; }

    // Stores both values; announces when 250 ms have passed since the last announcement, or else
    // once they have.
    void update(qint64 positionMs, qint64 durationMs);
    // Announces now, and lets the next update announce too.
    void forceNotify();
    // The audio player's reports, taken as update() takes them: a position keeps the length, a
    // length keeps the position, and an unknown length changes nothing.
    void setPosition(qint64 positionMs) { update(positionMs, _durationMs); }
    void setDuration(std::optional<qint64> durationMs);
    // 0 of 0, announced now: a new track starts.
    void reset();

signals:
    void changed();

private:
    void _announce();

    Clock _clock;
    QTimer _heldBack; // announces an update the interval held back
    qint64 _positionMs = 0;
    qint64 _durationMs = 0;
    std::optional<qint64> _lastNotifyMs; // none: the next update announces
};
