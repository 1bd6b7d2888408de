#pragma once

#include "features/following/domain/followed_source.h"
#include "features/youtube_search/domain/youtube_search_filters.h"
#include "features/youtube_search/domain/youtube_search_result.h"

#include <QDateTime>
#include <QList>
#include <initializer_list>
#include <optional>

namespace korvel {

// How a search's results are shaped on this side: the filters bar, and the
// channel a query names put first.
namespace YouTubeSearchRules {

using Results = QList<YouTubeSearchResult>;

// The list as the filters show it at local time `now`; a channel that leads
// the list stays first.
Results applyFilters(const Results& results, const YouTubeSearchFilters& filters, const QDateTime& now);

// The channel page a query names (a handle, or a channel address on YouTube),
// without its query and fragment.
std::optional<QString> channelSearchUrlForQuery(const QString& query);
// The channel the query names: the first channel of the list, else one built
// from the address.
std::optional<YouTubeSearchResult> channelLeadForQuery(const QString& query, const Results& results);
std::optional<QString> channelTokenFromUrl(const QString& url);
std::optional<QString> titleFromChannelUrl(const QString& url);
// The first candidate with text, trimmed; empty when none has.
QString firstNonEmpty(std::initializer_list<QString> candidates);
YouTubeSearchResult fallbackChannelResult(const QString& channelUrl, const Results& results);
// The lead followed by the list without its other entries of the same channel.
Results prependChannelLead(const std::optional<YouTubeSearchResult>& lead, const Results& results);
bool sameChannelResult(const YouTubeSearchResult& a, const YouTubeSearchResult& b);
std::optional<QString> normalizedChannelKey(const QString& text);
YouTubeSearchResult channelResultFromMetadata(const ChannelInfo& info, const QString& channelUrl,
                                              const Results& results);

} // namespace YouTubeSearchRules

} // namespace korvel
