#pragma once

#include "playback/LyricLine.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <variant>

// The lyrics record as the service answers it and the downloads folder keeps it.
class Lyrics
{
    Q_GADGET
    QML_VALUE_TYPE(lyrics)
    Q_PROPERTY(bool found MEMBER found CONSTANT)
    Q_PROPERTY(bool synced MEMBER synced CONSTANT)
    Q_PROPERTY(QList<LyricLine> lines MEMBER lines CONSTANT)

public:
    // How the lines' texts are read: the phone views trim them and leave out the blank ones; the
    // desktop player view shows them as the record gives them.
    enum class Texts { Trimmed, AsGiven };

    bool found = false;  // only the JSON value true counts
    bool synced = false; // only the JSON value true counts
    // In the record's order, never sorted.
    QList<LyricLine> lines;

    // Why an answer gives no lyrics to show: nothing was found (or no answer came), or the record
    // says found but does not read.
    enum class Missing { NotFound, Unreadable };

    // Empty when "lines" is not an array, a line is not an object, a "text" is not text or a
    // "time" is not a number.
    static std::optional<Lyrics> fromJson(const QJsonObject& json, Texts texts = Texts::Trimmed);
    // The lyrics of an answer (or a stored record) that says found and reads whole; otherwise why
    // there are none to show.
    static std::variant<Lyrics, Missing> fromAnswer(const std::optional<QJsonObject>& answer,
                                                    Texts texts = Texts::Trimmed);

    // The phone views' texts of lines read as given: trimmed, the blank ones left out.
    static QList<LyricLine> trimmed(QList<LyricLine> lines);

    // Timed when at least one line starts after 0 s.
    static bool isTimed(const QList<LyricLine>& lines);
    // The line that is sung at the position: the last one whose time has come before the first
    // line whose time lies ahead; line 0 before the first timed line, and always for untimed lines.
    static int currentLine(const QList<LyricLine>& lines, qint64 positionMs);
    // The desktop view's rule for synced lyrics: the last line whose time has come before the first
    // line whose time lies ahead, and -1 while the first line's time has not come (or no lines).
    static int syncedLine(const QList<LyricLine>& lines, qint64 positionMs);
    // The whole seconds left (3, 2 or 1) while the first line is at most 3 s ahead; 0 otherwise.
    static int countdown(const QList<LyricLine>& lines, qint64 positionMs);
};
