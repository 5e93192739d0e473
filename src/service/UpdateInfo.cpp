#include "service/UpdateInfo.h"

#include "core/Format.h"

#include <QJsonValue>
#include <QTextBoundaryFinder>
#include <QVariant>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace {

bool absent(const QJsonValue& v)
{
    return v.isUndefined() || v.isNull();
}

QString text(const QJsonObject& answer, QLatin1StringView key)
{
    const QJsonValue v = answer.value(key);
    if (absent(v))
        return {};
    if (!v.isString())
        throw UpdateInfo::FormatError("\"" + std::string(key.data(), key.size()) + "\" is not a text");
    return v.toString();
}

// Integers only: the JSON reader keeps a number written without a fraction or exponent as an integer.
qint64 integer(const QJsonObject& answer, QLatin1StringView key)
{
    const QJsonValue v = answer.value(key);
    if (absent(v))
        return 0;
    if (v.toVariant().typeId() != QMetaType::LongLong)
        throw UpdateInfo::FormatError("\"" + std::string(key.data(), key.size()) + "\" is not an integer");
    return v.toInteger();
}

// The notes up to maxNotes, cut where a character ends (never between the halves of a surrogate pair
// or before a combining mark) and then marked with "…".
QString shownNotes(QString notes)
{
    if (notes.size() <= UpdateInfo::maxNotes)
        return notes;
    // The boundaries are found in the part kept (and a few characters after it), not the whole text.
    notes.truncate(UpdateInfo::maxNotes + 8);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, notes);
    characters.setPosition(UpdateInfo::maxNotes - 1);
    if (!characters.isAtBoundary())
        characters.toPreviousBoundary();
    notes.truncate(qMax(characters.position(), qsizetype(0)));
    return notes + u'…';
}

} // namespace

std::optional<UpdateInfo> UpdateInfo::fromJson(const QJsonObject& answer, const QString& baseUrl)
{
    UpdateInfo info;
    const qint64 code = integer(answer, "version_code"_L1);
    if (code < INT_MIN || code > INT_MAX)
        throw FormatError("\"version_code\" is out of range");
    info.versionCode = int(code);
    info.versionName = bounded(text(answer, "version_name"_L1), kNameLength);
    info.notes = shownNotes(text(answer, "notes"_L1));
    info.mandatory = answer.value("mandatory"_L1) == QJsonValue(true);
    const QString path = text(answer, "url"_L1);
    info.sha256 = text(answer, "sha256"_L1);
    info.size = integer(answer, "size"_L1);
    info.signature = text(answer, "signature"_L1);
    if (absent(answer.value("url"_L1)))
        return std::nullopt;
    if (!path.startsWith(u'/') || path.startsWith(u"//"_s) || path.contains(u'\\'))
        throw FormatError("\"url\" is not a path on the service");
    info.url = baseUrl + path;
    return info;
}

bool UpdateInfo::hasUsableDigest() const
{
    if (sha256.size() != 64)
        return false;
    return std::all_of(sha256.cbegin(), sha256.cend(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
}
