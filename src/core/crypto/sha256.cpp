/*
 * Computes SHA-256 through OpenSSL's EVP interface, for data in memory and for files. Both helpers
 * feed one hasher by update, call finish once and turn the raw digest into hex. Failures surface
 * as Sha256Error, so a returned text stands for the complete input.
 */
#include "core/crypto/sha256.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace korvel::crypto {

Sha256::Sha256()
    : m_ctx(EVP_MD_CTX_new())
{
    if (!m_ctx || EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(m_ctx), EVP_sha256(), nullptr) != 1)
        throw Sha256Error("SHA-256 is not available");
}

Sha256::~Sha256() { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_ctx)); }

void Sha256::update(const void* data, size_t size)
{
    if (EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(m_ctx), data, size) != 1)
        throw Sha256Error("SHA-256 update failed");
}

std::string Sha256::finish()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(m_ctx), digest, &length) != 1)
        throw Sha256Error("SHA-256 finish failed");
    // The digest is raw bytes and may contain zeros, so the length is passed explicitly.
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string toHex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // Unsigned, because a negative char would index before the table; 0xAF gives 10 and 15, hence
    // "af".
    for (unsigned char c : bytes) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 0xF]);
    }
    return hex;
}

std::string sha256Hex(std::string_view data)
{
    Sha256 hasher;
    hasher.update(data);
    return toHex(hasher.finish());
}

std::string sha256FileHex(const std::string& path, const std::function<void(uint64_t)>& progress,
                          const std::atomic<bool>* cancelled)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw Sha256Error("Cannot open " + path + ": " + std::strerror(errno));
    // Closes the descriptor on normal return and when a read error, a cancellation or the progress
    // callback throws.
    std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* f) {
        ::close(*f);
        delete f;
    });
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // 1 MiB blocks keep the hasher fed without touching much memory.
    std::vector<char> buffer(1 << 20);
    Sha256 hasher;
    uint64_t total = 0;
    while (true) {
        // Checked before the first read as well, so a flag already set throws without reading
        // anything.
        if (cancelled && cancelled->load(std::memory_order_relaxed))
            throw Sha256Error("Hashing was cancelled");
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            // A signal interrupted the read before any data arrived; trying again loses nothing.
            if (errno == EINTR)
                continue;
            throw Sha256Error("Cannot read " + path + ": " + std::strerror(errno));
        }
        if (n == 0)
            break;
        // A read may return less than a full block, so only the n bytes received are hashed. An
        // empty file never gets here: progress is not called and the result is the digest of no
        // data.
        hasher.update(buffer.data(), static_cast<size_t>(n));
        total += static_cast<uint64_t>(n);
        if (progress)
            progress(total);
    }
    return toHex(hasher.finish());
}

} // namespace korvel::crypto
