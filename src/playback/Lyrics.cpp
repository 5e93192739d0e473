#include "playback/Lyrics.h"

#include "core/JsonRead.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

std::optional<Lyrics> Lyrics::fromJson(const QJsonObject& json)
{
    Lyrics lyrics;
    lyrics.found = json.value("found"_L1) == QJsonValue(true);
    lyrics.synced = json.value("synced"_L1) == QJsonValue(true);

    const QJsonValue lines = json.value("lines"_L1);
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
        if (!text || !time)
            return std::nullopt;
        const QString trimmed = text->value_or(QString()).trimmed();
        if (!trimmed.isEmpty())
            lyrics.lines.append(LyricLine{time->value_or(0.0), trimmed});
    }
    return lyrics;
}

bool Lyrics::isTimed(const QList<LyricLine>& lines)
{
    return std::any_of(lines.cbegin(), lines.cend(), [](const LyricLine& line) { return line.time > 0; });
}

int Lyrics::currentLine(const QList<LyricLine>& lines, qint64 positionMs)
{
    if (!isTimed(lines))
        return 0;
    const double seconds = double(positionMs) / 1000.0;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].time > seconds)
            return std::max(i - 1, 0);
    }
    return int(lines.size()) - 1;
}
