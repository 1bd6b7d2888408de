#pragma once

#include "core/platform/clock.h"
#include "core/utils/url/video_platform.h"
#include "features/download_model/domain/entities/download_status.h"
#include "features/download_runtime/domain/runtime/download_list_filters.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <optional>

namespace korvel {

enum class WatchFilter { all, watched, watching, unwatched };
enum class DownloadDateRange {
    allTime,
    today,
    yesterday,
    last7Days,
    last30Days,
    last90Days,
    last6Months,
    last12Months
};

QString toString(WatchFilter filter);
QString toString(DownloadDateRange range);

// Translation keys of the labels the views show.
QString displayNameKey(SortOption option);
QString displayNameKey(WatchFilter filter);
QString displayNameKey(DownloadDateRange range);

// A range as an inclusive lower and an exclusive upper bound, against the
// local time `now`; none where the range is open.
struct DownloadDateBounds {
    std::optional<Instant> from;
    std::optional<Instant> before;
};
DownloadDateBounds dateBounds(DownloadDateRange range, const QDateTime& now);

// Whether an instant falls in the range, against the local time `now`.
bool containsTimestamp(DownloadDateRange range, Instant time, const QDateTime& now);

// What the downloads list shows: a tab, a sort order and the narrowing
// filters. Tab and sort order are kept across restarts.
struct FilterState {
    FilterTab selectedTab = FilterTab::all;
    std::optional<VideoPlatform> selectedPlatform;
    bool isPlatformExpanded = false;
    SortOption sortOption = SortOption::dateNewest;
    QString searchQuery;
    QSet<DownloadStatus> statusFilters;
    QSet<QString> selectedTags;
    WatchFilter watchFilter = WatchFilter::all;
    DownloadDateRange dateRange = DownloadDateRange::allTime;

    bool hasActiveFilters() const;
    bool operator==(const FilterState&) const = default;
};

} // namespace korvel
