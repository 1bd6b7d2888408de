#include "features/home/presentation/execution_control/implied_item_states.h"

#include "features/home/presentation/execution_control/home_execution_control.h"

namespace korvel {

void ImpliedItemStates::imply(const DownloadEntity& download, const PendingRecoveries& recoveries)
{
    const bool failed = download.status == DownloadStatus::failed;
    if (failed)
        m_failed.insert(download.id);
    m_states.insert(download.id, HomeExecutionControl::playlistExecutionItemStateForDownloadStatus(
                                     download.status, failed && recoveries.pending(download.id)));
}

const QHash<qint64, ImpliedItemStates::ItemState>& ImpliedItemStates::follow(
    const DownloadRecords& downloads, const PendingRecoveries& recoveries)
{
    const DownloadRecords read = std::exchange(m_read, downloads);
    if (read.size() != downloads.size()) {
        m_states.clear();
        m_failed.clear();
        m_states.reserve(downloads.size());
        for (const DownloadEntity& download : downloads)
            imply(download, recoveries);
        return m_states;
    }
    // Ids are unique in a list: a download that moved left another record
    // in both of its places, so every id dropped here is taken up again
    // below if it is still listed.
    QList<qsizetype> changed;
    for (qsizetype i = 0; i < downloads.size(); ++i) {
        if (downloads.record(i) != read.record(i))
            changed.append(i);
    }
    for (const qsizetype i : changed) {
        m_states.remove(read[i].id);
        m_failed.remove(read[i].id);
    }
    for (const qsizetype i : changed)
        imply(downloads[i], recoveries);
    for (const qint64 id : std::as_const(m_failed))
        m_states.insert(id, HomeExecutionControl::playlistExecutionItemStateForDownloadStatus(
                                DownloadStatus::failed, recoveries.pending(id)));
    return m_states;
}

} // namespace korvel
