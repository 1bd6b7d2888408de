#pragma once

#include "core/providers/state_notifier.h"
#include "features/following/domain/channel_subscription_repository.h"
#include "features/following/domain/following_download_intake.h"
#include "features/following/domain/following_store.h"
#include "features/following/domain/source_follow_port.h"
#include "features/following/presentation/channel_subscription_state.h"
#include "features/following/presentation/following_auto_admissions.h"
#include "features/following/presentation/following_desktop.h"
#include "features/following/presentation/following_repository_source.h"
#include "features/following/presentation/following_source_selection.h"

#include <QCoroTask>
#include <QPointer>
#include <memory>

namespace korvel {

class Clock;
class NotificationCenterService;

// The face of Following towards the screens and the poller: the user's
// commands through the follow and check repository, the admission of
// discovered uploads into downloads, and the announcement of new uploads.
class ChannelSubscriptionNotifier final : public StateNotifier<ChannelSubscriptionState>, public SourceFollowPort {
    Q_OBJECT
    Q_PROPERTY(korvel::ChannelSubscriptionState state READ state NOTIFY stateChanged)
public:
    // Every port is required: one left out throws std::invalid_argument naming it.
    struct Ports {
        std::shared_ptr<FollowingRepositorySource> repository;
        std::shared_ptr<FollowingStore> store;
        std::shared_ptr<NotificationCenterService> notificationCenter;
        std::shared_ptr<FollowingAutoAdmissions> autoAdmission;
        // Where a click on a toast takes the workspace.
        std::shared_ptr<FollowingSourceSelection> selection;
        std::shared_ptr<FollowingDesktop> desktop;
        std::shared_ptr<const Clock> clock;
    };

    explicit ChannelSubscriptionNotifier(Ports ports, QObject* parent = nullptr);

    QCoro::Task<Result<bool>> subscribe(ChannelInfo info);
    // The same, with the failure read for the search sheet.
    QCoro::Task<SourceFollowAttempt> follow(ChannelInfo info) override;
    QCoro::Task<bool> unsubscribe(QString channelId);
    // Throw the check's failure after the state has taken it.
    QCoro::Task<int> checkSourceNow(QString channelId);
    QCoro::Task<int> checkAllForNewVideos();
    QCoro::Task<bool> setWatchConfiguration(QString channelId, std::optional<SubscriptionAutoDownloadConfig> config,
                                            int lookbackHours, SubscriptionWatchMode mode);
    QCoro::Task<bool> setPaused(QString channelId, bool paused);
    QCoro::Task<bool> markAllSeen(std::optional<qint64> subscriptionId);
    QCoro::Task<> markItemsSeen(QList<qint64> itemIds);

    // True when the item is admitted, now or before. An interactive start
    // that ends without a download returns the item to notRequested; with
    // `nullFailureCode` the item fails with that code instead.
    QCoro::Task<bool> admitDiscoveredItem(SubscriptionDiscoveredItem item, FollowingDownloadStarter starter,
                                          std::optional<QString> nullFailureCode = {});
    QCoro::Task<> admitAutomaticDownloads(QStringList channelIds);
    // One in-app entry per new unread upload and one toast per pass; never throws.
    QCoro::Task<> deliverPendingNotifications();

private:
    using RepositoryCommand = std::function<QCoro::Task<Result<bool>>(ChannelSubscriptionRepository&)>;
    // A repository that cannot be had fails the command like the command itself would.
    QCoro::Task<Result<bool>> onRepository(RepositoryCommand command);
    QCoro::Task<Result<bool>> withLoadingState(RepositoryCommand command);
    void setPhase(ChannelSubscriptionState::Phase phase, std::exception_ptr error = {});
    QCoro::Task<> fireNewVideoNotifications();
    // Checks one source, then announces and admits what it found; the new uploads.
    QCoro::Task<int> checkAndFollowUp(QString channelId);
    QCoro::Task<> announce(QList<SubscriptionDiscoveredItem> items);
    QCoro::Task<> admitSourceAutomatically(QString channelId, FollowingAutoAdmission entry);
    QCoro::Task<> processStoredDiscoveries();

    Ports m_ports;
};

} // namespace korvel
