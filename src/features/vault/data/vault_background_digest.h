#pragma once

#include "core/crypto/sha256.h"
#include "core/errors/result.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace korvel::vault {

// A SHA-256 that digests on a thread of its own, one block at a time, so the
// caller seals and writes a chunk while the chunk is digested. The block
// handed to `start` must stay unchanged until `wait` returns.
class VaultBackgroundDigest final {
public:
    VaultBackgroundDigest();
    ~VaultBackgroundDigest();
    VaultBackgroundDigest(const VaultBackgroundDigest&) = delete;
    VaultBackgroundDigest& operator=(const VaultBackgroundDigest&) = delete;

    // Digests `size` bytes at `data` after every block started before.
    void start(const unsigned char* data, std::size_t size);
    // Returns once the last block started is digested; rethrows what the
    // digest threw.
    void wait();
    // The 32-byte digest of every block; waits for the last one first.
    std::string finish();

private:
    void run();

    crypto::Sha256 m_digest;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    const unsigned char* m_block = nullptr;
    std::size_t m_size = 0;
    bool m_pending = false;
    bool m_stopping = false;
    Caught<void> m_outcome = Caught<void>::success({});
    std::thread m_thread;
};

} // namespace korvel::vault
