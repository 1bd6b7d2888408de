#pragma once

#include "features/download_model/domain/entities/download_records.h"
#include "features/download_runtime/domain/runtime/listener_list.h"

#include <QList>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace korvel {

struct DownloadProgressSnapshot {
    qint64 downloadId = 0;
    qint64 downloadedBytes = 0;
    qint64 totalBytes = 0;
    qint64 speed = 0;

    static DownloadProgressSnapshot fromDownload(const DownloadEntity& download);
    bool operator==(const DownloadProgressSnapshot&) const = default;
};
size_t qHash(const DownloadProgressSnapshot& snapshot, size_t seed = 0);

// The latest progress of every download, fed by engine reports and by every
// emission of the downloads table; listeners hear of real changes only.
class DownloadProgressRegistry final {
public:
    using Listener = std::function<void()>;

    // Listeners run synchronously, in the order they were added.
    int addListener(Listener listener) { return m_listeners.add(std::move(listener)); }
    void removeListener(int token) { m_listeners.remove(token); }

    void reportLive(qint64 downloadId, qint64 downloadedBytes, qint64 totalBytes, qint64 speed);
    std::optional<DownloadProgressSnapshot> snapshotFor(qint64 downloadId) const;
    void syncPersisted(const DownloadRecords& rows);

private:
    bool setSnapshot(const DownloadProgressSnapshot& snapshot);

    std::unordered_map<qint64, DownloadProgressSnapshot> m_snapshots;
    std::unordered_set<qint64> m_live;
    ListenerList<> m_listeners;
};

// Whether two versions of a row differ in more than bytes, speed and update time.
bool sameApartFromProgress(const DownloadEntity& a, const DownloadEntity& b);

// Whether two download lists differ in more than bytes, speed and update time.
bool downloadLibrariesStructurallyEqual(const DownloadRecords& previous, const DownloadRecords& next);

} // namespace korvel
