/*
 * Describes search hits from YouTube, TikTok and Instagram as things to follow, and tells whether
 * each is followed already. The followTargetOf overloads build a platform-prefixed key and a
 * ChannelInfo, and the isFollowedAlready overloads scan the followed list through anyFollowed with
 * a platform-specific test. Both sides derive the identity in the same way, so a change to one
 * overload needs the same change in its partner.
 */
#include "features/youtube_search/domain/follow_targets.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

QString youtubeIdentity(const YouTubeSearchResult& result)
{
    return result.channelId.value_or(result.id).trimmed();
}

// Expects the handle without "@" and adds it before comparing, so stored handles must carry it. A
// source without a handle never matches.
bool handleMatches(const SubscribedChannel& source, const QString& handle)
{
    return source.channelHandle && source.channelHandle->compare(u"@"_s + handle, Qt::CaseInsensitive) == 0;
}

template <class Match>
bool anyFollowed(const QList<SubscribedChannel>& followed, FollowedSourcePlatform platform, Match match)
{
    for (const auto& source : followed) {
        // The platform is checked first, so the same handle on TikTok and Instagram does not count
        // as one account.
        if (FollowedSourceIdentity::platformOf(source.channelId) == platform && match(source))
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> handleFromUrl(const QString& url)
{
    const QUrl parsed(url);
    if (!parsed.isValid())
        return std::nullopt;
    for (const QString& segment : parsed.path().split(u'/', Qt::SkipEmptyParts)) {
        if (segment.startsWith(u'@') && segment.size() > 1)
            return segment.mid(1);
    }
    return std::nullopt;
}

FollowTarget followTargetOf(const YouTubeSearchResult& result)
{
    const QString id = youtubeIdentity(result);
    FollowTarget target{u"youtube:"_s + id, u"follow-youtube-"_s + id, {}};
    target.info.id = id;
    target.info.title = result.channel.value_or(result.title).trimmed();
    target.info.thumbnail = result.thumbnail;
    target.info.webpageUrl = result.url;
    return target;
}

FollowTarget followTargetOf(const TikTokAuthorSearchResult& creator)
{
    // Lowercasing makes the two keys independent of how the name was typed: "Foo" gives
    // "tiktok:foo" and "follow-tiktok-foo". The info below keeps the original spelling.
    const QString identity = creator.uniqueId.toLower();
    FollowTarget target{u"tiktok:"_s + identity, u"follow-tiktok-"_s + identity, {}, creator.isPrivate};
    target.info.id = creator.id;
    target.info.title = creator.nickname;
    target.info.uploader = creator.nickname;
    target.info.uploaderId = creator.uniqueId;
    target.info.thumbnail = creator.avatarUrl;
    target.info.description = creator.bio;
    target.info.subscriberCount = creator.followerCount;
    target.info.videoCount = creator.videoCount;
    target.info.webpageUrl = creator.profileUrl;
    return target;
}

FollowTarget followTargetOf(const InstagramAuthorSearchResult& profile)
{
    const QString identity = profile.username.toLower();
    // The privacy value that the TikTok overload passes is left at its default here, and the info
    // gets no thumbnail, description or counts.
    FollowTarget target{u"instagram:"_s + identity, u"follow-instagram-"_s + identity, {}};
    target.info.id = profile.id;
    target.info.title = profile.displayName;
    target.info.uploader = profile.displayName;
    target.info.uploaderId = profile.username;
    target.info.webpageUrl = profile.profileUrl;
    return target;
}

bool isFollowedAlready(const YouTubeSearchResult& result, const QList<SubscribedChannel>& followed)
{
    const QString id = youtubeIdentity(result);
    const auto handle = handleFromUrl(result.url);
    return anyFollowed(followed, FollowedSourcePlatform::youtube, [&](const SubscribedChannel& source) {
        // The id must match exactly, as YouTube ids are case-sensitive, while the handle ignores
        // case. Without a handle in the address, only the id decides.
        return source.channelId == id || (handle && handleMatches(source, *handle));
    });
}

bool isFollowedAlready(const TikTokAuthorSearchResult& creator, const QList<SubscribedChannel>& followed)
{
    const QString identity = creator.uniqueId.toLower();
    return anyFollowed(followed, FollowedSourcePlatform::tiktok, [&](const SubscribedChannel& source) {
        // Either the profile address or the handle is enough, so a source still matches when just
        // one of them agrees. The numeric or other id in creator.id plays no part.
        return source.webpageUrl.compare(creator.profileUrl, Qt::CaseInsensitive) == 0
            || handleMatches(source, identity);
    });
}

bool isFollowedAlready(const InstagramAuthorSearchResult& profile, const QList<SubscribedChannel>& followed)
{
    const QString identity = profile.username.toLower();
    // The same two-way test as for TikTok, limited to Instagram sources; an empty followed list
    // gives false.
    return anyFollowed(followed, FollowedSourcePlatform::instagram, [&](const SubscribedChannel& source) {
        return source.webpageUrl.compare(profile.profileUrl, Qt::CaseInsensitive) == 0
            || handleMatches(source, identity);
    });
}

} // namespace korvel
