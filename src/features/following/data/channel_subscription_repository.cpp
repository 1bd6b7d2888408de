/*
 * Follows YouTube, TikTok and Instagram sources and records the uploads each one already has, so
 * that later checks have a point to compare with. A follow request is checked for blank fields,
 * routed by its address, merged with what the network loaders report, stored, and finished by
 * establishBaseline, which writes the starting cursor and the next check time. Helpers signal
 * trouble by throwing; the public operations wrap them, so a caller gets a failed Result instead.
 * The source row has to be stored before the baseline, because the store reconciles only a source
 * it still has. The remaining operations hand straight over to the store.
 */
#include "features/following/data/channel_subscription_repository.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/platform/clock.h"
#include "core/utils/required_port.h"
#include "core/utils/url/uri.h"

#include <QRegularExpression>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// Treats a missing text and a blank one alike: " ana " gives "ana", while "   " gives none. This
// lets callers chain fallbacks with value_or without testing for blanks.
std::optional<QString> nonEmptyTrimmed(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// Goes by presence only. A present but empty string in `a` still wins over a filled `b`, so use
// nonEmptyTrimmed first where blanks must not count.
template <class T>
std::optional<T> firstPresent(const std::optional<T>& a, const std::optional<T>& b)
{
    return a ? a : b;
}

// Stored on success; a failed action ends the operation's Result.
QCoro::Task<Result<bool>> followingCommand(std::function<QCoro::Task<>()> action)
{
    // The value is true whenever the action ends without throwing. It says nothing about whether a
    // change was made: following a source that is already followed gives true as well.
    auto pending = runCatching<bool>([action]() -> QCoro::Task<bool> {
        co_await action();
        co_return true;
    });
    co_return co_await std::move(pending);
}

} // namespace

ChannelSubscriptionRepositoryImpl::ChannelSubscriptionRepositoryImpl(Collaborators collaborators)
    : m_c(std::move(collaborators))
{
    // proxyUrlResolver is left out of these checks on purpose of proxy(), which copes with a null
    // one. The others are dereferenced later without a test, so a new required collaborator needs
    // its own line here.
    const char* owner = "ChannelSubscriptionRepository";
    requiredPort(m_c.channelRangeLoader, owner, "channel range loader");
    requiredPort(m_c.channelMetadata, owner, "channel metadata loader");
    requiredPort(m_c.instagramPageLoader, owner, "Instagram page loader");
    requiredPort(m_c.localDataSource, owner, "local data source");
    requiredPort(m_c.clock, owner, "clock");
    requiredPort(m_c.timers, owner, "timers");
}

std::optional<QString> ChannelSubscriptionRepositoryImpl::proxy() const
{
    // Asked afresh on each call, so a changed proxy setting reaches the next operation. Code that
    // needs one proxy for several requests has to keep the returned value.
    return m_c.proxyUrlResolver ? m_c.proxyUrlResolver->current() : std::nullopt;
}

QDateTime ChannelSubscriptionRepositoryImpl::now() const
{
    return toUtcDateTime(m_c.clock->now());
}

QCoro::Task<Result<bool>> ChannelSubscriptionRepositoryImpl::subscribe(ChannelInfo info)
{
    // The three blank checks return before any task is started, so a refused request touches
    // neither network nor store. Trimming serves the test only; info is passed on as given.
    if (info.id.trimmed().isEmpty())
        co_return Result<bool>::failure(AppException::validation(u"Channel ID is required"_s));
    if (info.webpageUrl.trimmed().isEmpty())
        co_return Result<bool>::failure(AppException::validation(u"Channel URL is required"_s));
    if (info.title.trimmed().isEmpty())
        co_return Result<bool>::failure(AppException::validation(u"Channel title is required"_s));
    // shared_from_this throws unless a shared_ptr owns this object. The captured copy keeps the
    // repository alive while the follow waits on the network or the store.
    auto self = shared_from_this();
    auto pending = followingCommand([self, info]() -> QCoro::Task<> {
        // YouTube is the fallback: an address that neither test recognises is followed as a
        // YouTube channel.
        if (FollowedSourceIdentity::isTikTokUrl(info.webpageUrl))
            co_await self->subscribeTikTok(info);
        else if (FollowedSourceIdentity::isInstagramUrl(info.webpageUrl))
            co_await self->subscribeInstagram(info);
        else
            co_await self->subscribeYouTube(info);
    });
    co_return co_await std::move(pending);
}

