/*
 * Checks an update's detached Ed25519 signature with libsodium. The constructor decodes the key
 * once and leaves it empty when it cannot be used; refusal() rebuilds the signed message through
 * signedBytes() and verifies it against that key. A bad key therefore shows up as a refusal of
 * signed offers, not as an error at start-up.
 */
#include "service/PublisherKey.h"

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace {

// Strict base64: a text with anything else in it is no signature or key.
QByteArray decoded(const QString& base64)
{
    QByteArray::FromBase64Result result =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return result ? *result : QByteArray();
}

} // namespace

PublisherKey::PublisherKey(const QString& base64, bool signatureRequired)
    : _key(decoded(base64)), _signatureRequired(signatureRequired)
{
    if (_key.size() != crypto_sign_PUBLICKEYBYTES)
        _key.clear();
    // Idempotent and thread-safe; the verification needs the library started.
    if (sodium_init() < 0)
        _key.clear();
}

QByteArray PublisherKey::signedBytes(int versionCode, const QString& sha256)
{
    // Version 12 gives "sonvira-update\n12\n" and then the digest, with no newline at the end; the
    // signer has to produce exactly these bytes.
    return "sonvira-update\n" + QByteArray::number(versionCode) + '\n' + sha256.toLatin1();
}

std::optional<QString> PublisherKey::refusal(int versionCode, const QString& sha256,
                                             const QString& signature) const
{
    // Only an empty text counts as unsigned: a signature that is present is verified even when
    // none is required.
    if (signature.isEmpty())
        return _signatureRequired ? std::optional(u"обновление не подписано"_s) : std::nullopt;
    const QByteArray bytes = decoded(signature);
    const QByteArray message = signedBytes(versionCode, sha256);
    // The lengths are tested first because libsodium reads fixed sizes through these bare
    // pointers, 64 bytes of signature and 32 of key.
    if (_key.isEmpty() || bytes.size() != crypto_sign_BYTES ||
        crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                    reinterpret_cast<const unsigned char*>(message.constData()),
                                    quint64(message.size()),
                                    reinterpret_cast<const unsigned char*>(_key.constData())) != 0)
        return u"подпись обновления не сходится"_s;
    return std::nullopt;
}
