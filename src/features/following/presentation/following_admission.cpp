/*
 * Hands discovered uploads to the downloader and announces new ones, as part of
 * ChannelSubscriptionNotifier. An admission claims the item in the store, runs a starter and then
 * settles the claim as completed, failed or reset. The automatic pass goes source by source and
 * item by item through that same path, rereading the source before each item. Announcing writes
 * notification center entries, may show one toast and then stamps the items. The notifier can end
 * while a coroutine waits, so ports needed after a wait are copied first and Lifetime is tested
 * before members are used again.
 */
#include "features/following/presentation/channel_subscription_notifier.h"

#include "core/errors/result.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/platform/clock.h"
#include "core/services/notifications/notification_center_service.h"
#include "core/utils/async/lifetime.h"

#include <QSet>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// Shared by every toast that announce shows, whatever the source.
const QString kToastIdentifier = u"following-new-uploads"_s;

QString uploadTitleKey(FollowedSourcePlatform platform)
{
    switch (platform) {
    case FollowedSourcePlatform::tiktok:
        return u"followingWorkspace.notifyTikTokPost"_s;
    case FollowedSourcePlatform::instagram:
        return u"followingWorkspace.notifyInstagramPost"_s;
    case FollowedSourcePlatform::youtube:
        break;
    }
    // Serves YouTube and also any value the switch does not list.
    return u"followingWorkspace.notifyYouTubeUpload"_s;
}

QString followingPlural(const QString& key, qint64 count)
{
    // The count goes in twice: as a number to choose the plural form and as text to fill the
    // placeholder.
    return AppLocalizations::trPlural(key, count, {{u"count"_s, QString::number(count)}});
}

// The user changed the source's settings while its pass ran, or it can no
// longer download on its own: the rest of its uploads wait.
bool autoDownloadStillHolds(const std::optional<SubscribedChannel>& now, const SubscribedChannel& before)
{
    // The first three conditions and the mode test look at the current state, the rest compare it
    // with the earlier snapshot. Passing the same source twice makes the comparisons hold and
    // leaves only the state tests. Changing the lookback from 24 to 48 hours during a pass is
    // enough to end it.
    return now && !now->isPaused && now->lastCheckErrorCode != u"authentication_required"_s
           && now->watchMode == SubscriptionWatchMode::notifyAndAutoDownload
           && now->autoDownloadEnabledAt == before.autoDownloadEnabledAt
           && now->autoDownloadLookbackHours == before.autoDownloadLookbackHours
           && now->autoDownloadOptionsJson == before.autoDownloadOptionsJson;
}

// Starts the download of an item this pass claimed and settles the claim;
// whether the item was admitted.
QCoro::Task<bool> startClaimed(std::shared_ptr<FollowingStore> store,
                               SubscriptionDiscoveredItem item, FollowingDownloadStarter starter,
                               std::optional<QString> nullFailureCode)
{
    const std::optional<qint64> downloadId = co_await starter(item.sourceUrl);
    if (downloadId) {
        co_await store->completeAdmission(*downloadId, item.id);
        co_return true;
    }
    // The starter gave no download id. With a code the item is recorded as failed under it;
    // without one the claim is reset.
    if (nullFailureCode)
        co_await store->failAdmission(*nullFailureCode, item.id);
    else
        co_await store->resetAdmission(item.id);
    co_return false;
}

} // namespace