QCoro::Task<> ChannelSubscriptionRepositoryImpl::subscribeYouTube(ChannelInfo info)
{
    auto self = shared_from_this();
    // The id comes from the caller here, so a duplicate is found before any request is made.
    // TikTok and Instagram learn their id from the listing and have to load it first.
    auto awaiting = m_c.localDataSource->isSubscribed(info.id);
    if (co_await std::move(awaiting))
        co_return;
    // Read once, so that the metadata and the baseline listing go through the same proxy even if
    // the setting changes in between.
    const std::optional<QString> proxyUrl = proxy();
    ChannelInfo merged = info;
    const Result<ChannelInfo> metadata =
        co_await m_c.channelMetadata->channelMetadata(info.webpageUrl, proxyUrl);
    // Metadata is optional: on failure the follow goes on with the caller's facts. On success only
    // these five fields are replaced; id, title, address and video count stay as given.
    if (const std::optional<ChannelInfo> facts = metadata.dataOrNull()) {
        merged.uploader = firstPresent(facts->uploader, info.uploader);
        merged.uploaderId = firstPresent(facts->uploaderId, info.uploaderId);
        merged.thumbnail = firstPresent(facts->thumbnail, info.thumbnail);
        merged.description = firstPresent(facts->description, info.description);
        merged.subscriberCount = firstPresent(facts->subscriberCount, info.subscriberCount);
    }
    // Stored ahead of the listing, so that a listing failure costs only the baseline and not the
    // follow itself.
    co_await m_c.localDataSource->subscribe(merged);
    const Result<ChannelListing> baseline =
        co_await m_c.channelRangeLoader->listRange(merged.webpageUrl, 0, kFirstPageEnd, proxyUrl);
    if (baseline.isFailure()) {
        // The source stays followed without a cursor; its first check goes by the follow time.
        appLogger().warning(u"Subscription baseline failed: "_s + errorText(baseline.exceptionOrNull()));
        co_return;
    }
    co_await establishBaseline(merged, baseline.dataOrThrow().second);
}

QCoro::Task<> ChannelSubscriptionRepositoryImpl::subscribeTikTok(ChannelInfo info)
{
    auto self = shared_from_this();
    // No proxy is passed here, unlike in the other two paths. The listing is required because it
    // supplies the creator's id, so a failure throws at dataOrThrow before anything is stored.
    const Result<ChannelListing> listing =
        co_await m_c.channelRangeLoader->listRange(info.webpageUrl, 0, kFirstPageEnd, std::nullopt);
    const ChannelListing& page = listing.dataOrThrow();
    ChannelInfo merged = mergedListedSource(page.first, info, FollowedSourcePlatform::tiktok);
    // The address the user followed stays; the listing's avatar only fills a gap.
    merged.thumbnail = firstPresent(info.thumbnail, page.first.thumbnail);
    merged.webpageUrl = info.webpageUrl;
    co_await storeListedSource(std::move(merged), page.second);
}

QCoro::Task<> ChannelSubscriptionRepositoryImpl::subscribeInstagram(ChannelInfo info)
{
    auto self = shared_from_this();
    // The end index comes before the start index in this call: it asks for posts 1 to 15. Both are
    // plain ints, so swapping them would compile without complaint.
    const ChannelListing page =
        co_await loadInstagramProfileAsChannel(kFirstPageEnd, info, proxy(), 1, info.webpageUrl);
    co_await storeListedSource(mergedListedSource(page.first, info, FollowedSourcePlatform::instagram), page.second);
}

ChannelInfo ChannelSubscriptionRepositoryImpl::mergedListedSource(const ChannelInfo& listed, const ChannelInfo& given,
                                                                  FollowedSourcePlatform platform)
{
    // Any platform other than tiktok is handled as Instagram, in the storage id as in the
    // messages, so callers must pass one of those two.
    const bool tiktok = platform == FollowedSourcePlatform::tiktok;
    // The id is taken from the listing alone. Falling back to the given one could store the same
    // creator under a second id, which the duplicate check in storeListedSource would not match.
    const QString id = listed.id.trimmed();
    if (id.isEmpty())
        throw AppException::validation(tiktok ? u"TikTok creator identity could not be resolved"_s
                                              : u"Instagram profile identity could not be resolved"_s);
    const QString title = (listed.title.trimmed().isEmpty() ? given.title : listed.title).trimmed();
    if (title.isEmpty())
        throw AppException::validation(tiktok ? u"TikTok creator title could not be resolved"_s
                                              : u"Instagram profile title could not be resolved"_s);
    // The listed facts win, except for the two counts, where the given value comes first. For
    // Instagram the listed video count is just the number of posts on the loaded page, so a given
    // total of 240 must not be replaced by 15.
    return ChannelInfo{tiktok ? FollowedSourceIdentity::tiktokStorageId(id) : FollowedSourceIdentity::instagramStorageId(id),
                       title,
                       firstPresent(listed.uploader, given.uploader),
                       firstPresent(listed.uploaderId, given.uploaderId),
                       firstPresent(listed.thumbnail, given.thumbnail),
                       firstPresent(listed.description, given.description),
                       firstPresent(given.subscriberCount, listed.subscriberCount),
                       firstPresent(given.videoCount, listed.videoCount),
                       listed.webpageUrl.trimmed().isEmpty() ? given.webpageUrl : listed.webpageUrl};
}

