#pragma once

#include "features/following/domain/followed_source.h"
#include "features/youtube_search/domain/instagram_author_search_result.h"
#include "features/youtube_search/domain/tiktok_author_search.h"
#include "features/youtube_search/domain/youtube_search_result.h"

#include <QList>
#include <optional>

namespace korvel {

// A search result as something to follow: the key that names it across
// rebuilds (also the key of its follow while it runs), its button's name,
// and the facts the follow starts from.
struct FollowTarget {
    QString key;
    QString buttonKey;
    ChannelInfo info;
    // A private TikTok account offers no follow.
    bool isPrivate = false;
};

FollowTarget followTargetOf(const YouTubeSearchResult& result);
FollowTarget followTargetOf(const TikTokAuthorSearchResult& creator);
FollowTarget followTargetOf(const InstagramAuthorSearchResult& profile);

// Whether a followed source of the same platform is this result, by its id
// or address, or by the handle it carries.
bool isFollowedAlready(const YouTubeSearchResult& result, const QList<SubscribedChannel>& followed);
bool isFollowedAlready(const TikTokAuthorSearchResult& creator, const QList<SubscribedChannel>& followed);
bool isFollowedAlready(const InstagramAuthorSearchResult& profile, const QList<SubscribedChannel>& followed);

// The handle a YouTube address carries: its first path segment that is "@"
// and a name, without the "@".
std::optional<QString> handleFromUrl(const QString& url);

} // namespace korvel
