#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cmath>
#include <optional>

// Typed reads of one JSON member for the record readers. Each returns:
//  - an empty outer optional when the member has another JSON type (the record read fails),
//  - an engaged outer optional holding an empty inner one when the member is missing or null,
//  - the value otherwise.
namespace json {

template <typename T> using Field = std::optional<std::optional<T>>;

inline Field<QString> text(const QJsonObject& o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::optional<QString>{};
    if (!v.isString())
        return std::nullopt;
    return std::optional<QString>{v.toString()};
}

inline Field<double> number(const QJsonObject& o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::optional<double>{};
    if (!v.isDouble())
        return std::nullopt;
    return std::optional<double>{v.toDouble()};
}

// The integer a JSON number stands for: a whole number within qint64's range (converting any other
// number to qint64 is undefined).
inline std::optional<qint64> wholeNumber(double d)
{
    constexpr double limit = 9223372036854775808.0; // 2^63, exact as a double
    if (!(d >= -limit && d < limit) || d != std::trunc(d))
        return std::nullopt;
    return static_cast<qint64>(d);
}

// JSON has one number type; an integer member holds a number without a fractional part.
inline Field<qint64> integer(const QJsonObject& o, QLatin1StringView key)
{
    const auto n = number(o, key);
    if (!n)
        return std::nullopt;
    if (!*n)
        return std::optional<qint64>{};
    const std::optional<qint64> whole = wholeNumber(**n);
    if (!whole)
        return std::nullopt;
    return std::optional<qint64>{*whole};
}

inline Field<bool> boolean(const QJsonObject& o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::optional<bool>{};
    if (!v.isBool())
        return std::nullopt;
    return std::optional<bool>{v.toBool()};
}

// Any JSON value as text, the way an id is read: numbers without a trailing ".0".
QString anyAsText(const QJsonValue& v);

} // namespace json