// A creator followed again only has its address, handle and name refreshed.
QCoro::Task<> ChannelSubscriptionRepositoryImpl::storeListedSource(ChannelInfo merged, QList<PlaylistVideo> entries)
{
    auto self = shared_from_this();
    // merged.id has to be the storage id built by mergedListedSource, since the row is stored
    // under it. For a source already followed the entries are dropped, which leaves its cursor and
    // schedule to the regular checks.
    auto awaiting = m_c.localDataSource->isSubscribed(merged.id);
    if (co_await std::move(awaiting)) {
        co_await m_c.localDataSource->refreshProfileLocation(merged);
        co_return;
    }
    co_await m_c.localDataSource->subscribe(merged);
    co_await establishBaseline(merged, std::move(entries));
}

QCoro::Task<> ChannelSubscriptionRepositoryImpl::establishBaseline(ChannelInfo info, QList<PlaylistVideo> entries)
{
    auto self = shared_from_this();
    // Entries with a blank id are dropped first, as a blank id could serve neither as a
    // candidate's key nor as the cursor. Listing order is kept, because the first entry left
    // becomes the latest upload below.
    QList<PlaylistVideo> kept;
    for (const PlaylistVideo& entry : entries) {
        if (!entry.id.trimmed().isEmpty())
            kept.append(entry);
    }
    const SubscriptionScanSchedule schedule = co_await m_c.localDataSource->getScanSchedule();
    const QDateTime at = now();
    // A schedule that yields no interval still gets a first check one hour on: a source followed
    // at 10:00 is then due at 11:00.
    const std::chrono::seconds interval = scheduleInterval(schedule).value_or(std::chrono::hours(1));
    ChannelSubscriptionLocalDataSource::Reconciliation r;
    // isNew is false for all of these, since they were there before the follow and are not to be
    // reported as new uploads.
    for (const PlaylistVideo& entry : kept)
        r.candidates.push_back(candidateOf(entry, info.id, info.webpageUrl, false));
    r.channelId = info.id;
    r.now = at;
    // With nothing listed, a marker takes the place of the id, so an empty channel can be told
    // from one whose baseline was never recorded.
    r.latestVideoId = kept.isEmpty() ? kEmptyChannelBaseline : kept.first().id;
    r.latestVideoTitle = kept.isEmpty() ? QString() : kept.first().title;
    r.nextCheckAt = at.addSecs(interval.count());
    r.latestVideoDate = kept.isEmpty() ? std::nullopt : publishedAtOf(kept.first());
    co_await m_c.localDataSource->reconcileDiscovery(std::move(r));
}

QCoro::Task<ChannelListing> ChannelSubscriptionRepositoryImpl::loadSubscriptionSource(SubscribedChannel source,
                                                                                      int endIndex,
                                                                                      std::optional<QString> proxyUrl,
                                                                                      int startIndex)
{
    auto self = shared_from_this();
    // YouTube and TikTok share the range loader and pass startIndex through unchanged; a failed
    // listing throws to the caller.
    if (source.sourcePlatform() != FollowedSourcePlatform::instagram) {
        const Result<ChannelListing> listing =
            co_await m_c.channelRangeLoader->listRange(source.webpageUrl, startIndex, endIndex, proxyUrl);
        co_return listing.dataOrThrow();
    }
    // Filled by position, so the order must follow ChannelInfo's fields. The stored handle goes
    // into uploaderId, where instagramChannelFromPage looks for it when the page names no user.
    ChannelInfo stored{source.canonicalSourceId(), source.channelName, std::nullopt,      source.channelHandle,
                       source.thumbnail,           source.description, source.subscriberCount, source.videoCount,
                       source.webpageUrl};
    // Instagram posts are counted from 1 here, so a start of 0 is raised to 1, while 16 stays 16.
    co_return co_await loadInstagramProfileAsChannel(endIndex, stored, proxyUrl, std::max(1, startIndex),
                                                     source.webpageUrl);
}

