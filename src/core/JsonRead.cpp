/*
 * Turns a JSON value into text according to its type; arrays and objects become compact JSON.
 */
#include "core/JsonRead.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace json {

QString anyAsText(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // 5.0 becomes "5"; a number that is fractional or outside qint64's range falls through to
        // the line below.
        if (const std::optional<qint64> whole = wholeNumber(d))
            return QString::number(*whole);
        // 17 significant digits are enough to read the same double back.
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

} // namespace json
