/*
 * Builds the download manager's tab row from the brand, the filter and the view. Brands that list
 * downloads as a history get tabs that stand for status sets, while the others get media tabs with
 * counts. No current tab is stored: it is worked out from the filter on every call, through
 * currentQuickScope() or the selected tab.
 */
#include "features/home/domain/download_manager_tabs.h"

namespace korvel {

QSet<DownloadStatus> statusesOf(DownloadHistoryQuickScope scope)
{
    using S = DownloadStatus;
    switch (scope) {
    case DownloadHistoryQuickScope::active:
        return {S::pending, S::queued, S::downloading, S::postProcessing, S::merging, S::remuxing, S::converting};
    case DownloadHistoryQuickScope::needsAttention:
        return {S::failed, S::paused, S::waitingForNetwork};
    case DownloadHistoryQuickScope::all:
        break;
    }
    // The empty set means no status filter, which is what makes the all scope current when nothing
    // is filtered.
    return {};
}

std::optional<DownloadHistoryQuickScope> currentQuickScope(const QSet<DownloadStatus>& statusFilters)
{
    // The sets must match exactly, whatever their order. Failed, paused and waitingForNetwork
    // together give needsAttention, but failed and paused alone give no scope.
    for (const auto scope : {DownloadHistoryQuickScope::all, DownloadHistoryQuickScope::active, DownloadHistoryQuickScope::needsAttention})
        if (statusesOf(scope) == statusFilters)
            return scope;
    return std::nullopt;
}

bool isPlaylistView(DownloadManagerView view, const FilterState& filter)
{
    return view == DownloadManagerView::playlist || filter.selectedTab == FilterTab::playlist;
}

QList<DownloadManagerTab> downloadManagerTabs(Brand brand, const FilterState& filter, DownloadManagerView view,
                                              const QMap<FilterTab, int>& counts, int downloadsCount)
{
    const bool playlist = isPlaylistView(view, filter);
    if (BrandConfig::resolve(brand).listsDownloadsAsHistory()) {
        if (playlist)
            return {{QStringLiteral("downloads.title"), 0, false, false, std::nullopt, std::nullopt}};
        // With a status set that matches no scope this is nullopt, which equals none of the scopes
        // below, so no tab is marked current.
        const auto current = currentQuickScope(filter.statusFilters);
        QList<DownloadManagerTab> tabs;
        for (const auto& [scope, key] : {std::pair{DownloadHistoryQuickScope::all, "navigation.all"},
                                         std::pair{DownloadHistoryQuickScope::active, "activityCenter.tabActive"},
                                         std::pair{DownloadHistoryQuickScope::needsAttention, "downloads.issuesTab"}})
            tabs << DownloadManagerTab{QLatin1String(key), 0, current == scope, false, std::nullopt, scope};
        return tabs;
    }
    // The playlist view overrides the selected tab here, so a filter still set to video does not
    // leave two tabs current.
    const auto historyTab = [&](const char* key, FilterTab tab, int count) {
        return DownloadManagerTab{QLatin1String(key), count, !playlist && filter.selectedTab == tab, true, tab, std::nullopt};
    };
    // Only the all tab falls back to downloadsCount when counts has no entry for it; the others
    // then show 0.
    return {historyTab("home.downloads.allTab", FilterTab::all, counts.value(FilterTab::all, downloadsCount)),
            historyTab("navigation.video", FilterTab::video, counts.value(FilterTab::video)),
            historyTab("navigation.audio", FilterTab::audio, counts.value(FilterTab::audio)),
            DownloadManagerTab{QStringLiteral("navigation.playlist"), counts.value(FilterTab::playlist), playlist, true,
                               FilterTab::playlist, std::nullopt}};
}

} // namespace korvel
