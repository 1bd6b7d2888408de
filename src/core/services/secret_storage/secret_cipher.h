#pragma once

#include <QByteArray>
#include <memory>
#include <optional>

namespace korvel {

class MasterKeySource;

// Seals bytes for the current user. Both calls may block and run on workers.
class SecretCipher {
public:
    virtual ~SecretCipher() = default;
    // None when sealing is not possible now.
    virtual std::optional<QByteArray> seal(const QByteArray& plain) = 0;
    // Throws SecretFormatException when the blob does not open under the
    // user's key, SecretKeyUnavailable when the key cannot be reached now.
    virtual QByteArray open(const QByteArray& sealed) = 0;
    // Whether the key that seals rests in the desktop keyring; throws
    // SecretKeyUnavailable when the key cannot be reached now.
    virtual bool keyInKeyring() = 0;
};

// XChaCha20-Poly1305 (IETF) under the user's master key; a sealed blob is the
// 24-byte nonce followed by the cipher text and its tag.
class SodiumSecretCipher final : public SecretCipher {
public:
    explicit SodiumSecretCipher(std::shared_ptr<MasterKeySource> keys);
    std::optional<QByteArray> seal(const QByteArray& plain) override;
    QByteArray open(const QByteArray& sealed) override;
    bool keyInKeyring() override;

private:
    std::shared_ptr<MasterKeySource> m_keys;
};

} // namespace korvel
