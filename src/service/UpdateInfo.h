#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <stdexcept>

// A newer build offered by the service's update endpoint.
class UpdateInfo
{
    Q_GADGET
    QML_VALUE_TYPE(updateInfo)
    Q_PROPERTY(int versionCode MEMBER versionCode CONSTANT)
    Q_PROPERTY(QString versionName MEMBER versionName CONSTANT)
    Q_PROPERTY(QString notes MEMBER notes CONSTANT)
    Q_PROPERTY(bool mandatory MEMBER mandatory CONSTANT)

public:
    // The answer has a member of the wrong type, or an address that is not a path on the service.
    class FormatError : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    int versionCode = 0;
    QString versionName;
    QString notes;
    bool mandatory = false;
    QString url; // the base address followed by the answer's path
    QString sha256;
    qint64 size = 0;
    QString signature; // base64, the publisher's (see PublisherKey); empty when the answer has none

    // Release notes longer than this many characters are cut, at a character's boundary, with "…":
    // a megabyte of notes would hold the window for seconds while it is laid out.
    static constexpr qsizetype maxNotes = 8192;

    // Reads the answer of the update endpoint; none when it has no "url" (or a null one), which offers
    // no update. Text members must be texts and integer members integers (a real number is refused);
    // missing or null ones take their defaults; "mandatory" is true only when it is the JSON true;
    // "notes" are bounded to maxNotes.
    // "url" must be a path on the service: one "/" and then not another, so that the base address
    // it is joined to stays the host the file comes from. Throws FormatError otherwise.
    static std::optional<UpdateInfo> fromJson(const QJsonObject& answer, const QString& baseUrl);

    // The digest is 64 lower-case hexadecimal digits, the form the download's own digest has.
    bool hasUsableDigest() const;
};
