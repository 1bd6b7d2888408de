/*
 * Keeps secret bytes in libsodium's guarded memory and clears them when they go. The factories
 * build on the sizing constructor, and each object owns its block alone: a move hands the block
 * over, a clone copies it. An empty secret holds a null pointer and no allocation.
 */
#include "features/vault/domain/secret_bytes.h"

#include <cstring>
#include <new>
#include <sodium.h>
#include <stdexcept>
#include <utility>

namespace korvel::vault {

SecretBytes::SecretBytes(qsizetype size) {
    if (size < 0)
        throw std::invalid_argument("a secret cannot have a negative size");
    if (size == 0)
        return;
    // sodium_init answers 1 when the library is already running, so only a negative result is a
    // failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not start");
    // Guard pages around the bytes, locked in memory, checked and zeroed on free.
    m_data = static_cast<unsigned char*>(sodium_malloc(size_t(size)));
    if (!m_data)
        throw std::bad_alloc();
    sodium_memzero(m_data, size_t(size));
    m_size = size;
}

SecretBytes SecretBytes::copyOf(QByteArrayView bytes) {
    SecretBytes copy(bytes.size());
    if (!bytes.isEmpty())
        std::memcpy(copy.m_data, bytes.data(), size_t(bytes.size()));
    return copy;
}

SecretBytes SecretBytes::random(qsizetype size) {
    SecretBytes bytes(size);
    if (size > 0)
        randombytes_buf(bytes.m_data, size_t(size));
    return bytes;
}

SecretBytes SecretBytes::fromText(QString& text) {
    QByteArray utf8 = text.toUtf8();
    SecretBytes secret = copyOf(utf8);
    // This UTF-8 copy lies in ordinary heap memory, so it is cleared by hand before it is freed.
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    // The text's buffer is ours to clear only when no one else shares it.
    if (text.data_ptr().isMutable() && !text.data_ptr()->isShared())
        sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
    // The caller's text ends empty either way; a shared buffer is merely let go, and its other
    // holders keep their content.
    text.clear();
    return secret;
}

SecretBytes SecretBytes::joined(const SecretBytes& head, QByteArrayView tail) {
    SecretBytes both(head.size() + tail.size());
    if (!head.isEmpty())
        std::memcpy(both.m_data, head.m_data, size_t(head.size()));
    // With a head of 32 bytes and a tail of 4, the tail lands at offsets 32 to 35.
    if (!tail.isEmpty())
        std::memcpy(both.m_data + head.size(), tail.data(), size_t(tail.size()));
    return both;
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    // Without this test, assigning an object to itself would free the bytes it is meant to keep.
    if (this != &other) {
        wipe();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

SecretBytes::~SecretBytes() { wipe(); }

SecretBytes SecretBytes::clone() const { return copyOf(view()); }

void SecretBytes::wipe() {
    if (m_data)
        sodium_free(m_data);
    // Resetting both fields lets a second call, such as the destructor's, find nothing to free.
    m_data = nullptr;
    m_size = 0;
}

qsizetype SecretBytes::utf8Length() const {
    qsizetype characters = 0;
    // Counts the bytes that begin a character, as continuation bytes have 10 as their top bits.
    // For 6E C3 A9 ("né") it counts 6E and C3 and skips A9, which gives 2.
    for (qsizetype at = 0; at < m_size; ++at)
        if ((m_data[at] & 0xC0) != 0x80)
            ++characters;
    return characters;
}

} // namespace korvel::vault
