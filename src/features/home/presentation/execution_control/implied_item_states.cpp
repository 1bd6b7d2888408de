#include "features/home/presentation/execution_control/implied_item_states.h"

#include "features/home/presentation/execution_control/home_execution_control.h"

namespace korvel {

// The state `download` implies, noting it among the failed ones when it failed.
ImpliedItemStates::ItemState ImpliedItemStates::imply(const DownloadEntity& download,
                                                      const PendingRecoveries& recoveries)
{
    const bool failed = download.status == DownloadStatus::failed;
    if (failed)
        m_failed.insert(download.id);
    return HomeExecutionControl::playlistExecutionItemStateForDownloadStatus(
        download.status, failed && recoveries.pending(download.id));
}

const DownloadItemStates& ImpliedItemStates::follow(const DownloadRecords& downloads,
                                                    const PendingRecoveries& recoveries)
{
    if (readsWhole(downloads))
        return adopt(readWhole(downloads), recoveries);
    const DownloadRecords read = std::exchange(m_read, downloads);
    // Ids are unique in a list: a download that moved left another record
    // in both of its places, so every id dropped here is taken up again
    // below if it is still listed. A download still in its place keeps its
    // entry and only its state changes.
    QList<qsizetype> changed;
    for (qsizetype i = 0; i < downloads.size(); ++i) {
        if (downloads.record(i) != read.record(i))
            changed.append(i);
    }
    QList<qint64> gone;
    for (const qsizetype i : changed) {
        m_failed.remove(read[i].id);
        if (read[i].id != downloads[i].id)
            gone.append(read[i].id);
    }
    QList<DownloadItemStates::Entry> moved;
    for (const qsizetype i : changed) {
        const ItemState state = imply(downloads[i], recoveries);
        if (read[i].id == downloads[i].id)
            m_states.assign(downloads[i].id, state);
        else
            moved.append({downloads[i].id, state});
    }
    m_states.change(gone, std::move(moved));
    implyFailedAgain(recoveries);
    return m_states;
}

ImpliedItemStates::WholeRead ImpliedItemStates::readWhole(DownloadRecords downloads)
{
    WholeRead read;
    QList<DownloadItemStates::Entry> states;
    states.reserve(downloads.size());
    for (const DownloadEntity& download : downloads) {
        const bool failed = download.status == DownloadStatus::failed;
        if (failed)
            read.failed.insert(download.id);
        states.append(
            {download.id, HomeExecutionControl::playlistExecutionItemStateForDownloadStatus(download.status, false)});
    }
    read.states = DownloadItemStates::of(std::move(states));
    read.downloads = std::move(downloads);
    return read;
}

const DownloadItemStates& ImpliedItemStates::adopt(WholeRead read, const PendingRecoveries& recoveries)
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
        m_states.assign(id, HomeExecutionControl::playlistExecutionItemStateForDownloadStatus(
                                DownloadStatus::failed, recoveries.pending(id)));
}

} // namespace korvel
