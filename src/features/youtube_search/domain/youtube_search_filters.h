/*
 * Defines the three search filter choices and the value type that holds one of each. A
 * default-built set equals kDefaultSearchFilters, and copyWith() derives changed sets without
 * touching the original. Equality and qHash() cover the same three fields, so a set can serve as a
 * hash key.
 */
#pragma once

#include <QString>
#include <optional>

namespace korvel {

enum class SearchSortBy { relevance, uploadDate, viewCount, rating };
// short and long are C++ keywords, hence the underscores; the name table spells both without them.
enum class SearchDuration { any, short_, medium, long_ };
enum class SearchUploadDate { anytime, today, thisWeek, thisMonth, thisYear };

// The text key of a choice, and its text.
QString labelKey(SearchSortBy value);
QString labelKey(SearchDuration value);
QString labelKey(SearchUploadDate value);
QString label(SearchSortBy value);
QString label(SearchDuration value);
QString label(SearchUploadDate value);
QString toString(SearchSortBy value);
QString toString(SearchDuration value);
QString toString(SearchUploadDate value);

// The filters bar's three choices, applied to fetched results on this side.
struct YouTubeSearchFilters {
    SearchSortBy sortBy = SearchSortBy::relevance;
    SearchDuration duration = SearchDuration::any;
    SearchUploadDate uploadDate = SearchUploadDate::anytime;

    // The sort choice has no default argument, so a caller changing only another filter passes an
    // empty optional first.
    YouTubeSearchFilters copyWith(std::optional<SearchSortBy> sortBy,
                                  std::optional<SearchDuration> duration = {},
                                  std::optional<SearchUploadDate> uploadDate = {}) const;
    bool operator==(const YouTubeSearchFilters&) const = default;
};

inline constexpr YouTubeSearchFilters kDefaultSearchFilters{};

size_t qHash(const YouTubeSearchFilters& filters, size_t seed = 0);

} // namespace korvel
