#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <optional>

// The sleep timer: once started it runs out after the given time and says so with ended(); a new
// start replaces the running one.
class SleepTimer : public QObject
{
    Q_OBJECT

public:
    explicit SleepTimer(QObject* parent = nullptr);

    // When the running timer ends; none while none runs.
    const std::optional<QDateTime>& endsAt() const { return _endsAt; }
    bool running() const { return _timer.isActive(); }

    // A negative time runs out at once.
    void start(qint64 afterMs);
    void cancel();

signals:
    void endsAtChanged();
    // The time is up (endsAt is none again).
    void ended();

private:
    void _setEndsAt(std::optional<QDateTime> endsAt);

    QTimer _timer;
    std::optional<QDateTime> _endsAt;
};
