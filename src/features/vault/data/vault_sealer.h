#pragma once

#include "features/vault/domain/secret_bytes.h"

#include <QByteArrayView>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace korvel::vault {

// ChaCha20-Poly1305 in its 12-byte-nonce form under one key, through
// libcrypto, whose vectorised cipher runs about twice as fast here as
// libsodium's; the records are the same bytes either library would write.
// One sealer serves every chunk of a file.
class VaultSealer final {
public:
    static constexpr int kTagBytes = 16;
    static constexpr int kNonceBytes = 12;

    explicit VaultSealer(const SecretBytes& key);
    ~VaultSealer();
    VaultSealer(const VaultSealer&) = delete;
    VaultSealer& operator=(const VaultSealer&) = delete;

    // Writes the cipher text of `plain` and then its tag, plain.size() + 16
    // bytes, to `out`; the nonce must be 12 bytes.
    void seal(QByteArrayView nonce, QByteArrayView associated, QByteArrayView plain, unsigned char* out);

    // The same record in pieces: `begin`, `update` over the plain text in
    // order (`out` may be `in`: the cipher text replaces it), then `finish`,
    // which writes the 16-byte tag.
    void begin(QByteArrayView nonce, QByteArrayView associated);
    void update(const unsigned char* in, qsizetype size, unsigned char* out);
    void finish(unsigned char* tag);

private:
    EVP_CIPHER_CTX* m_context = nullptr;
};

} // namespace korvel::vault