QCoro::Task<ChannelListing> ChannelSubscriptionRepositoryImpl::loadInstagramProfileAsChannel(
    int endIndex, ChannelInfo stored, std::optional<QString> proxyUrl, int startIndex, QString url)
{
    auto self = shared_from_this();
    const Result<InstagramProfilePage> loaded =
        co_await m_c.instagramPageLoader->instagramPage(url, startIndex, endIndex, proxyUrl);
    const InstagramProfilePage& page = loaded.dataOrThrow();
    // Worked out before the loop, because each entry carries the resolved title and id of the
    // profile rather than those stored earlier.
    const ChannelInfo channel = instagramChannelFromPage(page, stored);
    QList<PlaylistVideo> entries;
    for (const InstagramProfilePost& post : page.posts) {
        PlaylistVideo video;
        video.id = post.id;
        video.title = post.title;
        video.url = post.permalink;
        video.thumbnail = post.thumbnailUrl;
        if (post.duration)
            video.durationSeconds = post.duration->count();
        video.channel = channel.title;
        video.channelId = channel.id;
        // The upload time goes into releaseTimestamp and uploadDate is not filled, so
        // publishedAtOf returns the time of day as well and not just the day.
        video.releaseTimestamp = post.uploadDate;
        entries.append(video);
    }
    co_return ChannelListing{channel, entries};
}

ChannelInfo ChannelSubscriptionRepositoryImpl::instagramChannelFromPage(const InstagramProfilePage& page,
                                                                        const ChannelInfo& stored)
{
    // The page's user name comes first, then the stored handle without one leading "@": " @ana "
    // becomes "ana". A lone "@" ends up blank and counts as no handle.
    std::optional<QString> handle = nonEmptyTrimmed(page.username);
    if (!handle && stored.uploaderId) {
        QString own = stored.uploaderId->trimmed();
        if (own.startsWith(QLatin1Char('@')))
            own.remove(0, 1);
        handle = nonEmptyTrimmed(own);
    }
    ChannelInfo out;
    // Tries the owner id, then the handle, then the stored id. If all are blank the id stays
    // empty, which mergedListedSource rejects when a profile is being followed.
    out.id = nonEmptyTrimmed(page.ownerId).value_or(handle.value_or(nonEmptyTrimmed(stored.id).value_or(QString())));
    out.title = nonEmptyTrimmed(page.title).value_or(stored.title);
    out.uploader = firstPresent(handle, stored.uploader);
    out.uploaderId = firstPresent(handle, stored.uploaderId);
    out.thumbnail = firstPresent(page.avatarUrl, stored.thumbnail);
    out.description = stored.description;
    out.subscriberCount = stored.subscriberCount;
    // Counts the posts on this page, not those of the whole profile.
    out.videoCount = page.posts.size();
    out.webpageUrl = page.profileUrl.trimmed().isEmpty() ? stored.webpageUrl : page.profileUrl;
    return out;
}

SubscriptionDiscoveryCandidate ChannelSubscriptionRepositoryImpl::candidateOf(const PlaylistVideo& entry,
                                                                              const QString& channelId,
                                                                              const QString& channelUrl, bool isNew)
{
    // An address needs both a scheme and a host to be kept. A bare path such as "/p/abc" has
    // neither, so it is rebuilt from the channel and the media id.
    const std::optional<Uri> uri = Uri::tryParse(entry.url.trimmed());
    const bool usable = uri && !uri->scheme().isEmpty() && !uri->host().isEmpty();
    SubscriptionDiscoveryCandidate candidate;
    candidate.remoteMediaId = entry.id;
    candidate.sourceUrl = usable ? entry.url : fallbackMediaUrl(channelId, channelUrl, entry.id);
    candidate.title = entry.title.trimmed().isEmpty() ? u"Untitled video"_s : entry.title;
    candidate.thumbnailUrl = entry.highQualityThumbnail();
    candidate.publishedAt = publishedAtOf(entry);
    candidate.isNew = isNew;
    return candidate;
}

QString ChannelSubscriptionRepositoryImpl::fallbackMediaUrl(const QString& channelId, const QString& channelUrl,
                                                            const QString& mediaId)
{
    // Slashes at the end are removed so that the join has exactly one: a TikTok address ending in
    // "@ana/" with media id 42 ends in "@ana/video/42".
    static const QRegularExpression trailingSlashes(u"/+$"_s);
    QString base = channelUrl;
    base.remove(trailingSlashes);
    // The platform is read from the channel id, not from the address, so callers have to pass the
    // storage id. The YouTube form does not use channelUrl at all.
    switch (FollowedSourceIdentity::platformOf(channelId)) {
    case FollowedSourcePlatform::tiktok:
        return base + u"/video/"_s + mediaId;
    case FollowedSourcePlatform::instagram:
        return base + u"/p/"_s + mediaId;
    case FollowedSourcePlatform::youtube:
        break;
    }
    return u"https://www.youtube.com/watch?"_s + Uri::buildQuery({{u"v"_s, mediaId}});
}

