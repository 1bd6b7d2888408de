#pragma once

#include "core/platform/timer_source.h"
#include "core/providers/state_notifier.h"
#include "features/download_list/domain/history/download_history_page.h"

#include <QCoroTask>
#include <functional>
#include <memory>

namespace korvel {

// What the paged history view shows.
struct DownloadHistoryState {
    DownloadHistoryQuery query;
    QList<DownloadHistoryEntry> entries;
    bool isInitialLoading = false;
    bool isLoadingMore = false;
    bool hasMore = false;
    qint64 matchingCount = 0;
    std::optional<DownloadHistoryCursor> nextCursor;
    // Readable message of the last failed first page / next page.
    std::optional<QString> error;
    std::optional<QString> loadMoreError;
    DownloadHistoryRevision revision;
    // Newer results are held back while the user is away from the top or selecting.
    bool hasPendingResults = false;

    bool operator==(const DownloadHistoryState&) const = default;
};

// Pages the history for the current query, follows revisions (patching in
// place or reloading), and holds reloads back while the user is scrolled
// away or has a selection.
class DownloadHistoryController final : public StateNotifier<DownloadHistoryState> {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kSearchDebounce{275};
    static constexpr std::chrono::milliseconds kRevisionCoalescing{1000};

    using LoadPage = std::function<QCoro::Task<DownloadHistoryPage>(DownloadHistoryQuery, bool includeMatchingCount)>;
    using RefreshEntries = std::function<QCoro::Task<DownloadHistoryLifecyclePatch>(QList<DownloadHistoryEntry>)>;

    DownloadHistoryController(LoadPage loadPage, RefreshEntries refreshEntries, std::shared_ptr<TimerSource> timers,
                              QObject* parent = nullptr);
    ~DownloadHistoryController() override;

    void updateQuery(const DownloadHistoryQuery& query, bool hadPrevious);
    QCoro::Task<> loadMore();
    QCoro::Task<> refresh();
    // Rethrows a load failure so the deleting code can report it.
    QCoro::Task<> refreshAfterDeletion();
    void setInteractionContext(std::optional<bool> atTop, std::optional<bool> hasSelection);
    QCoro::Task<> applyPendingResults();
    void handleRevision(const DownloadHistoryRevision& revision);

private:
    struct LoadedPages {
        DownloadHistoryPage last;
        QList<DownloadHistoryEntry> entries;
        std::optional<qint64> matchingCount;
    };

    // The pages from the first on until `wanted` entries are in or none is
    // left; it stops early once a newer load than `generation` began.
    QCoro::Task<LoadedPages> loadPagesFor(DownloadHistoryQuery query, qsizetype wanted, quint64 generation);
    QCoro::Task<> loadInitial(DownloadHistoryQuery query, bool includeMatchingCount = true, bool retryOnRevisionChange = true);
    QCoro::Task<> applyPendingRevision();
    QCoro::Task<> reload(bool includeMatchingCount);
    // The shown rows' lifecycle patch; none when the refresh fails, which the
    // callers meet like a patch they cannot use.
    QCoro::Task<std::optional<DownloadHistoryLifecyclePatch>> refreshShownEntries();
    void publish(DownloadHistoryState next) { setState(std::move(next)); }
    QList<DownloadHistoryEntry> replacedByPatch(const QList<DownloadHistoryEntry>& patch, bool onlyLiveEntries) const;

    LoadPage m_loadPage;
    RefreshEntries m_refreshEntries;
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<TimerSource::Handle> m_queryDebounce;
    std::unique_ptr<TimerSource::Handle> m_revisionTimer;
    std::optional<DownloadHistoryRevision> m_pendingRevision;
    std::optional<DownloadHistoryRevision> m_latestRevision;
    std::optional<DownloadHistoryRevision> m_heldRevision;
    std::optional<DownloadHistoryRevision> m_patchedRevision;
    bool m_atTop = true;
    bool m_hasSelection = false;
    bool m_hasLoadedOnce = false;
    quint64 m_generation = 0;
};

} // namespace korvel
