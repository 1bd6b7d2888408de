/*
 * Declares the operations that change or check followed sources as an abstract interface of
 * coroutines, so callers can wait for a result without knowing the storage or the listing tools
 * behind it.
 */
#pragma once

#include "core/errors/result.h"
#include "features/following/domain/followed_source.h"
#include "features/following/domain/subscription_auto_download.h"

#include <QCoroTask>
#include <optional>

namespace korvel {

// The command side of Following: follows, checks and the small commands.
// Every operation answers a Result and never throws for an ordinary failure.
class ChannelSubscriptionRepository {
public:
    virtual ~ChannelSubscriptionRepository() = default;
    virtual QCoro::Task<Result<bool>> subscribe(ChannelInfo info) = 0;
    virtual QCoro::Task<Result<bool>> isSubscribed(QString channelId) = 0;
    virtual QCoro::Task<Result<bool>> unsubscribe(QString channelId) = 0;
    // The caller supplies the schedule because it decides when the next check is due, after a
    // success as well as after a failure.
    virtual QCoro::Task<Result<SubscriptionCheckResult>> checkChannel(QString channelId,
                                                                      SubscriptionScanSchedule schedule) = 0;
    // On success, the sum of new items over the sources; a failed source turns the whole answer
    // into a failure.
    virtual QCoro::Task<Result<int>> checkAllChannelsForNewVideos() = 0;
    virtual QCoro::Task<Result<bool>> setWatchConfiguration(QString channelId,
                                                            std::optional<SubscriptionAutoDownloadConfig> config,
                                                            int lookbackHours, SubscriptionWatchMode mode) = 0;
    virtual QCoro::Task<Result<bool>> setPaused(QString channelId, bool paused) = 0;
    virtual QCoro::Task<Result<bool>> markDiscoveredItemsSeen(std::optional<qint64> subscriptionId) = 0;
};

} // namespace korvel
