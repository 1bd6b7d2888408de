/*
 * Builds the facts shown for a channel and matches them against the followed channels.
 * channelInfoFromSearchResult makes a first ChannelInfo from a search row, mergeChannelInfo lays
 * fetched metadata over it, and findSubscribedChannel looks either form up among the followed
 * sources. Matching runs on normalized copies of ids, handles and addresses, while the returned
 * channel keeps its stored spelling. The functions hold no state and leave their inputs unchanged.
 */
#include "features/youtube_search/domain/channel_card.h"

#include "features/youtube_search/domain/youtube_search_rules.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace korvel::ChannelCard {

// Returns the trimmed text, not the original. A candidate of blanks counts as missing, so
// {nullopt, "  ", " a "} gives "a".
std::optional<QString> firstNonEmptyOrNull(std::initializer_list<std::optional<QString>> candidates) {
    for (const auto& candidate : candidates) {
        if (!candidate)
            continue;
        const QString trimmed = candidate->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return std::nullopt;
}

ChannelInfo channelInfoFromSearchResult(const YouTubeSearchResult& result) {
    ChannelInfo info;
    info.id = YouTubeSearchRules::firstNonEmpty(
        {result.channelId.value_or(QString()), result.id,
         YouTubeSearchRules::channelTokenFromUrl(result.url).value_or(QString()), result.url});
    // The id is the last resort for the title, so info.id has to be filled first.
    info.title =
        YouTubeSearchRules::firstNonEmpty({result.title, result.channel.value_or(QString()), info.id});
    info.uploader = result.channel;
    info.uploaderId = result.channelId ? result.channelId : std::optional<QString>(result.id);
    info.thumbnail = result.thumbnail;
    info.description = result.description;
    info.webpageUrl = result.url;
    return info;
}

// Decides field by field, so a partial fetch never wipes out what the search row already knew.
// With nothing fetched, the base comes back as it is.
ChannelInfo mergeChannelInfo(const ChannelInfo& base, const std::optional<ChannelInfo>& fetched) {
    if (!fetched)
        return base;
    ChannelInfo merged;
    merged.id = YouTubeSearchRules::firstNonEmpty({fetched->id, base.id});
    // Uses the merged id rather than either input's, so a title that falls back to the id agrees
    // with the id chosen above.
    merged.title = YouTubeSearchRules::firstNonEmpty({fetched->title, base.title, merged.id});
    merged.uploader = firstNonEmptyOrNull({fetched->uploader, base.uploader});
    merged.uploaderId = firstNonEmptyOrNull({fetched->uploaderId, base.uploaderId});
    merged.thumbnail = firstNonEmptyOrNull({fetched->thumbnail, base.thumbnail});
    merged.description = firstNonEmptyOrNull({fetched->description, base.description});
    merged.subscriberCount = fetched->subscriberCount ? fetched->subscriberCount : base.subscriberCount;
    merged.videoCount = fetched->videoCount ? fetched->videoCount : base.videoCount;
    merged.webpageUrl = YouTubeSearchRules::firstNonEmpty({fetched->webpageUrl, base.webpageUrl});
    return merged;
}

std::optional<QString> normalizeSubscriptionKey(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString key = text->trimmed().toLower();
    return key.isEmpty() ? std::nullopt : std::optional<QString>(key);
}

std::optional<QString> normalizeSubscriptionUrl(const QString& text) {
    QString url = text.trimmed().toLower();
    if (url.isEmpty())
        return std::nullopt;
    url = url.section(u'?', 0, 0).section(u'#', 0, 0);
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

std::optional<SubscribedChannel> findSubscribedChannel(const ChannelInfo& info,
                                                       const QList<SubscribedChannel>& followed) {
    const auto id = normalizeSubscriptionKey(info.id);
    const auto handle = normalizeSubscriptionKey(info.channelHandle());
    const auto uploaderId = normalizeSubscriptionKey(info.uploaderId);
    const auto url = normalizeSubscriptionUrl(info.webpageUrl);
    // Absent or empty keys never match, not even each other.
    const auto same = [](const std::optional<QString>& a, const std::optional<QString>& b) {
        return a && b && !a->isEmpty() && *a == *b;
    };
    // Ids and handles are also compared crosswise, because either field may carry the other kind
    // of key. The first match in list order wins, even if a later source matches on a stronger
    // key.
    for (const SubscribedChannel& source : followed) {
        const auto sourceId = normalizeSubscriptionKey(source.channelId);
        const auto sourceHandle = normalizeSubscriptionKey(source.channelHandle);
        const auto sourceUrl = normalizeSubscriptionUrl(source.webpageUrl);
        if (same(id, sourceId) || same(id, sourceHandle) || same(handle, sourceHandle) ||
            same(handle, sourceId) || same(uploaderId, sourceId) || same(uploaderId, sourceHandle) ||
            same(url, sourceUrl))
            return source;
    }
    return std::nullopt;
}

std::optional<QString> channelIdentityLabel(const YouTubeSearchResult& result) {
    const QUrl url(result.url);
    if (!url.isValid())
        return std::nullopt;
    for (const QString& segment : url.path().split(u'/', Qt::SkipEmptyParts)) {
        if (segment.startsWith(u'@'))
            return segment.size() > 1 ? std::optional<QString>(segment) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace korvel::ChannelCard
