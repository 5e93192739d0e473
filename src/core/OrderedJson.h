#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <utility>

// A JSON object written with its members in insertion order. QJsonObject sorts its keys, but the
// saved player state, meta.json and request bodies have a fixed member order.
class OrderedJsonObject
{
public:
    OrderedJsonObject& insert(const QString& key, const QJsonValue& value);
    OrderedJsonObject& insert(const QString& key, const OrderedJsonObject& value);
    // An array whose elements are ordered objects.
    OrderedJsonObject& insert(const QString& key, const QList<OrderedJsonObject>& elements);
    // A value already written as compact JSON text (by encode()), taken as it is.
    OrderedJsonObject& insertEncoded(const QString& key, QByteArray json);

    // Compact UTF-8 JSON text.
    QByteArray toJson() const;

    static QByteArray encode(const QJsonValue& value);
    static QByteArray encode(const QList<OrderedJsonObject>& elements);
    // An array of ordered objects, each made from its item only while it is written: a long list
    // never exists a second time as objects.
    template <typename Items, typename ToObject>
    static QByteArray encodeEach(const Items& items, ToObject toObject)
    {
        QByteArray out = "[";
        bool first = true;
        for (const auto& item : items) {
            if (!first)
                out += ',';
            first = false;
            out += toObject(item).toJson();
        }
        out += ']';
        return out;
    }

private:
    QList<std::pair<QString, QByteArray>> _members; // key and the value's JSON text
};
