#pragma once

#include "features/download_model/domain/entities/download_records.h"
#include "features/download_runtime/domain/runtime/listener_list.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <optional>
#include <unordered_map>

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

// The latest progress of every download still on its way, fed by engine
// reports and by every emission of the downloads table; listeners hear of
// real changes only. A completed, failed or cancelled download has no
// snapshot: its row in the table is its progress. An engine report stands
// for its download until a list shows the download inactive or without it.
// Used from the main thread only.
//
// A list is compared with the one synced before it: a row whose record is
// the one seen last time is passed over without being read, so a list that
// shares the records it did not change costs what changed in it.
class DownloadProgressRegistry final {
public:
    using Listener = std::function<void()>;

    // Listeners run synchronously, in the order they were added.
    int addListener(Listener listener) { return m_listeners.add(std::move(listener)); }
    void removeListener(int token) { m_listeners.remove(token); }

    void reportLive(qint64 downloadId, qint64 downloadedBytes, qint64 totalBytes, qint64 speed);
    std::optional<DownloadProgressSnapshot> snapshotFor(qint64 downloadId) const;
    // `unsettled`, when given, is how many of the rows are not settled: a
    // first list is read only until that many were found, and one with none
    // is not read at all.
    void syncPersisted(const DownloadRecords& rows, std::optional<qsizetype> unsettled = std::nullopt);

private:
    struct Persisted {
        qint64 downloadedBytes = 0;
        qint64 totalBytes = 0;
        qint64 speed = 0;
        bool active = false;
    };
    struct Walk;

    // Records the row's progress; whether what it shows changed.
    bool take(const DownloadEntity& row);
    // Drops the downloads of the last list that this one no longer holds.
    bool forget(const QSet<qint64>& passed, const QSet<qint64>& movedUp);
    // Drops the engine reports no active row of the list stands behind.
    bool settleLive();

    QHash<qint64, Persisted> m_persisted;
    std::unordered_map<qint64, DownloadProgressSnapshot> m_live;
    // The list m_persisted was last synced with: it holds exactly the ids of
    // its rows that are not settled.
    DownloadRecords m_synced;
    ListenerList<> m_listeners;
};

// Whether two versions of a row differ in more than bytes, speed and update time.
bool sameApartFromProgress(const DownloadEntity& a, const DownloadEntity& b);

// Whether two download lists differ in more than bytes, speed and update time.
bool downloadLibrariesStructurallyEqual(const DownloadRecords& previous, const DownloadRecords& next);

} // namespace korvel
