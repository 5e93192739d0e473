/*
 * Turns durations and counts into display text, and cuts and strips names that come from outside.
 */
#include "core/Format.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString fmtDuration(qint64 ms)
{
    const qint64 seconds = ms > 0 ? ms / 1000 : 0;
    return u"%1:%2"_s.arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
}

QString fmtCount(int n, QStringView one, QStringView few, QStringView many)
{
    const int last = n % 10;
    const int lastTwo = n % 100;
    QStringView word = many;
    // The last two digits decide the exceptions: 111 ends in 1 but also in 11, so it takes `many`,
    // while 22 takes `few`.
    if (last == 1 && lastTwo != 11)
        word = one;
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        word = few;
    return u"%1 %2"_s.arg(n).arg(word);
}

QString Format::tracks(int n)
{
    return fmtCount(n, u"трек", u"трека", u"треков");
}

QString withoutBidiControls(QString name)
{
    name.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return u == 0x200E || u == 0x200F || u == 0x061C || (u >= 0x202A && u <= 0x202E) ||
               (u >= 0x2066 && u <= 0x2069);
    });
    return name;
}

QString bounded(QString text, qsizetype limit)
{
    if (text.size() <= limit)
        return text;
    qsizetype end = std::max<qsizetype>(limit, 0);
    // A cut right after a high surrogate would leave half a character, so the result is then one
    // unit shorter than the limit.
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    text.truncate(end);
    return text;
}

QString outsideName(QString name)
{
    // Cutting first means the scan for controls covers at most kNameLength units.
    return withoutBidiControls(bounded(std::move(name), kNameLength));
}
