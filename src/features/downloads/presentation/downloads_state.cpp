#include "features/downloads/presentation/downloads_state.h"

#include <QHash>
#include <algorithm>

namespace korvel {

namespace {
QList<qint64> sorted(const QSet<qint64>& ids) {
    QList<qint64> list(ids.cbegin(), ids.cend());
    std::sort(list.begin(), list.end());
    return list;
}

// The downloads of `next` that are new or differ from their record in
// `previous`. An unchanged download takes its record from `previous`, so
// every reader that kept it sees the same record again.
QSet<qint64> shareUnchangedRecords(const DownloadRecords& previous, DownloadRecords& next) {
    QSet<qint64> changed;
    // Rows mostly keep their order, shifted by what was added or removed
    // above them: a row is looked up by id only where the row at its shifted
    // place is another download.
    QHash<qint64, qsizetype> placeOf;
    qsizetype shift = 0;
    const auto before = [&](qsizetype at, qint64 id) -> qsizetype {
        if (const qsizetype guess = at + shift; guess >= 0 && guess < previous.size() && previous[guess].id == id)
            return guess;
        if (placeOf.isEmpty()) {
            placeOf.reserve(previous.size());
            for (qsizetype i = 0; i < previous.size(); ++i)
                placeOf.insert(previous[i].id, i);
        }
        const qsizetype found = placeOf.value(id, -1);
        if (found >= 0)
            shift = found - at;
        return found;
    };
    for (qsizetype i = 0; i < next.size(); ++i) {
        const qsizetype old = before(i, next[i].id);
        if (old < 0) {
            changed.insert(next[i].id);
        } else if (const DownloadRecord& kept = previous.record(old); kept != next.record(i)) {
            if (*kept == next[i])
                next.replace(i, kept);
            else
                changed.insert(next[i].id);
        }
    }
    return changed;
}
} // namespace

DownloadsState DownloadsState::copyWith(Change change) const {
    DownloadsState next = *this;
    // A list handed back as it is is no new revision.
    if (change.downloads && !change.downloads->isSharedWith(downloads)) {
        next.changedDownloadIds = shareUnchangedRecords(downloads, *change.downloads);
        next.downloadsRevision = downloadsRevision + 1;
        next.downloads = std::move(*change.downloads);
    }
    next.error = change.error ? std::move(*change.error) : std::nullopt;
    if (change.fileMissingIds)
        next.fileMissingIds = std::move(*change.fileMissingIds);
    if (change.smartBoostedIds)
        next.smartBoostedIds = std::move(*change.smartBoostedIds);
    if (change.activePlaylist)
        next.activePlaylist = std::move(*change.activePlaylist);
    if (change.waitingForSlotIds)
        next.waitingForSlotIds = std::move(*change.waitingForSlotIds);
    return next;
}

QVariantMap DownloadsState::errorArguments() const {
    QVariantMap map;
    if (error) {
        for (auto it = error->arguments.cbegin(); it != error->arguments.cend(); ++it)
            map.insert(it.key(), it.value());
    }
    return map;
}

int DownloadsState::clearableFailedCount() const {
    return int(std::count_if(downloads.cbegin(), downloads.cend(), [this](const DownloadEntity& row) {
        return row.status == DownloadStatus::failed && !waitingForSlotIds.contains(row.id);
    }));
}

QList<qint64> DownloadsState::waitingForSlotIdList() const {
    return sorted(waitingForSlotIds);
}
QList<qint64> DownloadsState::smartBoostedIdList() const {
    return sorted(smartBoostedIds);
}

} // namespace korvel
