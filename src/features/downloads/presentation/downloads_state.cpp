#include "features/downloads/presentation/downloads_state.h"

#include "features/downloads/domain/state/shared_records.h"

#include <QHash>
#include <algorithm>

namespace korvel {

namespace {
QList<qint64> sorted(const QSet<qint64>& ids) {
    QList<qint64> list(ids.cbegin(), ids.cend());
    std::sort(list.begin(), list.end());
    return list;
}
} // namespace

DownloadsState DownloadsState::copyWith(Change change) const {
    DownloadsState next = *this;
    // A list handed back as it is is no new revision.
    if (change.downloads && !change.downloads->isSharedWith(downloads)) {
        if (downloads.isEmpty()) {
            // All new: naming every download would cost a long history's
            // first list an entry a row, and each reader reads it whole
            // anyway. It names none and skips a revision, so no reader
            // takes it for the next one after the empty list.
            next.changedDownloadIds = {};
            next.downloadsRevision = downloadsRevision + 2;
        } else {
            const std::vector<qsizetype> changed = shareUnchangedRecords(downloads, *change.downloads);
            QSet<qint64> changedIds;
            changedIds.reserve(qsizetype(changed.size()));
            for (const qsizetype at : changed)
                changedIds.insert((*change.downloads)[at].id);
            next.changedDownloadIds = std::move(changedIds);
            next.downloadsRevision = downloadsRevision + 1;
        }
        next.downloads = std::move(*change.downloads);
        next.m_counted = change.downloadCounts ? CountedList{next.downloads, std::move(change.downloadCounts)}
                                               : CountedList{};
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

const DownloadStatusCounts& DownloadsState::statusCounts() const {
    if (!m_counted.counts || !m_counted.list.isSharedWith(downloads))
        m_counted = {downloads, DownloadStatusCounts(downloads)};
    return *m_counted.counts;
}

int DownloadsState::clearableFailedCount() const {
    if (!statusCounts().any(DownloadStatus::failed))
        return 0;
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
