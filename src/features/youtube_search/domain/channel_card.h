#pragma once

#include "features/following/domain/followed_source.h"
#include "features/youtube_search/domain/youtube_search_result.h"

#include <QList>
#include <initializer_list>
#include <optional>

namespace korvel {

// What the channel card and the channel panel of the results know of a
// channel result, and whether it is followed already.
namespace ChannelCard {

// The channel a result names, before any metadata was fetched.
ChannelInfo channelInfoFromSearchResult(const YouTubeSearchResult& result);
// The fetched facts over the result's; the result's fill what the fetch lacks.
ChannelInfo mergeChannelInfo(const ChannelInfo& base, const std::optional<ChannelInfo>& fetched);
// The first followed source that is this channel by id, handle, uploader id
// or page address.
std::optional<SubscribedChannel> findSubscribedChannel(const ChannelInfo& info,
                                                       const QList<SubscribedChannel>& followed);
// The "@handle" the result's address carries; none without one.
std::optional<QString> channelIdentityLabel(const YouTubeSearchResult& result);

std::optional<QString> firstNonEmptyOrNull(std::initializer_list<std::optional<QString>> candidates);
std::optional<QString> normalizeSubscriptionKey(const std::optional<QString>& text);
std::optional<QString> normalizeSubscriptionUrl(const QString& text);

} // namespace ChannelCard

} // namespace korvel
