#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One line of lyrics: where it starts, in seconds from the start of the track, and its text
// without surrounding white space.
class LyricLine
{
    Q_GADGET
    QML_VALUE_TYPE(lyricLine)
    Q_PROPERTY(double time MEMBER time CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)

public:
    double time = 0;
    QString text;

    friend bool operator==(const LyricLine&, const LyricLine&) = default;
};