QCoro::Task<bool> ChannelSubscriptionNotifier::admitDiscoveredItem(SubscriptionDiscoveredItem item,
                                                                   FollowingDownloadStarter starter,
                                                                   std::optional<QString> nullFailureCode)
{
    // An item already admitted reports success without a second claim or download.
    if (item.admissionState == SubscriptionAdmissionState::admitted)
        co_return true;
    // The store outlives this notifier's part in the admission: whatever was
    // claimed is settled even when the screen that asked is gone.
    const std::shared_ptr<FollowingStore> store = m_ports.store;
    const Caught<bool> claimed = co_await caught(store->tryBeginAdmission(item.id));
    if (claimed.isFailure())
        appLogger().error(u"Following download admission failed"_s, claimed.exceptionOrNull());
    // Without the claim the item's state is left untouched, since this call has nothing to settle.
    // A store error ends the same way, but is logged first.
    if (claimed.isFailure() || !claimed.dataOrThrow())
        co_return false;
    const Caught<bool> admitted = co_await caught(startClaimed(store, item, starter, nullFailureCode));
    if (admitted.isSuccess())
        co_return admitted.dataOrThrow();
    appLogger().error(u"Following download admission failed"_s, admitted.exceptionOrNull());
    // An exception from the starter or from settling lands here, and the item is marked failed so
    // that the claim does not stay open. This code is used whatever nullFailureCode holds. If the
    // store refuses this write too, that is only logged and the caller still gets false.
    const Caught<void> persisted = co_await caught(store->failAdmission(u"admission_failed"_s, item.id));
    if (persisted.isFailure())
        appLogger().error(u"Following admission failure state could not be persisted"_s, persisted.exceptionOrNull());
    co_return false;
}

QCoro::Task<> ChannelSubscriptionNotifier::admitAutomaticDownloads(QStringList channelIds)
{
    // Read once, so the whole pass uses the same entry even if another is installed meanwhile. An
    // empty entry ends the pass before any source is read.
    const FollowingAutoAdmission entry = m_ports.autoAdmission->installed();
    if (!entry)
        co_return;
    const Lifetime life(this);
    for (const QString& channelId : channelIds) {
        // Each source is awaited in turn and the notifier may end during that wait, so this test
        // must come before the next member call.
        if (!life)
            co_return;
        co_await admitSourceAutomatically(channelId, entry);
    }
}

QCoro::Task<> ChannelSubscriptionNotifier::admitSourceAutomatically(QString channelId, FollowingAutoAdmission entry)
{
    const Lifetime life(this);
    // Copied before the first wait: the code up to the loop then uses only locals and needs no
    // Lifetime test.
    const std::shared_ptr<FollowingStore> store = m_ports.store;
    const std::shared_ptr<const Clock> clock = m_ports.clock;
    const std::optional<SubscribedChannel> source = co_await store->getByChannelId(channelId);
    // Compared with itself, the source is tested only for being unpaused, signed in and in
    // automatic mode.
    if (!source || !autoDownloadStillHolds(source, *source))
        co_return;
    const std::optional<SubscriptionAutoDownloadConfig> config =
        SubscriptionAutoDownloadConfig::tryParse(source->autoDownloadOptionsJson);
    // A returned value is a reason to refuse, so the config is dereferenced below only when
    // validation found none.
    if (SubscriptionAutoDownloadPolicy::validate(config, source->autoDownloadEnabledAt,
                                                 source->autoDownloadLookbackHours))
        co_return;
    const QList<SubscriptionDiscoveredItem> items =
        co_await store->getPendingAutoDownloadItems(*source, toUtcDateTime(clock->now()));
    // The starter holds its own copy of the entry and config, so every item in this pass downloads
    // with the options validated above.
    const FollowingDownloadStarter starter = [entry, config = *config](QString url) { return entry(url, config); };
    const QString interrupted = u"interrupted"_s;
    for (const SubscriptionDiscoveredItem& item : items) {
        // Read again for each item because a start can take long. If the user pauses the source
        // while the third of ten items is starting, that item is still settled and the fourth is
        // never claimed.
        const std::optional<SubscribedChannel> current = co_await store->getByChannelId(channelId);
        if (!life || !autoDownloadStillHolds(current, *source))
            co_return;
        // The result is ignored, so one failed item does not stop the rest. The code makes an item
        // without a download id count as failed instead of being reset.
        co_await admitDiscoveredItem(item, starter, interrupted);
    }
}

