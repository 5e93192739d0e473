/*
 * Turns a lyrics record into lines and finds the line that belongs to a playback position.
 * fromAnswer() checks that something was found before fromJson() reads the record, and one bad
 * line rejects the whole record. currentLine(), syncedLine() and countdown() share one search,
 * which stops at the first line still ahead, and differ in what they make of its -1.
 */
#include "playback/Lyrics.h"

#include "core/Format.h"
#include "core/JsonRead.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

std::optional<Lyrics> Lyrics::fromJson(const QJsonObject& json, Texts texts)
{
    Lyrics lyrics;
    lyrics.found = json.value("found"_L1) == QJsonValue(true);
    lyrics.synced = json.value("synced"_L1) == QJsonValue(true);

    const QJsonValue lines = json.value("lines"_L1);
    // A record without lines is valid and simply has none.
    if (lines.isUndefined() || lines.isNull())
        return lyrics;
    if (!lines.isArray())
        return std::nullopt;
    for (const QJsonValue& element : lines.toArray()) {
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject line = element.toObject();
        const auto text = json::text(line, "text"_L1);
        const auto time = json::number(line, "time"_L1);
        // The outer optional is empty for a value of the wrong type, the inner one for no value,
        // which is read as 0 s or empty text.
        if (!text || !time)
            return std::nullopt;
        lyrics.lines.append(LyricLine{time->value_or(0.0), bounded(text->value_or(QString()), kTextLength)});
    }
    if (texts == Texts::Trimmed)
        lyrics.lines = trimmed(std::move(lyrics.lines));
    return lyrics;
}

QList<LyricLine> Lyrics::trimmed(QList<LyricLine> lines)
{
    for (LyricLine& line : lines)
        line.text = line.text.trimmed();
    // Dropping lines shifts the indexes, so a line index holds only for the list it was computed
    // from.
    lines.removeIf([](const LyricLine& line) { return line.text.isEmpty(); });
    return lines;
}

std::variant<Lyrics, Lyrics::Missing> Lyrics::fromAnswer(const std::optional<QJsonObject>& answer,
                                                         Texts texts)
{
    if (!answer || answer->value("found"_L1) != QJsonValue(true))
        return Missing::NotFound;
    std::optional<Lyrics> lyrics = fromJson(*answer, texts);
    if (!lyrics)
        return Missing::Unreadable;
    return std::move(*lyrics);
}

bool Lyrics::isTimed(const QList<LyricLine>& lines)
{
    return std::any_of(lines.cbegin(), lines.cend(), [](const LyricLine& line) { return line.time > 0; });
}

namespace {
// The index before the first line whose time lies ahead of the position; the last index when none
// does, -1 when the first one does.
int lineBeforeNextTime(const QList<LyricLine>& lines, qint64 positionMs)
{
    const double seconds = double(positionMs) / 1000.0;
    for (int i = 0; i < lines.size(); ++i) {
        // A line starting exactly at the position has come: with lines at 5 and 10 s, 10000 ms
        // gives 1, 9999 ms gives 0 and 4000 ms gives -1.
        if (lines[i].time > seconds)
            return i - 1;
    }
    return int(lines.size()) - 1;
}
} // namespace

int Lyrics::currentLine(const QList<LyricLine>& lines, qint64 positionMs)
{
    // Without this, untimed lines, all at 0 s, would give the last line.
    if (!isTimed(lines))
        return 0;
    return std::max(lineBeforeNextTime(lines, positionMs), 0);
}

int Lyrics::syncedLine(const QList<LyricLine>& lines, qint64 positionMs)
{
    return lineBeforeNextTime(lines, positionMs);
}

int Lyrics::countdown(const QList<LyricLine>& lines, qint64 positionMs)
{
    // The search gives -1 for an empty list too, so emptiness is tested before first() is used.
    if (lines.isEmpty() || syncedLine(lines, positionMs) != -1)
        return 0;
    const double ahead = lines.first().time - double(positionMs) / 1000.0;
    // Rounded up: 2.5 s ahead shows 3, while 3.1 s shows nothing yet.
    return ahead > 0 && ahead <= 3 ? int(std::ceil(ahead)) : 0;
}
