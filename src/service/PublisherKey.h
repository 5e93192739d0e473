#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The publisher's Ed25519 public key, which every installed package must be signed with: a service,
// or anyone answering in its name, can offer a package with a digest of its own, but not sign it.
//
// The signature covers the offer's version code and the package's SHA-256 digest, as the bytes
// signedBytes() gives; it travels base64-encoded in the offer's "signature".
class PublisherKey
{
public:
    // `base64` is the key's 32 bytes; a text that is not one makes every signature fail to match.
    // `signatureRequired`: an offer without a signature is refused, else taken on its digest alone.
    PublisherKey(const QString& base64, bool signatureRequired);

    // "sonvira-update\n<versionCode>\n<sha256>", the digest as 64 lower-case hexadecimal digits.
    static QByteArray signedBytes(int versionCode, const QString& sha256);

    // Empty when a package of that version and digest may be installed, else why not, as the text
    // that follows "Не удалось обновить: ".
    std::optional<QString> refusal(int versionCode, const QString& sha256, const QString& signature) const;

private:
    QByteArray _key; // empty when the configured text is not a key
    bool _signatureRequired;
};
