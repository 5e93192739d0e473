#include "library/PendingLikes.h"

#include "core/OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// The member names of a JSON object text in the order they are written (the text is known to be a
// valid object). QJsonObject sorts its members, so the order has to come from the text itself.
QList<QString> memberNamesInOrder(const QByteArray& text)
{
    QList<QString> names;
    int depth = 0;
    bool expectName = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            const qsizetype start = i;
            for (++i; text[i] != '"'; ++i) {
                if (text[i] == '\\')
                    ++i;
            }
            if (depth == 1 && expectName) {
                const QByteArray token = text.mid(start, i - start + 1);
                names.append(QJsonDocument::fromJson("[" + token + "]").array().first().toString());
                expectName = false;
            }
        } else if (c == '{' || c == '[') {
            ++depth;
            expectName = depth == 1;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 1) {
            expectName = true;
        }
    }
    return names;
}

} // namespace

void PendingLikes::set(const QString& id, bool liked)
{
    if (!_wishes.contains(id))
        _order.append(id);
    _wishes.insert(id, liked);
}

void PendingLikes::remove(const QString& id)
{
    if (_wishes.remove(id))
        _order.removeOne(id);
}

void PendingLikes::clear()
{
    _order.clear();
    _wishes.clear();
}

std::optional<bool> PendingLikes::wish(const QString& id) const
{
    const auto it = _wishes.constFind(id);
    if (it == _wishes.cend())
        return std::nullopt;
    return *it;
}

QByteArray PendingLikes::toJson() const
{
    OrderedJsonObject object;
    for (const QString& id : _order)
        object.insert(id, _wishes.value(id));
    return object.toJson();
}

std::optional<PendingLikes> PendingLikes::fromJson(const QByteArray& text)
{
    // QJsonObject sorts its members: the order is taken from the text itself.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject members = document.object();
    PendingLikes likes;
    for (const QString& id : memberNamesInOrder(text))
        likes.set(id, members.value(id) == QJsonValue(true));
    return likes;
}
