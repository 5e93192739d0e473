#pragma once

#include "core/Track.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace ServiceAnswer {

// The JSON object of a service answer, whatever its HTTP status. The body is read in the character
// set its content type names; without one, a JSON content type means UTF-8 and anything else
// Latin-1. Throws ServiceError (InvalidAnswer) when the text cannot be read or is not a JSON object.
QJsonObject decode(const QByteArray& contentType, const QByteArray& body);

// The text of the answer's "error" member; none when the member is missing or null (the service
// did not refuse).
std::optional<QString> refusal(const QJsonObject& answer);

// The track list under `member`: missing or null is empty. Throws ServiceError (InvalidAnswer) when
// it is anything but a list of track objects.
QList<Track> tracks(const QJsonObject& answer, const QString& member);

} // namespace ServiceAnswer
