#pragma once

#include "features/youtube_search/domain/youtube_search_result.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <optional>

namespace korvel {

// The four topics of the day's mixed feed: consecutive entries of a fixed
// list of ten, moving on by four each calendar day.
QStringList mixedFeedTopics(QDate today);

// Each list's first entries, then their second ones, and so on, in the
// order of the lists; an id met before is left out.
QList<YouTubeSearchResult> interleaveFeeds(const QList<QList<YouTubeSearchResult>>& feeds);

// The chart region: the detected one, else the locale's, else "US".
QString chartRegion(const std::optional<QString>& detected, const std::optional<QString>& localeRegion);

// The country code of the system locale, none where it names no country.
std::optional<QString> systemLocaleRegion();

} // namespace korvel
