/*
 * Keeps a copy of a download list's failed rows in step with the list, revision by revision. A
 * read first tries to show from the changed ids alone that no failed row was touched, and rescans
 * the list when it cannot. The rescan also renews the size, ids and places that the next read's
 * check rests on.
 */
#include "features/support/domain/failed_download_rows.h"

namespace korvel {

bool FailedDownloadRows::read(const DownloadRecords& downloads, quint64 revision, const QSet<qint64>& changedIds,
                              std::optional<qsizetype> failedCount)
{
    if (m_read && revision == m_revision)
        return false;
    // `changedIds` covers one step only, so going from revision 5 to 7 needs a rescan.
    const bool next = m_read && revision == m_revision + 1;
    m_read = true;
    m_revision = revision;
    // A list without failed rows is no dearer to rescan than to compare.
    if (next && failedCount != 0 && onlyOthersChanged(downloads, changedIds))
        return false;
    DownloadRecords before = std::move(m_failed);
    rescan(downloads, failedCount);
    return !(m_failed == before);
}

bool FailedDownloadRows::onlyOthersChanged(const DownloadRecords& downloads, const QSet<qint64>& changedIds)
{
    // Another size means rows came or went, and a removal names no row.
    if (downloads.size() != m_size)
        return false;
    // With the size unchanged since the rescan, each kept place is still within the list.
    for (qsizetype at = 0; at < m_failedPlaces.size(); ++at) {
        const qsizetype place = m_failedPlaces[at];
        if (downloads.record(place) != m_failed.record(at))
            return false;
    }
    for (const qint64 id : changedIds) {
        if (m_failedIds.contains(id))
            return false;
        const std::optional<qsizetype> place = placeOf(downloads, id);
        if (!place || downloads[*place].status == DownloadStatus::failed)
            return false;
    }
    return true;
}

std::optional<qsizetype> FailedDownloadRows::placeOf(const DownloadRecords& downloads, qint64 id)
{
    // A remembered place may be stale after a reorder, so its id is compared before use; otherwise
    // the list is searched and the new place kept.
    const auto known = m_places.constFind(id);
    if (known != m_places.cend() && *known < downloads.size() && downloads[*known].id == id)
        return *known;
    for (qsizetype at = 0; at < downloads.size(); ++at) {
        if (downloads[at].id == id) {
            m_places.insert(id, at);
            return at;
        }
    }
    return std::nullopt;
}

void FailedDownloadRows::rescan(const DownloadRecords& downloads, std::optional<qsizetype> failedCount)
{
    m_size = downloads.size();
    m_failed.clear();
    m_failedIds.clear();
    m_failedPlaces.clear();
    m_places.clear();
    // A count below the real one would cut off the last failed rows.
    const qsizetype wanted = failedCount.value_or(downloads.size());
    for (qsizetype at = 0; at < downloads.size() && m_failed.size() < wanted; ++at) {
        if (downloads[at].status != DownloadStatus::failed)
            continue;
        m_failed.append(downloads.record(at));
        m_failedIds.insert(downloads[at].id);
        m_failedPlaces.append(at);
    }
}

} // namespace korvel
