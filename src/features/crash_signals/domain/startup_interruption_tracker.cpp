/*
 * Compares each list of rows with what was remembered of the one before and turns the differences
 * into callbacks. Known downloads are updated during the walk, new ones are booked after it, and
 * recovery failures are reported last, as one list, when all state is up to date.
 */
#include "features/crash_signals/domain/startup_interruption_tracker.h"

#include "features/download_model/domain/entities/status_families.h"

#include <algorithm>
#include <iterator>

namespace korvel {

StartupInterruptionTracker::StartupInterruptionTracker(Instant startedAt, std::shared_ptr<const Clock> clock,
                                                       Callbacks callbacks)
    : m_startedAt(startedAt)
    , m_clock(std::move(clock))
    , m_callbacks(std::move(callbacks))
{
}

void StartupInterruptionTracker::observe(const QList<DownloadStatusRow>& downloads)
{
    // Strictly less: a failure observed at 299 s counts, one at 300 s does not.
    const bool inWindow = m_clock->now() - m_startedAt < window;
    const bool inPlace = downloads.size() == m_observed.size();
    QList<qint64> failed;
    // The downloads seen for the first time, booked once the list is walked.
    std::vector<std::pair<qint64, DownloadStatus>> firstSeen;
    // The first list is seen whole: sized once, not grown by doubling.
    if (m_observed.isEmpty())
        firstSeen.reserve(size_t(downloads.size()));
    for (qsizetype i = 0; i < downloads.size(); ++i) {
        const DownloadStatusRow& download = downloads[i];
        if (inPlace && download == m_observed[i])
            continue;
        // Points into the tracker's own storage; booking waits until after the walk, so no
        // insertion moves the entry meanwhile.
        DownloadStatus* last = lastStatusOf(download.id);
        if (!last) {
            if (download.createdAt < m_startedAt) {
                // Only a download older than this session and busy when first seen is followed;
                // one first seen after the window never is.
                if (inWindow && DownloadStatusFamily::occupiesSlot(download.status))
                    m_recovering.insert(download.id, download.status);
            } else if (!m_newDownloadSeen) {
                m_newDownloadSeen = true;
                if (m_callbacks.onNewDownloadSeen)
                    m_callbacks.onNewDownloadSeen();
            }
            firstSeen.emplace_back(download.id, download.status);
        } else {
            if (*last != DownloadStatus::completed && download.status == DownloadStatus::completed &&
                m_callbacks.onCompleted)
                m_callbacks.onCompleted();
            *last = download.status;
        }
        const auto recovering = m_recovering.constFind(download.id);
        // The first change of status settles it: recorded as downloading, then failed at 120 s, it
        // is reported; if it went to merging first, it is dropped and a later failure is not.
        if (recovering != m_recovering.constEnd() && *recovering != download.status) {
            m_recovering.erase(recovering);
            if (download.status == DownloadStatus::failed && inWindow)
                failed.append(download.id);
        }
    }
    book(std::move(firstSeen));
    m_observed = downloads;
    if (!inWindow)
        m_recovering.clear();
    if (!failed.isEmpty() && m_callbacks.onRecoveryFailed)
        m_callbacks.onRecoveryFailed(failed);
}

DownloadStatus* StartupInterruptionTracker::lastStatusOf(qint64 id)
{
    // The sorted vector is searched first, then the table; an id is booked in only one of them.
    const auto first = std::lower_bound(m_firstIds.begin(), m_firstIds.end(), id);
    if (first != m_firstIds.end() && *first == id)
        return &m_firstStatuses[size_t(first - m_firstIds.begin())];
    const auto later = m_lastStatus.find(id);
    return later == m_lastStatus.end() ? nullptr : &*later;
}

void StartupInterruptionTracker::book(std::vector<std::pair<qint64, DownloadStatus>> firstSeen)
{
    // The vectors are filled once at most. Later arrivals, or a first list of 63 or fewer, go to
    // the table, where a repeated id keeps its last status.
    if (!m_firstIds.empty() || !m_lastStatus.isEmpty() || firstSeen.size() < firstListMinimum) {
        for (const auto& [id, status] : firstSeen)
            m_lastStatus.insert(id, status);
        return;
    }
    // Sorted by id, an id listed twice keeping its last status, as the table
    // would; a history listed newest first only turns round, one listed
    // oldest first stays as it is.
    const auto byId = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Only a strictly falling list is reversed: 9, 7, 3 becomes 3, 7, 9. Equal neighbours go to
    // the stable sort instead, because reversing would make the earlier status win.
    if (std::adjacent_find(firstSeen.begin(), firstSeen.end(),
                           [](const auto& a, const auto& b) { return a.first <= b.first; }) == firstSeen.end())
        std::reverse(firstSeen.begin(), firstSeen.end());
    else if (!std::is_sorted(firstSeen.begin(), firstSeen.end(), byId))
        std::stable_sort(firstSeen.begin(), firstSeen.end(), byId);
    // Folded in place: a long history's list is not held twice.
    auto kept = firstSeen.begin();
    // `kept` marks the end of the folded part: ids 3, 3, 7 become 3, 7, with 3 taking its second
    // status.
    for (auto entry = firstSeen.begin(); entry != firstSeen.end(); ++entry) {
        if (entry != firstSeen.begin() && std::prev(kept)->first == entry->first)
            std::prev(kept)->second = entry->second;
        else
            *kept++ = *entry;
    }
    firstSeen.erase(kept, firstSeen.end());
    m_firstIds.reserve(firstSeen.size());
    m_firstStatuses.reserve(firstSeen.size());
    // Filled in step, as the lookup uses an id's position to find its status.
    for (const auto& [id, status] : firstSeen) {
        m_firstIds.push_back(id);
        m_firstStatuses.push_back(status);
    }
}

} // namespace korvel
