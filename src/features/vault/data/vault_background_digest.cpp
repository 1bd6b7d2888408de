/*
 * Feeds a SHA-256 on a worker thread through a slot for one block: start fills it once it is
 * empty, run empties it, and wait blocks until then. One mutex guards the slot, the flags and the
 * outcome. The digest is updated outside the lock, which works because finish touches it only
 * after wait has seen the slot empty.
 */
#include "features/vault/data/vault_background_digest.h"

#include <utility>

namespace korvel::vault {

VaultBackgroundDigest::VaultBackgroundDigest()
    : m_thread([this] { run(); }) {}

VaultBackgroundDigest::~VaultBackgroundDigest() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void VaultBackgroundDigest::start(const unsigned char* data, std::size_t size) {
    wait();
    {
        const std::lock_guard lock(m_mutex);
        m_block = data;
        m_size = size;
        m_pending = true;
    }
    m_changed.notify_all();
}

void VaultBackgroundDigest::wait() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_pending; });
    // The exchange resets the outcome, so an error is thrown once. start() waits here too, so it
    // can throw the previous block's error before it has taken the new one.
    std::exchange(m_outcome, Caught<void>::success({})).dataOrThrow();
}

std::string VaultBackgroundDigest::finish() {
    wait();
    return m_digest.finish();
}

void VaultBackgroundDigest::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_pending || m_stopping; });
        // Stopping alone ends the loop; a block still pending is digested first, so its bytes must
        // stay valid until the destructor has joined.
        if (!m_pending)
            return;
        const unsigned char* block = m_block;
        const std::size_t size = m_size;
        lock.unlock();
        Caught<void> outcome = runCatchingSync([&] { m_digest.update(block, size); });
        lock.lock();
        m_outcome = std::move(outcome);
        m_pending = false;
        m_changed.notify_all();
    }
}

} // namespace korvel::vault
