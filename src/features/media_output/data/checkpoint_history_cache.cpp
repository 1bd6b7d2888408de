/*
 * Keeps digests of validated histories in one process-wide list guarded by a mutex, where position
 * stands for age: a lookup or a store puts an entry last, and the first is dropped when room is
 * needed.
 */
#include "features/media_output/data/checkpoint_history_cache.h"

#include "core/crypto/sha256.h"

#include <QMutexLocker>

namespace korvel {

CheckpointHistoryCache& CheckpointHistoryCache::instance() {
    static CheckpointHistoryCache cache;
    return cache;
}

QByteArray CheckpointHistoryCache::digestOf(const QByteArray& revision) {
    crypto::Sha256 hash;
    hash.update(revision.constData(), size_t(revision.size()));
    return QByteArray::fromStdString(hash.finish());
}

std::vector<QByteArray> CheckpointHistoryCache::validated(const Identity& identity) {
    const QMutexLocker lock(&m_mutex);
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].identity == identity) {
            m_entries.move(i, m_entries.size() - 1);
            // Returned as a copy, so the caller holds nothing of the list once the lock is
            // released.
            return m_entries.last().digests;
        }
    }
    return {};
}

void CheckpointHistoryCache::remember(const Identity& identity, std::vector<QByteArray> digests) {
    const QMutexLocker lock(&m_mutex);
    m_entries.removeIf([&identity](const Entry& entry) { return entry.identity == identity; });
    if (digests.empty())
        return;
    // The old entry of this identity is already gone, so replacing one in a full list pushes out
    // no other history.
    if (m_entries.size() >= kCapacity)
        m_entries.removeFirst();
    m_entries.append({identity, std::move(digests)});
}

} // namespace korvel
