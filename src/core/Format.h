#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Whole minutes (not padded, not wrapped at 60), ":" and the remaining whole seconds with two
// digits: 0 → "0:00", 225 s → "3:45", 4525 s → "75:25"; fractions of a second are dropped and
// negative durations read as 0.
QString fmtDuration(qint64 ms);

// A count and its noun in the form Russian gives that number: `one` after 1, 21, 101 (not 11),
// `few` after 2–4, 22–24 (not 12–14), `many` after the rest and 0: 1 трек, 3 трека, 11 треков.
QString fmtCount(int n, QStringView one, QStringView few, QStringView many);

// A name from outside (a user name, display name, track title or artist) without the control
// characters that reorder text (U+200E, U+200F, U+061C, U+202A–U+202E, U+2066–U+2069), so a name
// shows its characters in the order they were written and cannot pass for another.
QString withoutBidiControls(QString name);

// The most characters a text from outside (the service, the store, a music file) keeps once read:
// a name (user or display name, track title, artist) kNameLength, a longer text (a bio, release
// notes, an error's text, a lyric line) kTextLength. Longer texts are cut where they are read, so
// that no view lays out megabytes on the UI thread.
inline constexpr qsizetype kNameLength = 4096;
inline constexpr qsizetype kTextLength = 16384;

// `text` cut to at most `limit` characters (UTF-16 units), never between the two halves of a
// surrogate pair.
QString bounded(QString text, qsizetype limit);

// A name from outside as it is kept: bounded to kNameLength, without the controls that reorder text.
QString outsideName(QString name);

// Text formats for QML.
class Format : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString duration(qint64 ms) { return fmtDuration(ms); }
    // "1 трек", "2 трека", "5 треков".
    Q_INVOKABLE static QString tracks(int n);
};
