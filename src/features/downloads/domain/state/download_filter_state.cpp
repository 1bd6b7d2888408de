/*
 * Supplies the stored names and label keys of the list filters, and works out which instants a
 * date range covers. Names and keys come from tables indexed by enum value, so their order must
 * follow the enums. A date range first becomes a pair of optional bounds, and containsTimestamp
 * tests against those same bounds, so both give one answer for the same `now`.
 */
#include "features/downloads/domain/state/download_filter_state.h"

#include "core/utils/enum_names.h"

#include <QTimeZone>

namespace korvel {

namespace {

constexpr EnumNameTable<WatchFilter, 4> watchNames{{"all", "watched", "watching", "unwatched"}};
constexpr EnumNameTable<DownloadDateRange, 8> rangeNames{{"allTime", "today", "yesterday", "last7Days",
                                                          "last30Days", "last90Days", "last6Months",
                                                          "last12Months"}};

// These follow the enum order separately from the name tables above, so a new filter value needs
// an entry in both.
constexpr std::array<const char*, 4> watchKeys{"watchStatus.filterAll", "watchStatus.filterWatched",
                                               "watchStatus.filterWatching", "watchStatus.filterUnwatched"};
constexpr std::array<const char*, 8> rangeKeys{
    "activityCenter.dateAllTime",     "activityCenter.dateToday",       "activityCenter.yesterday",
    "activityCenter.dateLast7Days",   "activityCenter.dateLast30Days",  "activityCenter.dateLast90Days",
    "activityCenter.dateLast6Months", "activityCenter.dateLast12Months"};

} // namespace

QString toString(WatchFilter filter) {
    return enumName(watchNames, filter);
}
QString toString(DownloadDateRange range) {
    return enumName(rangeNames, range);
}

// Built from the stored name, so nameAZ gives "sort.nameAZ"; renaming a sort option changes its
// translation key as well.
QString displayNameKey(SortOption option) {
    return QStringLiteral("sort.") + toString(option);
}
QString displayNameKey(WatchFilter filter) {
    return QString::fromLatin1(watchKeys.at(size_t(filter)));
}
QString displayNameKey(DownloadDateRange range) {
    return QString::fromLatin1(rangeKeys.at(size_t(range)));
}

DownloadDateBounds dateBounds(DownloadDateRange range, const QDateTime& now) {
    using namespace std::chrono;
    const Instant nowInstant = fromDateTime(now);
    // Midnight is taken in the time zone of `now`, so "today" follows the user's calendar day and
    // not the UTC one.
    const Instant midnight = fromDateTime(QDateTime(now.date(), QTime(0, 0), now.timeZone()));
    // Counts back from the current moment, not from midnight: at 15:00 on 10 March, seven days
    // back starts at 15:00 on 3 March when no offset change lies between.
    const auto daysBack = [&](int days) { return DownloadDateBounds{nowInstant - hours(24 * days), std::nullopt}; };
    switch (range) {
    case DownloadDateRange::allTime:
        return {};
    case DownloadDateRange::today:
        return {midnight, std::nullopt};
    case DownloadDateRange::yesterday:
        return {midnight - hours(24), midnight};
    case DownloadDateRange::last7Days:
        return daysBack(7);
    case DownloadDateRange::last30Days:
        return daysBack(30);
    case DownloadDateRange::last90Days:
        return daysBack(90);
    case DownloadDateRange::last6Months:
        // Months are fixed day counts, 180 here and 365 for twelve, not calendar months.
        return daysBack(180);
    case DownloadDateRange::last12Months:
        return daysBack(365);
    }
    // Reached only by a value outside the enum, which is treated as unbounded.
    return {};
}

// The upper bound is exclusive, so an instant exactly at midnight belongs to today and not to
// yesterday as well. A missing bound passes everything on its side, future times included.
bool containsTimestamp(DownloadDateRange range, Instant time, const QDateTime& now) {
    const DownloadDateBounds bounds = dateBounds(range, now);
    return (!bounds.from || time >= *bounds.from) && (!bounds.before || time < *bounds.before);
}

// The tab and the sort order do not count as filters. The search text is not trimmed, so a single
// space already makes this true.
bool FilterState::hasActiveFilters() const {
    return !searchQuery.isEmpty() || !statusFilters.isEmpty() || selectedPlatform.has_value() ||
           watchFilter != WatchFilter::all || dateRange != DownloadDateRange::allTime;
}

} // namespace korvel
