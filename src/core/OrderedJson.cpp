/*
 * Builds a JSON object as a list of keys and already encoded values, which toJson() joins in
 * insertion order. Values become text on insertion, so a later change to a nested object does not
 * show here. A key inserted twice is written twice.
 */
#include "core/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const QJsonValue& value)
{
    _members.append({key, encode(value)});
    return *this;
}

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const OrderedJsonObject& value)
{
    _members.append({key, value.toJson()});
    return *this;
}

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const QList<OrderedJsonObject>& elements)
{
    _members.append({key, encode(elements)});
    return *this;
}

OrderedJsonObject& OrderedJsonObject::insertEncoded(const QString& key, QByteArray json)
{
    _members.append({key, std::move(json)});
    return *this;
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray out = "{";
    bool first = true;
    for (const auto& [key, text] : _members) {
        if (!first)
            out += ',';
        first = false;
        // Encoding the key as a JSON string adds its quotes and escapes.
        out += encode(QJsonValue(key));
        out += ':';
        out += text;
    }
    out += '}';
    return out;
}

QByteArray OrderedJsonObject::encode(const QJsonValue& value)
{
    // QJsonDocument writes only arrays and objects: wrap the value and cut the brackets off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // The number 5 becomes [5] and is cut back to 5.
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray OrderedJsonObject::encode(const QList<OrderedJsonObject>& elements)
{
    // The elements are ordered objects already, so the callback passes each one on by reference,
    // uncopied.
    return encodeEach(elements,
                      [](const OrderedJsonObject& element) -> const OrderedJsonObject& { return element; });
}
