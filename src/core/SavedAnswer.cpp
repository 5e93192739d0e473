/*
 * Wraps an answer's JSON together with its user and time, and gives it back only when the record
 * passes the checks in read(). The value is spliced in as text, unparsed, so malformed valueJson
 * would make the whole record unreadable later.
 */
#include "core/SavedAnswer.h"

#include "core/OrderedJson.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

void SavedAnswer::write(KeyValueStore& store, const SettingKey<QByteArray>& key, const QString& user,
                        const QByteArray& valueJson, const QDateTime& fetchedAt)
{
    const QByteArray record = OrderedJsonObject()
                                  .insert(u"user"_s, user)
                                  .insert(u"fetchedAt"_s, fetchedAt.toUTC().toString(Qt::ISODateWithMs))
                                  .insertEncoded(u"value"_s, valueJson)
                                  .toJson();
    settings::write(store, key, record);
}

std::optional<SavedAnswer> SavedAnswer::read(const KeyValueStore& store, const SettingKey<QByteArray>& key,
                                             const QString& user)
{
    std::optional<QByteArray> bytes;
    try {
        bytes = settings::find(store, key);
    } catch (const KeyValueStore::TypeError&) {
        return std::nullopt;
    }
    if (!bytes)
        return std::nullopt;
    // Bytes that do not parse give an empty object, which the checks below turn into none.
    const QJsonObject record = QJsonDocument::fromJson(*bytes).object();
    const QJsonValue owner = record.value("user"_L1);
    const QDateTime fetchedAt =
        QDateTime::fromString(record.value("fetchedAt"_L1).toString(), Qt::ISODateWithMs);
    // A missing user would convert to an empty string and match an empty `user`, hence isString().
    // A stored null value still counts as present.
    if (!owner.isString() || owner.toString() != user || !fetchedAt.isValid() || !record.contains("value"_L1))
        return std::nullopt;
    return SavedAnswer{record.value("value"_L1), fetchedAt.toUTC()};
}
