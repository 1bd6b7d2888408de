/*
 * Turns the search filters into chips for display and turns a choice made on a chip back into
 * filters. Both directions use the same three arrays: chipOf() lists their labels in order and
 * choiceAt() reads a value at the same position, so a choice index keeps its meaning.
 */
#include "features/youtube_search/presentation/search_filter_chips.h"

#include <array>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// In each of these arrays the first value is the one chipOf() treats as inactive, so its place
// matters as well as the order shown.
constexpr std::array kSorts{SearchSortBy::relevance, SearchSortBy::uploadDate, SearchSortBy::viewCount,
                            SearchSortBy::rating};
constexpr std::array kDurations{SearchDuration::any, SearchDuration::short_, SearchDuration::medium,
                                SearchDuration::long_};
constexpr std::array kUploads{SearchUploadDate::anytime, SearchUploadDate::today, SearchUploadDate::thisWeek,
                              SearchUploadDate::thisMonth, SearchUploadDate::thisYear};

template <typename Value, size_t N>
SearchFilterChip chipOf(QString key, QString icon, QString titleKey, const std::array<Value, N>& choices,
                        Value current) {
    SearchFilterChip chip{std::move(key), std::move(icon), labelKey(current), current != choices.front(),
                          std::move(titleKey), {}, 0};
    // With a duration of medium, the chip is active and selected becomes 2; a value absent from
    // the array would leave selected at 0.
    for (size_t i = 0; i < N; ++i) {
        chip.choiceKeys.append(labelKey(choices[i]));
        if (choices[i] == current)
            chip.selected = int(i);
    }
    return chip;
}

template <typename Value, size_t N>
std::optional<Value> choiceAt(const std::array<Value, N>& choices, int index) {
    // For the four sorts, index 3 gives rating, while -1 and 4 give nullopt, so no value is handed
    // to copyWith().
    if (index < 0 || size_t(index) >= N)
        return std::nullopt;
    return choices[size_t(index)];
}

} // namespace

QList<SearchFilterChip> searchFilterChips(const YouTubeSearchFilters& filters) {
    return {chipOf(u"youtube-filter-sort"_s, u"swap_vert"_s, u"youtubeSearch.filterSortBy"_s, kSorts,
                   filters.sortBy),
            chipOf(u"youtube-filter-duration"_s, u"schedule"_s, u"youtubeSearch.filterDuration"_s, kDurations,
                   filters.duration),
            chipOf(u"youtube-filter-upload-date"_s, u"calendar_today"_s, u"youtubeSearch.filterUploadDate"_s,
                   kUploads, filters.uploadDate)};
}

YouTubeSearchFilters withFilterChoice(const YouTubeSearchFilters& filters, int chip, int choice) {
    // These numbers are positions in the list from searchFilterChips(); a change of order there
    // must be made here too.
    switch (chip) {
    case 0:
        return filters.copyWith(choiceAt(kSorts, choice));
    case 1:
        return filters.copyWith(std::nullopt, choiceAt(kDurations, choice));
    case 2:
        return filters.copyWith(std::nullopt, std::nullopt, choiceAt(kUploads, choice));
    default:
        return filters;
    }
}

bool anyFilterActive(const YouTubeSearchFilters& filters) {
    return filters != kDefaultSearchFilters;
}

} // namespace korvel
