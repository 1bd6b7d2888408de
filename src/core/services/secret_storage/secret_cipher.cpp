/*
 * Seals and opens blobs with libsodium under the master key, which is asked of `MasterKeySource`
 * on each call. `seal` puts a new random nonce, the cipher text and the tag in one buffer, and
 * `open` takes that layout apart. An unreachable key is an empty result from `seal` but an
 * exception from `open`.
 */
#include "core/services/secret_storage/secret_cipher.h"

#include "core/services/secret_storage/master_key_store.h"
#include "core/services/secret_storage/secret_errors.h"

#include <sodium.h>

namespace korvel {
namespace {

constexpr size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// Binds a blob to its use, so a blob made for anything else never opens here.
constexpr unsigned char kAssociatedData[] = "korvel-secret-file-v1";

void ensureSodium() {
    // `sodium_init` gives 0 or 1 when the library is ready and -1 on failure. The static runs it
    // once, even with several threads, and keeps the result.
    static const int ready = sodium_init();
    if (ready < 0)
        throw SecretKeyUnavailable(QStringLiteral("libsodium did not start"));
}

const unsigned char* bytes(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

} // namespace

SodiumSecretCipher::SodiumSecretCipher(std::shared_ptr<MasterKeySource> keys)
    : m_keys(std::move(keys)) {}

bool SodiumSecretCipher::keyInKeyring() {
    return m_keys->inKeyring();
}

std::optional<QByteArray> SodiumSecretCipher::seal(const QByteArray& plain) {
    QByteArray key;
    try {
        ensureSodium();
        key = m_keys->key();
    } catch (const SecretKeyUnavailable&) {
        return std::nullopt;
    }
    // A 10-byte plain text needs 24 + 10 + 16 = 50 bytes.
    QByteArray sealed(qsizetype(kNonceBytes + size_t(plain.size()) + kTagBytes), Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    // Drawn anew for each blob, since using a nonce twice under one key breaks the cipher; 24
    // random bytes make a repeat practically impossible.
    randombytes_buf(out, kNonceBytes);
    unsigned long long length = 0;
    // `sizeof` less 1 leaves out the terminating zero. `open` must pass the same bytes, or the tag
    // does not match.
    crypto_aead_xchacha20poly1305_ietf_encrypt(out + kNonceBytes, &length, bytes(plain), size_t(plain.size()),
                                               kAssociatedData, sizeof kAssociatedData - 1, nullptr, out,
                                               bytes(key));
    sodium_memzero(key.data(), size_t(key.size()));
    sealed.resize(qsizetype(kNonceBytes + length));
    return sealed;
}

QByteArray SodiumSecretCipher::open(const QByteArray& sealed) {
    ensureSodium();
    QByteArray key = m_keys->key();
    // Checked before the unsigned subtractions below, which would wrap. Exactly 40 bytes is a
    // sealed empty text.
    if (size_t(sealed.size()) < kNonceBytes + kTagBytes)
        throw SecretFormatException(QStringLiteral("sealed data is too short"));
    const size_t cipherBytes = size_t(sealed.size()) - kNonceBytes;
    QByteArray plain(qsizetype(cipherBytes - kTagBytes), Qt::Uninitialized);
    unsigned long long length = 0;
    const int result = crypto_aead_xchacha20poly1305_ietf_decrypt(
        reinterpret_cast<unsigned char*>(plain.data()), &length, nullptr, bytes(sealed) + kNonceBytes,
        cipherBytes, kAssociatedData, sizeof kAssociatedData - 1, bytes(sealed), bytes(key));
    sodium_memzero(key.data(), size_t(key.size()));
    // A wrong key, damaged bytes and other associated data all look alike here.
    if (result != 0)
        throw SecretFormatException(QStringLiteral("sealed data did not open"));
    plain.resize(qsizetype(length));
    return plain;
}

} // namespace korvel
