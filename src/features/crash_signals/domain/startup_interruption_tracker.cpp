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
    QList<qint64> failed;
    for (const DownloadStatusRow& download : downloads) {
        if (!m_seen.contains(download.id)) {
            m_seen.insert(download.id);
            if (download.createdAt < m_startedAt) {
                if (inWindow && DownloadStatusFamily::occupiesSlot(download.status))
                    m_recovering.insert(download.id, download.status);
            } else if (!m_newDownloadSeen) {
                m_newDownloadSeen = true;
                if (m_callbacks.onNewDownloadSeen)
                    m_callbacks.onNewDownloadSeen();
            }
        }
        const auto last = m_lastStatus.constFind(download.id);
        if (last != m_lastStatus.constEnd() && *last != DownloadStatus::completed
            && download.status == DownloadStatus::completed && m_callbacks.onCompleted)
            m_callbacks.onCompleted();
        m_lastStatus.insert(download.id, download.status);
        const auto recovering = m_recovering.constFind(download.id);
        if (recovering != m_recovering.constEnd() && *recovering != download.status) {
            m_recovering.erase(recovering);
            if (download.status == DownloadStatus::failed && inWindow)
                failed.append(download.id);
        }
    }
    if (!inWindow)
        m_recovering.clear();
    if (!failed.isEmpty() && m_callbacks.onRecoveryFailed)
        m_callbacks.onRecoveryFailed(failed);
}

} // namespace korvel
