#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Whole minutes (not padded, not wrapped at 60), ":" and the remaining whole seconds with two
// digits: 0 → "0:00", 225 s → "3:45", 4525 s → "75:25"; fractions of a second are dropped and
// negative durations read as 0.
QString fmtDuration(qint64 ms);

// A name from outside (a user name, display name, track title or artist) without the control
// characters that reorder text (U+200E, U+200F, U+061C, U+202A–U+202E, U+2066–U+2069), so a name
// shows its characters in the order they were written and cannot pass for another.
QString withoutBidiControls(QString name);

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
