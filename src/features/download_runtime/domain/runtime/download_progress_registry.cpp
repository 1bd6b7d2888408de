#include "features/download_runtime/domain/runtime/download_progress_registry.h"

#include "features/download_model/domain/entities/status_families.h"

#include <QHashFunctions>
#include <QSet>

#include <algorithm>

namespace korvel {

DownloadProgressSnapshot DownloadProgressSnapshot::fromDownload(const DownloadEntity& download) {
    return {download.id, download.downloadedBytes, download.totalBytes, download.speed};
}

size_t qHash(const DownloadProgressSnapshot& s, size_t seed) {
    return qHashMulti(seed, s.downloadId, s.downloadedBytes, s.totalBytes, s.speed);
}

namespace {
// How far ahead in the last list a row is looked for by pointer before the
// last list is indexed by id.
constexpr qsizetype lookAhead = 32;

template <class Progress>
bool sameProgress(const Progress& a, qint64 downloaded, qint64 total, qint64 speed) {
    return a.downloadedBytes == downloaded && a.totalBytes == total && a.speed == speed;
}
} // namespace

// The last list, met row by row as the new one is walked: its rows are
// passed over when the new list no longer holds them there, and it is
// indexed by id only once a row is found neither in step nor a little ahead.
struct DownloadProgressRegistry::Walk {
    const DownloadRecords& previous;
    qsizetype at = 0;
    // Rows of the last list stepped over: gone, unless met again further up.
    QSet<qint64> passed;
    QSet<qint64> movedUp;
    QHash<qint64, qsizetype> placeOf;

    bool inStep(const DownloadRecord& record) const {
        return at < previous.size() && previous.record(at) == record;
    }
    bool sameDownloadInStep(qint64 id) const { return at < previous.size() && previous[at].id == id; }

    // Where the last list held the download; -1 when nowhere or already passed.
    qsizetype placeOfDownload(qint64 id) {
        const qsizetype end = std::min(previous.size(), at + lookAhead);
        for (qsizetype k = at; k < end; ++k) {
            if (previous[k].id == id)
                return k;
        }
        if (passed.contains(id))
            return -1;
        if (placeOf.isEmpty()) {
            placeOf.reserve(previous.size());
            for (qsizetype k = 0; k < previous.size(); ++k)
                placeOf.insert(previous[k].id, k);
        }
        return placeOf.value(id, -1);
    }

    void passTo(qsizetype place) {
        for (; at < place; ++at)
            passed.insert(previous[at].id);
    }
};

void DownloadProgressRegistry::reportLive(qint64 downloadId, qint64 downloadedBytes, qint64 totalBytes,
                                          qint64 speed) {
    const DownloadProgressSnapshot live{downloadId, downloadedBytes, totalBytes, speed};
    const bool changed = snapshotFor(downloadId) != live;
    m_live.insert_or_assign(downloadId, live);
    if (changed)
        m_listeners.notify();
}

std::optional<DownloadProgressSnapshot> DownloadProgressRegistry::snapshotFor(qint64 downloadId) const {
    if (const auto live = m_live.find(downloadId); live != m_live.end())
        return live->second;
    const auto persisted = m_persisted.constFind(downloadId);
    if (persisted == m_persisted.cend())
        return std::nullopt;
    return DownloadProgressSnapshot{downloadId, persisted->downloadedBytes, persisted->totalBytes,
                                    persisted->speed};
}

void DownloadProgressRegistry::syncPersisted(const DownloadRecords& rows, std::optional<qsizetype> unsettled) {
    bool changed = false;
    if (m_synced.isEmpty() && m_persisted.isEmpty()) {
        // A first list has nothing to step beside or forget: only its rows
        // still on their way take an entry.
        qsizetype left = unsettled.value_or(rows.size());
        for (qsizetype i = 0; i < rows.size() && left > 0; ++i) {
            const DownloadEntity& row = rows[i];
            if (!DownloadStatusFamily::isTerminal(row.status)) {
                changed |= take(row);
                --left;
            }
        }
        m_synced = rows;
    } else if (!rows.isSharedWith(m_synced)) {
        Walk walk{m_synced};
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const DownloadRecord& record = rows.record(i);
            if (walk.inStep(record)) {
                ++walk.at;
                continue;
            }
            const DownloadEntity& row = *record;
            if (!walk.sameDownloadInStep(row.id) && m_persisted.contains(row.id)) {
                const qsizetype place = walk.placeOfDownload(row.id);
                if (place < walk.at)
                    walk.movedUp.insert(row.id);
                else
                    walk.passTo(place);
            }
            if (walk.sameDownloadInStep(row.id)) {
                const bool unchanged = walk.inStep(record);
                ++walk.at;
                if (unchanged)
                    continue;
            }
            changed |= take(row);
        }
        walk.passTo(m_synced.size());
        changed |= forget(walk.passed, walk.movedUp);
        m_synced = rows;
    }
    changed |= settleLive();
    if (changed)
        m_listeners.notify();
}

bool DownloadProgressRegistry::take(const DownloadEntity& row) {
    // A settled row moves no more: its table values are what every reader
    // shows, so a long history costs no entry a row.
    if (DownloadStatusFamily::isTerminal(row.status))
        return m_persisted.remove(row.id) && !m_live.contains(row.id);
    const Persisted now{row.downloadedBytes, row.totalBytes, row.speed,
                        DownloadStatusFamily::occupiesSlot(row.status)};
    bool progressed = true;
    if (const auto found = m_persisted.find(row.id); found != m_persisted.end()) {
        progressed = !sameProgress(*found, now.downloadedBytes, now.totalBytes, now.speed);
        *found = now;
    } else {
        m_persisted.insert(row.id, now);
    }
    // An engine report shows instead; settleLive decides whether it still does.
    return progressed && !m_live.contains(row.id);
}

bool DownloadProgressRegistry::forget(const QSet<qint64>& passed, const QSet<qint64>& movedUp) {
    bool changed = false;
    for (const qint64 id : passed) {
        if (!movedUp.contains(id))
            changed |= m_persisted.remove(id);
    }
    return changed;
}

bool DownloadProgressRegistry::settleLive() {
    bool changed = false;
    for (auto it = m_live.begin(); it != m_live.end();) {
        const auto persisted = m_persisted.constFind(it->first);
        if (persisted != m_persisted.cend() && persisted->active) {
            ++it;
            continue;
        }
        changed |= persisted == m_persisted.cend() || !sameProgress(it->second, persisted->downloadedBytes,
                                                                    persisted->totalBytes, persisted->speed);
        it = m_live.erase(it);
    }
    return changed;
}

bool downloadLibrariesStructurallyEqual(const DownloadRecords& previous, const DownloadRecords& next) {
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

bool sameApartFromProgress(const DownloadEntity& a, const DownloadEntity& b) {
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
