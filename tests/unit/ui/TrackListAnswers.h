#pragma once

#include "HttpFixture.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Answers and readings shared by the tests of the models that list tracks.
namespace tracklist {

// A {"<key>": [...]} answer with `count` tracks: ids `prefix` and the position, titles `prefix`, a space
// and the position, artist "A".
inline QByteArray json(const QString& prefix, int count, const QString& key = QStringLiteral("tracks"),
                       int durationSec = 185)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QStringLiteral(R"({"id":"%1%2","title":"%1 %2","artist":"A","duration_sec":%3})")
                     .arg(prefix)
                     .arg(i)
                     .arg(durationSec);
    return (QStringLiteral("{\"%1\":[").arg(key) + items.join(u',') + QStringLiteral("]}")).toUtf8();
}

// One role of every row, as text.
inline QStringList column(const QAbstractItemModel& model, int role)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.data(model.index(row, 0), role).toString();
    return texts;
}

// The targets of the searches sent, in order ("/api/search?q=…&limit=…").
inline QStringList searchTargets(const HttpFixture& server)
{
    QStringList targets;
    for (const auto& request : server.requests())
        if (request.path() == "/api/search")
            targets << QString::fromUtf8(request.target);
    return targets;
}

// A model's timer found by its name ("searchDebounce", "likesSettle").
inline QTimer& timer(const QObject& model, const QString& name)
{
    auto* found = model.findChild<QTimer*>(name);
    if (!found)
        qFatal("no timer %s", qPrintable(name));
    return *found;
}

} // namespace tracklist
