#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Likes and unlikes of downloaded tracks that the service has not confirmed yet: track id to the
// wish (true: the service must end with the track liked, false: not liked), in the order the ids
// were first added. A second wish for an id replaces the first and keeps its place.
class PendingLikes
{
public:
    void set(const QString& id, bool liked);
    void remove(const QString& id);
    void clear();

    std::optional<bool> wish(const QString& id) const;
    bool contains(const QString& id) const { return _wishes.contains(id); }
    qsizetype size() const { return _order.size(); }
    bool isEmpty() const { return _order.isEmpty(); }
    const QList<QString>& ids() const { return _order; }

    // The stored form: one JSON object, a member per id in order, valued true or false.
    QByteArray toJson() const;
    // Empty when the text is not a JSON object; a member counts as a like only when it is true.
    static std::optional<PendingLikes> fromJson(const QByteArray& text);

private:
    QList<QString> _order;
    QHash<QString, bool> _wishes;
};
