#include "features/crash_signals/domain/startup_interruption_tracker.h"

#include "features/download_model/domain/entities/status_families.h"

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
    const bool inWindow = m_clock->now() - m_startedAt < window;
    const bool inPlace = downloads.size() == m_observed.size();
    QList<qint64> failed;
    // Every download listed ends up in the table: a long history's first
    // list fills it without growing it step by step.
    if (downloads.size() > m_lastStatus.size())
        m_lastStatus.reserve(downloads.size());
    for (qsizetype i = 0; i < downloads.size(); ++i) {
        const DownloadStatusRow& download = downloads[i];
        if (inPlace && download == m_observed[i])
            continue;
        auto last = m_lastStatus.find(download.id);
        if (last == m_lastStatus.end()) {
            if (download.createdAt < m_startedAt) {
                if (inWindow && DownloadStatusFamily::occupiesSlot(download.status))
                    m_recovering.insert(download.id, download.status);
            } else if (!m_newDownloadSeen) {
                m_newDownloadSeen = true;
                if (m_callbacks.onNewDownloadSeen)
                    m_callbacks.onNewDownloadSeen();
            }
            m_lastStatus.insert(download.id, download.status);
        } else {
            if (*last != DownloadStatus::completed && download.status == DownloadStatus::completed &&
                m_callbacks.onCompleted)
                m_callbacks.onCompleted();
            *last = download.status;
        }
        const auto recovering = m_recovering.constFind(download.id);
        if (recovering != m_recovering.constEnd() && *recovering != download.status) {
            m_recovering.erase(recovering);
            if (download.status == DownloadStatus::failed && inWindow)
                failed.append(download.id);
        }
    }
    m_observed = downloads;
    if (!inWindow)
        m_recovering.clear();
    if (!failed.isEmpty() && m_callbacks.onRecoveryFailed)
        m_callbacks.onRecoveryFailed(failed);
}

} // namespace korvel
