#pragma once

#include "core/platform/timer_source.h"
#include "features/download_list/domain/history/download_history_member_pages.h"
#include "features/download_list/domain/history/download_history_page.h"

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

namespace korvel {

class AppDatabase;
class DatabaseSession;
class DatabaseWatchBase;

// The read side of the paged download history: pages of entries, member
// pages of one entry, in-place refreshes of entries on screen, and the
// revision counters. It never writes.
class DownloadHistoryRepository final : public DownloadHistoryMemberPages,
                                        public std::enable_shared_from_this<DownloadHistoryRepository> {
public:
    static constexpr int kMaxRefreshEntries = 200;

    DownloadHistoryRepository(std::shared_ptr<AppDatabase> database, std::shared_ptr<TimerSource> timers);

    // Throws StaleDownloadHistoryCursorException when the cursor no longer fits.
    QCoro::Task<DownloadHistoryPage> loadPage(DownloadHistoryQuery query, bool includeMatchingCount = true);
    QCoro::Task<DownloadHistoryMemberPage> loadMemberPage(DownloadHistoryEntry entry,
                                                          std::optional<DownloadHistoryMemberCursor> cursor = {}) override;
    // At most 200 entries (std::invalid_argument "entries: must be <= 200").
    QCoro::Task<DownloadHistoryLifecyclePatch> refreshVisibleEntries(QList<DownloadHistoryEntry> entries);
    QCoro::Task<DownloadHistoryRevision> readRevision();

    const std::shared_ptr<AppDatabase>& database() const { return m_database; }
    const std::shared_ptr<TimerSource>& timers() const { return m_timers; }
    // Statements run by the count path (tests read it to see the cache work).
    int countStatementRuns() const { return m_countRuns; }

private:
    struct CountCache {
        std::optional<QString> fingerprint;
        std::optional<qint64> value;
        std::optional<DownloadHistoryRevision> revision;
    };

    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<TimerSource> m_timers;
    CountCache m_countCache;
    int m_countRuns = 0;
};

// Emits the revision 250 ms after changes of the history tables, only when a
// counter moved. Created by listening; destroying it cancels the watch.
class DownloadHistoryRevisionWatch final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kProbeDelay{250};

    explicit DownloadHistoryRevisionWatch(std::shared_ptr<DownloadHistoryRepository> repository, QObject* parent = nullptr);
    ~DownloadHistoryRevisionWatch() override;

    std::optional<DownloadHistoryRevision> lastEmitted() const { return m_last; }

Q_SIGNALS:
    void revision(const korvel::DownloadHistoryRevision& revision);
    void failed(const QString& message);

private:
    void scheduleProbe();
    QCoro::Task<> probe();

    std::shared_ptr<DownloadHistoryRepository> m_repository;
    std::shared_ptr<DatabaseWatchBase> m_watch;
    std::unique_ptr<TimerSource::Handle> m_pending;
    std::optional<DownloadHistoryRevision> m_last;
};

} // namespace korvel
