/*
 * Holds the rules by which a history query is compared, identified and kept current, plus the
 * small conversions its entries need. Three revision counters drive the refresh decisions:
 * revisionImpact compares two revisions and says whether entries can be patched or are invalid,
 * while countInvalidatedBy answers separately for the matching count. Both rest on the predicates
 * that inspect the filters and the sort. A new filter therefore has to be entered in fingerprint,
 * sameFilters and the predicates it affects, or a changed query passes for the old one.
 */
#include "features/download_list/domain/history/download_history_page.h"

#include "core/utils/json.h"

#include <QHashFunctions>
#include <algorithm>

namespace korvel {

namespace {

// QSet iterates in no fixed order, so the values are sorted first: {b, a} and {a, b} both give
// ["a","b"]. Without this, equal filters could yield different fingerprints.
template <class T>
Json sortedArray(const QSet<T>& values)
{
    QList<T> list(values.cbegin(), values.cend());
    std::sort(list.begin(), list.end());
    Json array = Json::array();
    for (const T& value : list) {
        if constexpr (std::is_same_v<T, QString>)
            array.push_back(value.toStdString());
        else
            array.push_back(value);
    }
    return array;
}

Json optionalMicros(const std::optional<Instant>& instant)
{
    return instant ? Json(instant->time_since_epoch().count()) : Json(nullptr);
}

bool sameSet(const auto& a, const auto& b)
{
    if (a.size() != b.size())
        return false;
    // Sets hold no duplicates, so with equal sizes one direction is enough: {1, 2} against {1, 3}
    // fails at 3.
    for (const auto& value : b)
        if (!a.contains(value))
            return false;
    return true;
}

} // namespace

size_t qHash(const DownloadHistoryRevision& revision, size_t seed)
{
    return qHashMulti(seed, revision.membership, revision.lifecycle, revision.metadata);
}

// Clearing wins over a given cursor, and nullopt without clearCursor keeps the current one, which
// is why withoutCursor has to pass true.
DownloadHistoryQuery DownloadHistoryQuery::copyWith(std::optional<DownloadHistoryCursor> nextCursor, bool clearCursor) const
{
    DownloadHistoryQuery copy = *this;
    if (clearCursor)
        copy.cursor.reset();
    else if (nextCursor)
        copy.cursor = std::move(nextCursor);
    return copy;
}

QString DownloadHistoryQuery::fingerprint() const
{
    // Values are told apart by position alone, so their order is part of the fingerprint. An unset
    // option is written as null and stays distinct from an empty text.
    Json values = Json::array();
    values.push_back(searchQuery.trimmed().toStdString());
    values.push_back(tab.toStdString());
    values.push_back(sortedArray(statusNames));
    values.push_back(platform ? Json(platform->toStdString()) : Json(nullptr));
    values.push_back(sortedArray(tags));
    values.push_back(watchFilter.toStdString());
    values.push_back(sortedArray(watchProgressDownloadIds));
    values.push_back(optionalMicros(createdFrom));
    values.push_back(optionalMicros(createdBefore));
    values.push_back(sortOption.toStdString());
    values.push_back(pageSize);
    return toQString(values.dump());
}

bool DownloadHistoryQuery::sameFilters(const DownloadHistoryQuery& other) const
{
    return searchQuery == other.searchQuery && tab == other.tab && sameSet(statusNames, other.statusNames)
        && platform == other.platform && sameSet(tags, other.tags) && watchFilter == other.watchFilter
        && sameSet(watchProgressDownloadIds, other.watchProgressDownloadIds) && createdFrom == other.createdFrom
        && createdBefore == other.createdBefore && sortOption == other.sortOption;
}

bool DownloadHistoryQuery::hasDownloadFilters() const
{
    return !searchQuery.trimmed().isEmpty() || tab != QLatin1String("all") || !statusNames.isEmpty() || hasPlatform()
        || !tags.isEmpty() || watchFilter != QLatin1String("all") || createdFrom || createdBefore;
}

bool DownloadHistoryQuery::usesBoundedHomeProjection() const
{
    return !hasDownloadFilters() && sortOption == QLatin1String("dateNewest");
}

bool DownloadHistoryQuery::countDependsOnLifecycle() const
{
    return !statusNames.isEmpty() || usesBoundedHomeProjection();
}

bool DownloadHistoryQuery::rootOrderDependsOnLifecycle() const
{
    return sortOption == QLatin1String("status") || usesBoundedHomeProjection();
}

bool DownloadHistoryQuery::countDependsOnMetadata() const
{
    return !searchQuery.trimmed().isEmpty() || tab != QLatin1String("all") || hasPlatform() || !tags.isEmpty()
        || watchFilter != QLatin1String("all") || createdFrom || createdBefore
        || (sortOption != QLatin1String("dateNewest") && sortOption != QLatin1String("dateOldest"));
}

DownloadHistoryRevisionImpact DownloadHistoryQuery::revisionImpact(const DownloadHistoryRevision& previous,
                                                                   const DownloadHistoryRevision& next) const
{
    if (previous == next)
        return DownloadHistoryRevisionImpact::none;
    // Membership and metadata changes invalidate whatever the query. Only lifecycle is left after
    // this: going from {5, 2, 1} to {5, 3, 1} gives patchLifecycle for an unfiltered dateOldest
    // query, but invalidate for dateNewest, whose bounded home view depends on lifecycle.
    if (previous.membership != next.membership || previous.metadata != next.metadata)
        return DownloadHistoryRevisionImpact::invalidate;
    return countDependsOnLifecycle() || rootOrderDependsOnLifecycle() ? DownloadHistoryRevisionImpact::invalidate
                                                                      : DownloadHistoryRevisionImpact::patchLifecycle;
}

bool DownloadHistoryQuery::countInvalidatedBy(const DownloadHistoryRevision& previous,
                                              const DownloadHistoryRevision& next) const
{
    // Narrower than revisionImpact: a metadata change alone leaves the count of an unfiltered
    // dateNewest query valid, although the same change invalidates its entries.
    return previous.membership != next.membership
        || (previous.lifecycle != next.lifecycle && countDependsOnLifecycle())
        || (previous.metadata != next.metadata && countDependsOnMetadata());
}

QString toSqlName(DownloadHistoryEntryKind kind)
{
    switch (kind) {
    case DownloadHistoryEntryKind::sourceGroup:
        return QStringLiteral("source_group");
    case DownloadHistoryEntryKind::tiktokPost:
        return QStringLiteral("tiktok_post");
    case DownloadHistoryEntryKind::imageGroup:
        return QStringLiteral("image_group");
    case DownloadHistoryEntryKind::execution:
        return QStringLiteral("execution");
    case DownloadHistoryEntryKind::download:
        break;
    }
    return QStringLiteral("download");
}

DownloadHistoryEntryKind downloadHistoryEntryKindFromSql(const QString& name)
{
    // Goes through toSqlName so both directions share one set of texts. A kind left out of this
    // list would read back as download.
    for (const auto kind : {DownloadHistoryEntryKind::sourceGroup, DownloadHistoryEntryKind::tiktokPost,
                            DownloadHistoryEntryKind::imageGroup, DownloadHistoryEntryKind::execution})
        if (toSqlName(kind) == name)
            return kind;
    return DownloadHistoryEntryKind::download;
}

std::optional<double> DownloadHistoryEntrySummary::transferProgress() const
{
    if (totalBytes <= 0)
        return std::nullopt;
    // More bytes than the total still read as full: 150 of 100 gives 1.0, while 30 of 120 gives
    // 0.25.
    return std::clamp(double(downloadedBytes) / double(totalBytes), 0.0, 1.0);
}

} // namespace korvel
