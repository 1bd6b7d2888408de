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
    if (readsWhole(downloads))
        return adopt(readWhole(downloads), recoveries);
    const DownloadRecords read = std::exchange(m_read, downloads);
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
    implyFailedAgain(recoveries);
    return m_states;
}

ImpliedItemStates::WholeRead ImpliedItemStates::readWhole(DownloadRecords downloads)
{
    WholeRead read;
    read.states.reserve(downloads.size());
    for (const DownloadEntity& download : downloads) {
        const bool failed = download.status == DownloadStatus::failed;
        if (failed)
            read.failed.insert(download.id);
        read.states.insert(download.id,
                           HomeExecutionControl::playlistExecutionItemStateForDownloadStatus(download.status, false));
    }
    read.downloads = std::move(downloads);
    return read;
}

const QHash<qint64, ImpliedItemStates::ItemState>& ImpliedItemStates::adopt(WholeRead read,
                                                                           const PendingRecoveries& recoveries)
{
    m_read = std::move(read.downloads);
    m_states = std::move(read.states);
    m_failed = std::move(read.failed);
    implyFailedAgain(recoveries);
    return m_states;
}

// A failed download's retry may have come or gone since its record was read.
void ImpliedItemStates::implyFailedAgain(const PendingRecoveries& recoveries)
{
    for (const qint64 id : std::as_const(m_failed))
        m_states.insert(id, HomeExecutionControl::playlistExecutionItemStateForDownloadStatus(
                                DownloadStatus::failed, recoveries.pending(id)));
}

} // namespace korvel
