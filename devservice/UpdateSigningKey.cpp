/*
 * Keeps one signing key in a file across restarts. Opening tries to create the file first and
 * reads it only if it already exists, so a key in place is not overwritten. Only the secret half
 * is stored; the public half is worked out from it on request, and both it and the signatures
 * leave as base64.
 */
#include "UpdateSigningKey.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace devservice {

namespace {

std::string base64(const unsigned char* bytes, std::size_t size)
{
    // The encoded length includes a terminating zero, which the resize below drops from the
    // string.
    std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Reads errno when called, so it must run before another call can change it.
std::runtime_error failure(const std::string& what, const std::string& path)
{
    return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

} // namespace

UpdateSigningKey UpdateSigningKey::inFolder(const std::string& dataDir)
{
    const std::string path = (std::filesystem::path(dataDir) / "update-signing.key").string();
    UpdateSigningKey key;
    // Created owner-only from the start, never widened after: the secret is never readable by others.
    int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file >= 0) {
        std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
        // The public half is discarded here because publicKeyBase64 can derive it again.
        crypto_sign_keypair(publicKey.data(), key._secret.data());
        const bool written =
            ::write(file, key._secret.data(), key._secret.size()) == static_cast<ssize_t>(key._secret.size());
        if (::close(file) != 0 || !written) {
            // The error is built before the removal, which could overwrite errno. The incomplete
            // file has to go, or the next start would find it and refuse it as no key.
            const std::runtime_error error = failure("cannot write the update key", path);
            std::filesystem::remove(path);
            throw error;
        }
        return key;
    }
    // Only an existing file leads on to reading; any other failure, such as a missing folder, ends
    // here.
    if (errno != EEXIST)
        throw failure("cannot create the update key", path);
    file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        throw failure("cannot read the update key", path);
    // One more byte is asked for to prove that the file ends where the key does: a longer file is
    // refused just as a shorter one is.
    unsigned char extra = 0;
    const bool whole =
        ::read(file, key._secret.data(), key._secret.size()) == static_cast<ssize_t>(key._secret.size()) &&
        ::read(file, &extra, 1) == 0;
    ::close(file);
    if (!whole)
        throw std::runtime_error("the update key " + path + " is not a key; remove it to make a new one");
    return key;
}

std::string UpdateSigningKey::publicKeyBase64() const
{
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
    // An Ed25519 secret key in libsodium's form carries its public key, so this needs no stored
    // copy.
    crypto_sign_ed25519_sk_to_pk(publicKey.data(), _secret.data());
    return base64(publicKey.data(), publicKey.size());
}

std::string UpdateSigningKey::sign(std::string_view message) const
{
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    // The length output is not needed: a detached signature fills the whole array.
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), _secret.data());
    return base64(signature.data(), signature.size());
}

} // namespace devservice