QCoro::Task<> ChannelSubscriptionNotifier::deliverPendingNotifications()
{
    return fireNewVideoNotifications();
}

QCoro::Task<> ChannelSubscriptionNotifier::fireNewVideoNotifications()
{
    const Lifetime life(this);
    const Caught<QList<SubscriptionDiscoveredItem>> items = co_await caught(m_ports.store->getUnnotifiedItems());
    std::exception_ptr failure = items.exceptionOrNull();
    // Announcing touches members, hence the Lifetime test after the store read. Its failure
    // replaces the empty one from the read, so a single log line covers both steps and nothing is
    // thrown to the caller.
    if (life && items.isSuccess() && !items.dataOrThrow().isEmpty())
        failure = (co_await caught(announce(items.dataOrThrow()))).exceptionOrNull();
    // Items not stamped yet are offered again by the next pass.
    if (failure)
        appLogger().debug(u"Following notification bridge failed: "_s + errorText(failure));
}

QCoro::Task<> ChannelSubscriptionNotifier::announce(QList<SubscriptionDiscoveredItem> items)
{
    // All member access happens before the toast is awaited; afterwards only these copies and
    // other locals are used, so stamping works even if the notifier has ended.
    const std::shared_ptr<FollowingStore> store = m_ports.store;
    const std::shared_ptr<const Clock> clock = m_ports.clock;
    const std::shared_ptr<FollowingDesktop> desktop = m_ports.desktop;
    const bool toastsWanted = desktop->notificationsEnabled();
    QList<qint64> ids;
    QSet<QString> sources;
    for (const SubscriptionDiscoveredItem& item : items) {
        const FollowedSourcePlatform platform = FollowedSourceIdentity::platformOf(item.channelId);
        const QMap<QString, QString> metadata{{u"channelId"_s, item.channelId},
                                              {u"videoId"_s, item.remoteMediaId},
                                              {u"sourceUrl"_s, item.sourceUrl},
                                              {u"followingItemId"_s, QString::number(item.id)},
                                              {u"platform"_s, toString(platform)}};
        const QString title = AppLocalizations::tr(uploadTitleKey(platform), {}, {{u"channel"_s, item.channelName}});
        // Entries are added even when toasts are switched off. The key is built from the item id,
        // so an item offered again carries the same one.
        m_ports.notificationCenter->add(AppNotificationType::followingNewUpload, title, item.title,
                                        u"following:"_s + QString::number(item.id), metadata);
        ids.append(item.id);
        sources.insert(item.channelId);
    }
    bool shown = false;
    if (toastsWanted) {
        // One upload is shown by its source name and title. Several are summed up: three uploads
        // from two sources give 3 in the title and 2 in the body.
        const bool single = items.size() == 1;
        const QString title = single ? items.first().channelName
                                     : followingPlural(u"followingWorkspace.notifyNewUploadsTitle"_s, items.size());
        const QString body = single ? items.first().title
                                    : followingPlural(u"followingWorkspace.notifyNewUploadsBody"_s, sources.size());
        // A click on a single upload selects its source; for several the selection is cleared.
        const std::optional<qint64> selected = single ? std::optional(items.first().subscriptionId) : std::nullopt;
        const std::shared_ptr<FollowingSourceSelection> selection = m_ports.selection;
        // The click may come long after this coroutine, so the handler shares ownership of what it
        // needs and does not capture the notifier.
        const std::function<void()> onClick = [selection, desktop, selected] {
            selection->select(selected);
            desktop->showFollowing();
        };
        shown = co_await desktop->showToast(kToastIdentifier, title, body, onClick);
    }
    // Runs last, so an exception from the toast leaves the items unstamped. With toasts off or not
    // shown they are still stamped, with shown as false.
    co_await store->markItemsNotified(ids, toUtcDateTime(clock->now()), shown);
}

} // namespace korvel
