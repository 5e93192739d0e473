#pragma once

#include <sodium.h>

#include <array>
#include <string>
#include <string_view>

namespace devservice {

// The Ed25519 key this service signs its update offers with, as the publisher signs theirs. It is
// kept in the data folder, readable by its owner alone, made on the first start and reused after,
// so that an app told the public key once keeps trusting the service across restarts.
class UpdateSigningKey
{
public:
    // The key in <dataDir>/update-signing.key, created (0600) when there is none. libsodium must be
    // started. Throws std::runtime_error when the file cannot be made or read, or holds no key.
    static UpdateSigningKey inFolder(const std::string& dataDir);

    // The public half, base64: what the app is given in SONVIRA_UPDATE_PUBLIC_KEY.
    std::string publicKeyBase64() const;
    // The detached signature of the bytes, base64.
    std::string sign(std::string_view message) const;

private:
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> _secret{};
};

} // namespace devservice
