#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Whole minutes (not padded, not wrapped at 60), ":" and the remaining whole seconds with two
// digits: 0 → "0:00", 225 s → "3:45", 4525 s → "75:25"; fractions of a second are dropped and
// negative durations read as 0.
QString fmtDuration(qint64 ms);

// Text formats for QML.
class Format : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString duration(qint64 ms) { return fmtDuration(ms); }
};
