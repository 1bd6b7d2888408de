#include "features/youtube_search/domain/youtube_search_filters.h"

#include "core/l10n/app_localizations.h"

#include <QHash>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

QString sortName(SearchSortBy value) {
    switch (value) {
    case SearchSortBy::uploadDate:
        return u"uploadDate"_s;
    case SearchSortBy::viewCount:
        return u"viewCount"_s;
    case SearchSortBy::rating:
        return u"rating"_s;
    case SearchSortBy::relevance:
        break;
    }
    return u"relevance"_s;
}

QString durationName(SearchDuration value) {
    switch (value) {
    case SearchDuration::short_:
        return u"short"_s;
    case SearchDuration::medium:
        return u"medium"_s;
    case SearchDuration::long_:
        return u"long"_s;
    case SearchDuration::any:
        break;
    }
    return u"any"_s;
}

QString uploadName(SearchUploadDate value) {
    switch (value) {
    case SearchUploadDate::today:
        return u"today"_s;
    case SearchUploadDate::thisWeek:
        return u"thisWeek"_s;
    case SearchUploadDate::thisMonth:
        return u"thisMonth"_s;
    case SearchUploadDate::thisYear:
        return u"thisYear"_s;
    case SearchUploadDate::anytime:
        break;
    }
    return u"anytime"_s;
}

QString capitalised(QString name) {
    name[0] = name[0].toUpper();
    return name;
}

QString searchKey(const QString& key) {
    return u"youtubeSearch."_s + key;
}

} // namespace

QString labelKey(SearchSortBy value) {
    return searchKey(u"sort"_s + capitalised(sortName(value)));
}
QString labelKey(SearchDuration value) {
    return searchKey(u"duration"_s + capitalised(durationName(value)));
}
QString labelKey(SearchUploadDate value) {
    return searchKey(u"upload"_s + capitalised(uploadName(value)));
}
QString label(SearchSortBy value) {
    return AppLocalizations::tr(labelKey(value));
}
QString label(SearchDuration value) {
    return AppLocalizations::tr(labelKey(value));
}
QString label(SearchUploadDate value) {
    return AppLocalizations::tr(labelKey(value));
}
QString toString(SearchSortBy value) {
    return u"SearchSortBy."_s + sortName(value);
}
QString toString(SearchDuration value) {
    return u"SearchDuration."_s + durationName(value);
}
QString toString(SearchUploadDate value) {
    return u"SearchUploadDate."_s + uploadName(value);
}

YouTubeSearchFilters YouTubeSearchFilters::copyWith(std::optional<SearchSortBy> newSortBy,
                                                    std::optional<SearchDuration> newDuration,
                                                    std::optional<SearchUploadDate> newUploadDate) const {
    return {newSortBy.value_or(sortBy), newDuration.value_or(duration), newUploadDate.value_or(uploadDate)};
}

size_t qHash(const YouTubeSearchFilters& filters, size_t seed) {
    return seed ^ ::qHash(int(filters.sortBy)) ^ ::qHash(int(filters.duration)) ^
           ::qHash(int(filters.uploadDate));
}

} // namespace korvel
