#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace korvel::vault {

// Key material in memory of its own: a guarded allocation the system keeps
// out of swap and core dumps, zeroed when it is freed. It is never copied by
// accident: it moves, or is cloned by name, so every copy of a key is one a
// reader can find.
class SecretBytes final {
public:
    SecretBytes() = default;
    // `size` zero bytes; throws std::bad_alloc when no locked memory is left.
    explicit SecretBytes(qsizetype size);
    static SecretBytes copyOf(QByteArrayView bytes);
    static SecretBytes random(qsizetype size);
    // The UTF-8 form of a typed secret; the text's own buffer is cleared.
    static SecretBytes fromText(QString& text);
    // `head` followed by `tail`.
    static SecretBytes joined(const SecretBytes& head, QByteArrayView tail);

    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes();

    SecretBytes clone() const;
    // Zeroes and frees the bytes now; the value is empty afterwards.
    void wipe();

    const unsigned char* data() const { return m_data; }
    unsigned char* data() { return m_data; }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    QByteArrayView view() const { return {reinterpret_cast<const char*>(m_data), m_size}; }
    // Characters of the UTF-8 text the bytes hold.
    qsizetype utf8Length() const;

private:
    unsigned char* m_data = nullptr;
    qsizetype m_size = 0;
};

} // namespace korvel::vault
