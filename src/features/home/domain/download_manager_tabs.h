#pragma once

#include "core/config/brand_config.h"
#include "features/downloads/domain/state/download_filter_state.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <optional>

namespace korvel {

enum class DownloadManagerView { history, playlist };
// The Dunvale brand's tabs: status sets the filter holds while current.
enum class DownloadHistoryQuickScope { all, active, needsAttention };

QSet<DownloadStatus> statusesOf(DownloadHistoryQuickScope scope);
// The scope whose status set equals the filter's, none for any other set.
std::optional<DownloadHistoryQuickScope> currentQuickScope(const QSet<DownloadStatus>& statusFilters);
bool isPlaylistView(DownloadManagerView view, const FilterState& filter);

// One manager tab as the row shows it; activating it selects `tab`, or
// applies `scope` (Dunvale), or just returns to the history (the lone
// Dunvale Downloads tab).
struct DownloadManagerTab {
    QString labelKey;
    int count = 0;
    bool current = false;
    bool showsBadge = false;
    std::optional<FilterTab> tab;
    std::optional<DownloadHistoryQuickScope> scope;
    bool operator==(const DownloadManagerTab&) const = default;
};

QList<DownloadManagerTab> downloadManagerTabs(Brand brand, const FilterState& filter, DownloadManagerView view,
                                              const QMap<FilterTab, int>& counts, int downloadsCount);

} // namespace korvel
