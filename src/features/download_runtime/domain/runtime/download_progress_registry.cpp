#include "features/download_runtime/domain/runtime/download_progress_registry.h"

#include "features/download_model/domain/entities/status_families.h"

#include <QHashFunctions>

namespace korvel {

DownloadProgressSnapshot DownloadProgressSnapshot::fromDownload(const DownloadEntity& download)
{
    return {download.id, download.downloadedBytes, download.totalBytes, download.speed};
}

size_t qHash(const DownloadProgressSnapshot& s, size_t seed)
{
    return qHashMulti(seed, s.downloadId, s.downloadedBytes, s.totalBytes, s.speed);
}

bool DownloadProgressRegistry::setSnapshot(const DownloadProgressSnapshot& snapshot)
{
    const auto found = m_snapshots.find(snapshot.downloadId);
    if (found != m_snapshots.end() && found->second == snapshot)
        return false;
    m_snapshots[snapshot.downloadId] = snapshot;
    return true;
}

void DownloadProgressRegistry::reportLive(qint64 downloadId, qint64 downloadedBytes, qint64 totalBytes, qint64 speed)
{
    m_live.insert(downloadId);
    if (setSnapshot({downloadId, downloadedBytes, totalBytes, speed}))
        m_listeners.notify();
}

std::optional<DownloadProgressSnapshot> DownloadProgressRegistry::snapshotFor(qint64 downloadId) const
{
    const auto found = m_snapshots.find(downloadId);
    if (found == m_snapshots.end())
        return std::nullopt;
    return found->second;
}

void DownloadProgressRegistry::syncPersisted(const DownloadRecords& rows)
{
    std::unordered_set<qint64> seen;
    bool changed = false;
    for (const auto& row : rows) {
        seen.insert(row.id);
        const bool active = DownloadStatusFamily::occupiesSlot(row.status);
        if (active && m_live.contains(row.id))
            continue;
        if (!active)
            m_live.erase(row.id);
        changed |= setSnapshot(DownloadProgressSnapshot::fromDownload(row));
    }
    for (auto it = m_snapshots.begin(); it != m_snapshots.end();) {
        if (seen.contains(it->first)) {
            ++it;
            continue;
        }
        m_live.erase(it->first);
        it = m_snapshots.erase(it);
        changed = true;
    }
    if (changed)
        m_listeners.notify();
}

bool downloadLibrariesStructurallyEqual(const DownloadRecords& previous, const DownloadRecords& next)
{
    if (previous.isSharedWith(next))
        return true;
    if (previous.size() != next.size())
        return false;
    for (qsizetype i = 0; i < previous.size(); ++i) {
        if (previous.record(i) == next.record(i))
            continue;
        const DownloadEntity& before = previous[i];
        const DownloadEntity& after = next[i];
        if (before.id != after.id || (before.totalBytes < 1) != (after.totalBytes < 1) ||
            !sameApartFromProgress(before, after))
            return false;
    }
    return true;
}

bool sameApartFromProgress(const DownloadEntity& a, const DownloadEntity& b)
{
    // Most rows of an emission did not progress at all: compared as they are,
    // without copying a row.
    if (a.downloadedBytes == b.downloadedBytes && a.totalBytes == b.totalBytes && a.speed == b.speed &&
        a.updatedAt == b.updatedAt)
        return a == b;
    DownloadEntity progressed = a;
    progressed.downloadedBytes = b.downloadedBytes;
    progressed.totalBytes = b.totalBytes;
    progressed.speed = b.speed;
    progressed.updatedAt = b.updatedAt;
    return progressed == b;
}

} // namespace korvel
