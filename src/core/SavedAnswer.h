#pragma once

#include "core/Settings.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

// A service answer kept in the store for when the service cannot be reached: what a screen last
// received, when, and for which user, as one JSON record {"user", "fetchedAt", "value"} under its own
// key. Another user's record, a damaged one or a value of another type reads as none; the store
// writes it off the UI thread.
struct SavedAnswer
{
    QJsonValue value;
    QDateTime fetchedAt; // UTC

    // `valueJson` is the answer's value as compact JSON text.
    static void write(KeyValueStore& store, const SettingKey<QByteArray>& key, const QString& user,
                      const QByteArray& valueJson, const QDateTime& fetchedAt);
    [[nodiscard]] static std::optional<SavedAnswer>
    read(const KeyValueStore& store, const SettingKey<QByteArray>& key, const QString& user);
};
