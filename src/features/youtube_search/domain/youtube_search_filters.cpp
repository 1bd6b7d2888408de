/*
 * Gives the filter choices their text keys, translated labels and printable names, and lets a
 * filter set be copied with changes and hashed. The three name tables feed both labelKey() and
 * toString(), so changing a name there changes the translation key as well as the printed form.
 * label() looks up whatever labelKey() builds.
 */
#include "features/youtube_search/domain/youtube_search_filters.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/enum_names.h"

#include <QHash>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// Names follow the order of the enumerators, and each table's size must match its enum.
constexpr EnumNameTable<SearchSortBy, 4> sortNames{"relevance", "uploadDate", "viewCount", "rating"};
constexpr EnumNameTable<SearchDuration, 4> durationNames{"any", "short", "medium", "long"};
constexpr EnumNameTable<SearchUploadDate, 5> uploadNames{"anytime", "today", "thisWeek", "thisMonth", "thisYear"};

// Needs a non-empty name, as it writes to the first letter.
QString capitalised(QString name) {
    name[0] = name[0].toUpper();
    return name;
}

QString searchKey(const QString& key) {
    return u"youtubeSearch."_s + key;
}

} // namespace

// For example, uploadDate is capitalised to UploadDate and gives the key
// youtubeSearch.sortUploadDate.
QString labelKey(SearchSortBy value) {
    return searchKey(u"sort"_s + capitalised(enumName(sortNames, value)));
}
QString labelKey(SearchDuration value) {
    return searchKey(u"duration"_s + capitalised(enumName(durationNames, value)));
}
QString labelKey(SearchUploadDate value) {
    return searchKey(u"upload"_s + capitalised(enumName(uploadNames, value)));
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
    return u"SearchSortBy."_s + enumName(sortNames, value);
}
QString toString(SearchDuration value) {
    return u"SearchDuration."_s + enumName(durationNames, value);
}
QString toString(SearchUploadDate value) {
    return u"SearchUploadDate."_s + enumName(uploadNames, value);
}

// An empty argument keeps the current choice, so returning to a default means passing that default
// explicitly.
YouTubeSearchFilters YouTubeSearchFilters::copyWith(std::optional<SearchSortBy> newSortBy,
                                                    std::optional<SearchDuration> newDuration,
                                                    std::optional<SearchUploadDate> newUploadDate) const {
    return {newSortBy.value_or(sortBy), newDuration.value_or(duration), newUploadDate.value_or(uploadDate)};
}

// The global qHash is named with "::" because the overload declared in this namespace would
// otherwise hide it for int.
size_t qHash(const YouTubeSearchFilters& filters, size_t seed) {
    return seed ^ ::qHash(int(filters.sortBy)) ^ ::qHash(int(filters.duration)) ^
           ::qHash(int(filters.uploadDate));
}

} // namespace korvel
