#pragma once

#include "following_fixture.h"

#include "core/providers/provider_container.h"
#include "core/services/notifications/notification_center_service.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "features/following/presentation/channel_subscription_notifier.h"
#include "features/following/wiring/following_providers.h"
#include "support/english_translations.h"

#include <QStringList>

namespace korvel::test {

struct ShownToast {
    QString identifier;
    QString title;
    QString body;
    std::function<void()> onClick;
};

// The fixture's database, clock, timers and repository behind a provider
// container, with the notification centre in memory and toasts recorded.
struct FollowingContainer {
    EnglishTranslations english;
    FollowingFixture f;
    MemoryStore preferences = makeMemoryStore();
    std::shared_ptr<NotificationCenterService> center;
    bool toastsOn = true;
    QList<ShownToast> toasts;
    int followingOpened = 0;
    std::unique_ptr<ProviderContainer> container;

    FollowingContainer();
    ~FollowingContainer();
    ChannelSubscriptionNotifier& notifier() { return container->read(channelSubscriptionNotifierProvider); }
    // Every port of a notifier built by hand: the fixture's store, repository,
    // clock and centre, the recording desktop, no automatic entry.
    ChannelSubscriptionNotifier::Ports notifierPorts();
    // Installs an automatic entry that records its calls and answers `answer`.
    void installAutoAdmission(std::function<std::optional<qint64>(const QString& url)> answer);
    QStringList autoAdmitted;
    // A downloads row for `url`; its id.
    qint64 insertDownload(const QString& url);
    // An item of the source, discovered now, published `publishedAgo` before now.
    qint64 discover(const QString& channelId, const QString& mediaId, bool unread = true,
                    std::chrono::seconds publishedAgo = std::chrono::hours(1));
    SubscriptionDiscoveredItem item(qint64 id);
    QString admission(qint64 id);
};

} // namespace korvel::test
