/*
 * Declares the repository that joins the network loaders, the local store and the clock behind the
 * Result-based following interface. Public operations start tasks that keep what they need alive
 * through shared pointers, so an instance has to be owned by a shared_ptr. The static helpers hold
 * the rules for turning listings into stored facts and depend on their arguments alone. The one
 * piece of changing state declared here is the set of channel ids with a check in flight.
 */
#pragma once

#include "core/network/proxy_url.h"
#include "features/following/data/channel_subscription_local_data_source.h"
#include "features/following/data/followed_source_loaders.h"
#include "features/following/domain/channel_subscription_repository.h"

#include <QSet>
#include <memory>

namespace korvel {

// Forward declarations are enough, since a shared_ptr member does not need the complete type; the
// source file includes what it calls.
class Clock;
class TimerSource;

class ChannelSubscriptionRepositoryImpl final : public ChannelSubscriptionRepository,
                                                public std::enable_shared_from_this<ChannelSubscriptionRepositoryImpl> {
public:
    // All required but the proxy, which none means no proxy.
    struct Collaborators {
        std::shared_ptr<ChannelRangeLoader> channelRangeLoader;
        std::shared_ptr<ChannelMetadataLoader> channelMetadata;
        std::shared_ptr<InstagramPageLoader> instagramPageLoader;
        // Tasks copy this pointer, so the store can outlive the repository until they finish.
        std::shared_ptr<ChannelSubscriptionLocalDataSource> localDataSource;
        // A null pointer and a resolver whose current() is empty look the same to callers of
        // proxy(): both give none.
        std::shared_ptr<ProxySource> proxyUrlResolver;
        std::shared_ptr<const Clock> clock;
        std::shared_ptr<TimerSource> timers;
    };

    // The deep range begins one past the first page, 15 + 1 = 16. Change the two together, or the
    // ranges will overlap or leave a gap.
    static constexpr int kFirstPageEnd = 15;
    static constexpr int kDeepPageStart = 16;
    static constexpr int kDeepPageEnd = 100;

    // Throws std::invalid_argument naming a missing collaborator.
    explicit ChannelSubscriptionRepositoryImpl(Collaborators collaborators);

    QCoro::Task<Result<bool>> subscribe(ChannelInfo info) override;
    // The bool is the answer itself, so false is a successful result and has to be told apart from
    // a failure. In subscribe, unsubscribe and the setters, success carries true.
    QCoro::Task<Result<bool>> isSubscribed(QString channelId) override;
    QCoro::Task<Result<bool>> unsubscribe(QString channelId) override;
    QCoro::Task<Result<SubscriptionCheckResult>> checkChannel(QString channelId,
                                                              SubscriptionScanSchedule schedule) override;
    QCoro::Task<Result<int>> checkAllChannelsForNewVideos() override;
    QCoro::Task<Result<bool>> setWatchConfiguration(QString channelId, std::optional<SubscriptionAutoDownloadConfig> config,
                                                    int lookbackHours, SubscriptionWatchMode mode) override;
    QCoro::Task<Result<bool>> setPaused(QString channelId, bool paused) override;
    QCoro::Task<Result<bool>> markDiscoveredItemsSeen(std::optional<qint64> subscriptionId) override;

    // How a listed upload becomes a candidate for the store.
    static SubscriptionDiscoveryCandidate candidateOf(const PlaylistVideo& entry, const QString& channelId,
                                                      const QString& channelUrl, bool isNew);
    // None when the entry has neither a usable upload date nor a release time.
    static std::optional<QDateTime> publishedAtOf(const PlaylistVideo& entry);
    // False for an undated entry. Both times are compared in UTC, so followedAt may be in any time
    // zone.
    static bool publishedAfterFollow(const PlaylistVideo& entry, const QDateTime& followedAt);
    static QString fallbackMediaUrl(const QString& channelId, const QString& channelUrl, const QString& mediaId);
    // May return an empty id or title when page and stored facts both lack them;
    // mergedListedSource is the place that refuses those.
    static ChannelInfo instagramChannelFromPage(const InstagramProfilePage& page, const ChannelInfo& stored);
    // A creator or profile as its listing names it; throws when the listing gives no identity or title.
    static ChannelInfo mergedListedSource(const ChannelInfo& listed, const ChannelInfo& given,
                                          FollowedSourcePlatform platform);

    // Matches the exact text of the id. The set has no lock, so ask from the thread on which the
    // checks run.
    bool isChecking(const QString& channelId) const { return m_inFlightChecks.contains(channelId); }

private:
    QCoro::Task<> subscribeYouTube(ChannelInfo info);
    QCoro::Task<> subscribeTikTok(ChannelInfo info);
    QCoro::Task<> subscribeInstagram(ChannelInfo info);
    // Takes a source whose id is already in storage form, together with the entries of the listing
    // that named it.
    QCoro::Task<> storeListedSource(ChannelInfo merged, QList<PlaylistVideo> entries);
    QCoro::Task<> establishBaseline(ChannelInfo info, QList<PlaylistVideo> entries);
    // The end index precedes the start index here and in the Instagram loader below, the reverse
    // of listRange and instagramPage.
    QCoro::Task<ChannelListing> loadSubscriptionSource(SubscribedChannel source, int endIndex,
                                                       std::optional<QString> proxy, int startIndex);
    QCoro::Task<ChannelListing> loadInstagramProfileAsChannel(int endIndex, ChannelInfo stored,
                                                              std::optional<QString> proxy, int startIndex, QString url);
    QCoro::Task<Result<SubscriptionCheckResult>> checkChannelOnce(QString channelId,
                                                                  std::optional<std::chrono::seconds> interval);
    QCoro::Task<SubscriptionCheckResult> listAndReconcile(QString channelId, std::optional<std::chrono::seconds> interval,
                                                          QDateTime now);
    QCoro::Task<> recordFailure(QString channelId, std::optional<std::chrono::seconds> interval, QDateTime now,
                                std::exception_ptr error);
    std::optional<QString> proxy() const;
    QDateTime now() const;

    Collaborators m_c;
    // Ids must be written here in the same form that callers pass to isChecking, as no trimming or
    // conversion takes place.
    QSet<QString> m_inFlightChecks;
};

} // namespace korvel