std::optional<QDateTime> ChannelSubscriptionRepositoryImpl::publishedAtOf(const PlaylistVideo& entry)
{
    // Reads eight characters as four for the year, two for the month and two for the day, and
    // gives midnight UTC. Another length, a part that is no number or an impossible date such as
    // month 13 falls through to releaseTimestamp, which may itself be none.
    if (entry.uploadDate && entry.uploadDate->size() == 8) {
        bool yearOk = false;
        bool monthOk = false;
        bool dayOk = false;
        const int year = entry.uploadDate->mid(0, 4).toInt(&yearOk);
        const int month = entry.uploadDate->mid(4, 2).toInt(&monthOk);
        const int day = entry.uploadDate->mid(6, 2).toInt(&dayOk);
        const QDate date(year, month, day);
        if (yearOk && monthOk && dayOk && date.isValid())
            return QDateTime(date, QTime(0, 0), Qt::UTC);
    }
    return entry.releaseTimestamp;
}

bool ChannelSubscriptionRepositoryImpl::publishedAfterFollow(const PlaylistVideo& entry, const QDateTime& followedAt)
{
    const std::optional<QDateTime> published = publishedAtOf(entry);
    // An upload without a date cannot be shown to be later than the follow, so it counts as not
    // later.
    if (!published)
        return false;
    const QDateTime p = published->toUTC();
    QDateTime f = followedAt.toUTC();
    // A date-only upload of the follow day may be older than the follow.
    if (p.time() == QTime(0, 0))
        f = QDateTime(f.date(), QTime(0, 0), Qt::UTC);
    // Strictly later. With a follow at 14:30 UTC, a post of 15:00 that day passes and one of 14:00
    // does not; a date-only upload of that day compares midnight with midnight and fails, while
    // one of the next day passes.
    return p > f;
}

QCoro::Task<Result<bool>> ChannelSubscriptionRepositoryImpl::isSubscribed(QString channelId)
{
    // The task holds its own reference to the store and not to this object, so it can finish after
    // the repository is gone. Here the bool is the store's answer, not a mere sign of completion.
    const auto store = m_c.localDataSource;
    auto pending = runCatching<bool>([store, channelId]() { return store->isSubscribed(channelId); });
    co_return co_await std::move(pending);
}

QCoro::Task<Result<bool>> ChannelSubscriptionRepositoryImpl::unsubscribe(QString channelId)
{
    const auto store = m_c.localDataSource;
    auto pending = followingCommand([store, channelId]() { return store->unsubscribe(channelId); });
    co_return co_await std::move(pending);
}

QCoro::Task<Result<bool>> ChannelSubscriptionRepositoryImpl::setWatchConfiguration(
    QString channelId, std::optional<SubscriptionAutoDownloadConfig> config, int lookbackHours, SubscriptionWatchMode mode)
{
    const auto store = m_c.localDataSource;
    // [=] copies the arguments and the store pointer. Naming m_c inside the lambda would silently
    // capture `this` and tie the task to the repository's lifetime. A source that is gone or a
    // refused download configuration makes the store throw, which reaches the caller as a failed
    // Result.
    auto pending = followingCommand([=]() { return store->setWatchConfiguration(channelId, config, lookbackHours, mode); });
    co_return co_await std::move(pending);
}

QCoro::Task<Result<bool>> ChannelSubscriptionRepositoryImpl::setPaused(QString channelId, bool paused)
{
    const auto store = m_c.localDataSource;
    // A check that is under way needs no cancelling here: the store's reconcileDiscovery returns
    // no new items for a source paused in the meantime.
    auto pending = followingCommand([=]() { return store->setPaused(channelId, paused); });
    co_return co_await std::move(pending);
}

QCoro::Task<Result<bool>> ChannelSubscriptionRepositoryImpl::markDiscoveredItemsSeen(std::optional<qint64> subscriptionId)
{
    const auto store = m_c.localDataSource;
    // An absent id is passed on as it is, so the store alone decides what it covers.
    auto pending = followingCommand([=]() { return store->markItemsSeen(subscriptionId); });
    co_return co_await std::move(pending);
}

} // namespace korvel
