/*
 * Turns the raw bytes of an HTTP answer into a JSON object and then into typed values. decode()
 * chooses the character set from the content type and parses the body; refusal() and tracks() read
 * single members of the object it returned. Text or types that do not fit end in a ServiceError of
 * kind InvalidAnswer, so callers never get a half-read result.
 */
#include "service/ServiceAnswer.h"

#include "core/Format.h"
#include "core/JsonRead.h"
#include "service/ServiceError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

struct ContentType
{
    QByteArray mediaType;              // lower case, without parameters
    std::optional<QByteArray> charset; // lower case, unquoted
};

// Splits the header at semicolons and keeps the first charset parameter: 'Application/JSON;
// Charset="UTF-8"' gives "application/json" and "utf-8". An empty header gives an empty media type
// and no charset.
ContentType parseContentType(const QByteArray& header)
{
    const QList<QByteArray> parts = header.split(';');
    ContentType result{parts.value(0).trimmed().toLower(), std::nullopt};
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        const qsizetype eq = parameter.indexOf('=');
        if (eq < 0 || parameter.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(eq + 1).trimmed();
        // A lone quotation mark both starts and ends the value; the length test keeps it from
        // passing for a quoted pair.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        result.charset = value.toLower();
        break;
    }
    return result;
}

bool isJsonMediaType(const QByteArray& mediaType)
{
    // The suffix takes in structured types such as "application/problem+json".
    return mediaType == "application/json" || mediaType.endsWith("+json");
}

QString decodeText(const QByteArray& body, const QByteArray& charset)
{
    // ASCII is read as its superset Latin-1; every other name goes to Qt's converters.
    const QByteArray name = charset == "us-ascii" || charset == "ascii" ? QByteArray("iso-8859-1") : charset;
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        throw ServiceError(ServiceError::Kind::InvalidAnswer,
                           u"unsupported character set %1"_s.arg(QString::fromLatin1(charset)));
    // The assignment to QString is what runs the conversion, so hasError() has to be asked after
    // it.
    QString text = decoder.decode(body);
    if (decoder.hasError())
        throw ServiceError(ServiceError::Kind::InvalidAnswer,
                           u"body is not valid %1 text"_s.arg(QString::fromLatin1(charset)));
    return text;
}

} // namespace

namespace ServiceAnswer {

QJsonObject decode(const QByteArray& contentType, const QByteArray& body)
{
    const ContentType type = parseContentType(contentType);
    // A charset named in the header wins over the default of the media type. Without one,
    // "application/json" is read as UTF-8, while "text/plain" or a missing content type is read as
    // Latin-1.
    const QByteArray charset =
        type.charset.value_or(isJsonMediaType(type.mediaType) ? "utf-8" : "iso-8859-1");
    // UTF-8, nearly every answer, goes to the parser as it is (it rejects invalid bytes itself);
    // other character sets are converted first.
    const bool utf8 = charset == "utf-8" || charset == "utf8";

    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(utf8 ? body : decodeText(body, charset).toUtf8(), &error);
    // The message carries the parser's description of the error, never a piece of the body, as
    // ServiceError requires.
    if (error.error != QJsonParseError::NoError)
        throw ServiceError(ServiceError::Kind::InvalidAnswer,
                           u"body is not JSON (%1)"_s.arg(error.errorString()));
    // A top-level array is valid JSON and gets past the parser, but the member lookups need an
    // object.
    if (!document.isObject())
        throw ServiceError(ServiceError::Kind::InvalidAnswer, u"body is not a JSON object"_s);
    return document.object();
}

std::optional<QString> refusal(const QJsonObject& answer)
{
    const QJsonValue error = answer.value("error"_L1);
    if (error.isUndefined() || error.isNull())
        return std::nullopt;
    // Any other value counts as a refusal, even false, 0 or an empty text; it is turned into text
    // and bounded for display.
    return bounded(json::anyAsText(error), kTextLength);
}

QList<Track> tracks(const QJsonObject& answer, const QString& member)
{
    const QJsonValue list = answer.value(member);
    if (list.isUndefined() || list.isNull())
        return {};
    if (!list.isArray())
        throw ServiceError(ServiceError::Kind::InvalidAnswer, u"\"%1\" is not a list"_s.arg(member));
    QList<Track> tracks;
    for (const QJsonValue& item : list.toArray()) {
        // The type is tested before the conversion because toObject() gives an empty object for
        // anything else. One bad item refuses the whole list instead of being left out.
        const std::optional<Track> track = item.isObject() ? Track::fromJson(item.toObject()) : std::nullopt;
        if (!track)
            throw ServiceError(ServiceError::Kind::InvalidAnswer,
                               u"\"%1\" holds something that is not a track"_s.arg(member));
        tracks.append(*track);
    }
    return tracks;
}

} // namespace ServiceAnswer
