#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The home screen's greeting for the time of day, which follows the clock while the program runs:
// it is read again at the next change of the part of the day, and at least once a minute (a timer
// does not count the time a computer sleeps). Only a change of the text is announced.
class Greeting : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    using Clock = std::function<QDateTime()>;

    explicit Greeting(QObject* parent = nullptr);

    QString text() const { return _text; }

    // The greeting for a local time of day.
    static QString textAt(QTime time);

    // Tests read the time from their own clock; the text is read from it at once.
    void setClock(Clock clock);
    // Reads the clock again and sets the timer for the next reading.
    void update();
    // How long until the next reading.
    int nextUpdateMs() const { return _timer.interval(); }

signals:
    void textChanged();

private:
    Clock _clock;
    QTimer _timer;
    QString _text;
};
