/*
 * Seals records with ChaCha20-Poly1305 through one OpenSSL context, which takes the key once and a
 * new nonce for each record. The one-shot call is built from the three piecewise ones, so both
 * give the same layout: cipher text as long as the plain text, then the tag. All calls share that
 * context, so one record must be finished before the next begins. The caller must give each record
 * under a key its own nonce, since a repeated one breaks the cipher's secrecy.
 */
#include "features/vault/data/vault_sealer.h"

#include <openssl/evp.h>
#include <stdexcept>

namespace korvel::vault {

namespace {

const unsigned char* bytesOf(QByteArrayView view) { return reinterpret_cast<const unsigned char*>(view.data()); }

void require(bool done, const char* what) {
    if (!done)
        throw std::runtime_error(what);
}

} // namespace

VaultSealer::VaultSealer(const SecretBytes& key)
    : m_context(EVP_CIPHER_CTX_new()) {
    require(m_context, "the cipher could not be made");
    if (key.size() != 32) {
        // A constructor that throws gets no destructor call, so the context is freed by hand here
        // and below.
        EVP_CIPHER_CTX_free(m_context);
        throw std::invalid_argument("a vault key has 32 bytes");
    }
    // The context keeps its own copy of the key and cleanses it when freed.
    const bool ready = EVP_EncryptInit_ex(m_context, EVP_chacha20_poly1305(), nullptr, nullptr, nullptr) == 1 &&
                       EVP_CIPHER_CTX_ctrl(m_context, EVP_CTRL_AEAD_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
                       EVP_EncryptInit_ex(m_context, nullptr, nullptr, key.data(), nullptr) == 1;
    if (!ready) {
        EVP_CIPHER_CTX_free(m_context);
        throw std::runtime_error("the cipher did not take the key");
    }
}

VaultSealer::~VaultSealer() { EVP_CIPHER_CTX_free(m_context); }

void VaultSealer::seal(QByteArrayView nonce, QByteArrayView associated, QByteArrayView plain, unsigned char* out) {
    begin(nonce, associated);
    update(bytesOf(plain), plain.size(), out);
    // For 100 plain bytes the cipher text fills out[0] to out[99] and the tag out[100] to
    // out[115].
    finish(out + plain.size());
}

void VaultSealer::begin(QByteArrayView nonce, QByteArrayView associated) {
    if (nonce.size() != kNonceBytes)
        throw std::invalid_argument("a vault nonce has 12 bytes");
    int length = 0;
    // Null for the cipher and the key keeps those already set, so only the nonce changes.
    require(EVP_EncryptInit_ex(m_context, nullptr, nullptr, nullptr, bytesOf(nonce)) == 1, "the nonce was refused");
    // A null output marks the input as associated data, which the tag covers but which is not
    // written out; it has to come before the plain text.
    if (!associated.isEmpty())
        require(EVP_EncryptUpdate(m_context, nullptr, &length, bytesOf(associated), int(associated.size())) == 1,
                "the associated data was refused");
}

void VaultSealer::update(const unsigned char* in, qsizetype size, unsigned char* out) {
    if (size == 0)
        return;
    int length = 0;
    require(EVP_EncryptUpdate(m_context, out, &length, in, int(size)) == 1, "the chunk could not be sealed");
    // A stream cipher keeps nothing back.
    if (length != size)
        throw std::runtime_error("the cipher wrote an unexpected length");
}

void VaultSealer::finish(unsigned char* tag) {
    int length = 0;
    // The tag can be read only after this call, which writes no bytes of its own for this cipher.
    require(EVP_EncryptFinal_ex(m_context, tag, &length) == 1, "the chunk could not be sealed");
    if (length != 0)
        throw std::runtime_error("the cipher wrote an unexpected length");
    require(EVP_CIPHER_CTX_ctrl(m_context, EVP_CTRL_AEAD_GET_TAG, kTagBytes, tag) == 1,
            "the tag could not be read");
}

} // namespace korvel::vault
