#pragma once

#include "features/youtube_search/domain/youtube_search_filters.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace korvel {

// One chip of the results' filters bar: what it shows, whether it is off
// its default, and the choices its dialog offers in order.
struct SearchFilterChip {
    QString key;
    QString icon;
    QString labelKey;
    bool active = false;
    QString titleKey;
    QStringList choiceKeys;
    int selected = 0;
    bool operator==(const SearchFilterChip&) const = default;
};

// Sort, duration and upload date, in that order.
QList<SearchFilterChip> searchFilterChips(const YouTubeSearchFilters& filters);

// `filters` with only chip `chip`'s value replaced by its choice `choice`;
// unchanged when either is out of range.
YouTubeSearchFilters withFilterChoice(const YouTubeSearchFilters& filters, int chip, int choice);

bool anyFilterActive(const YouTubeSearchFilters& filters);

} // namespace korvel
