/*
 * Stores followed channels, their discovered items and the scan schedule in the application
 * database. A typical method hands a callback to the database's run, awaits it and turns the rows
 * into domain objects through the shared row mappers. Arguments are taken and captured by value,
 * so they outlive the suspension and the callback does not refer to the caller's data. Statements
 * that belong together, such as storing the schedule and moving the next checks, share one
 * callback. The watch methods register callbacks instead and return the handle to the caller.
 */
#include "features/following/data/channel_subscription_local_data_source.h"

#include "core/database/app_schema.h"
#include "features/following/data/following_item_queries.h"
#include "features/following/data/following_queries.h"
#include "features/following/data/following_watches.h"
#include "features/settings/data/app_settings_queries.h"

#include <stdexcept>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// Rows asked of the query, before the exact lookback test made in memory. It exceeds the batch so
// that rows dropped by that test need not leave the batch short: with 30 of 100 dropped, 20 can
// still go out.
constexpr int kAutoDownloadCandidates = 100;
// Limit on the items one call returns; further ones are left for a later call.
constexpr int kAutoDownloadBatch = 20;

QList<SubscribedChannel> channelsFromRows(const std::vector<TableRow>& rows)
{
    QList<SubscribedChannel> out;
    out.reserve(qsizetype(rows.size()));
    for (const TableRow& row : rows)
        out.append(subscribedChannelFromRow(row));
    return out;
}

QList<SubscriptionDiscoveredItem> itemsFromRows(const std::vector<SubscriptionItemWithSource>& rows)
{
    QList<SubscriptionDiscoveredItem> out;
    out.reserve(qsizetype(rows.size()));
    for (const SubscriptionItemWithSource& row : rows)
        out.append(discoveredItemFromRows(row));
    return out;
}

// Runs before the database is touched. Whitespace counts as missing, so an id of three spaces is
// refused, but values that pass are stored untrimmed. The first failed test decides the message,
// in the order id, URL, title.
void requireFollowInput(const ChannelInfo& info)
{
    if (info.id.trimmed().isEmpty())
        throw std::invalid_argument("Cannot subscribe: Channel ID is required");
    if (info.webpageUrl.trimmed().isEmpty())
        throw std::invalid_argument("Cannot subscribe: Channel URL is required");
    if (info.title.trimmed().isEmpty())
        throw std::invalid_argument("Cannot subscribe: Channel title is required");
}

} // namespace

// Maps a channel row by column name. Nullable columns go through the opt accessors and stay
// optional, so an unknown subscriber count can be told from zero. The lists, the single lookup and
// the watch share this mapping, so a new column has to be read here to reach them.
SubscribedChannel subscribedChannelFromRow(const TableRow& row)
{
    SubscribedChannel c;
    c.id = row.integer(u"id"_s);
    c.channelId = row.text(u"channel_id"_s);
    c.channelName = row.text(u"channel_name"_s);
    c.channelHandle = row.optText(u"channel_handle"_s);
    c.thumbnail = row.optText(u"thumbnail"_s);
    c.subscriberCount = row.optInteger(u"subscriber_count"_s);
    c.videoCount = row.optInteger(u"video_count"_s);
    c.webpageUrl = row.text(u"webpage_url"_s);
    c.description = row.optText(u"description"_s);
    c.subscribedAt = row.dateTime(u"subscribed_at"_s);
    c.lastChecked = row.optDateTime(u"last_checked"_s);
    c.latestVideoId = row.optText(u"latest_video_id"_s);
    c.latestVideoTitle = row.optText(u"latest_video_title"_s);
    c.latestVideoDate = row.optDateTime(u"latest_video_date"_s);
    c.hasNewVideos = row.boolean(u"has_new_videos"_s);
    c.isPaused = row.boolean(u"is_paused"_s);
    // The mode is stored as text. setWatchConfiguration writes it with toString, so that function
    // and this parser must agree on the names.
    c.watchMode = watchModeFromString(row.text(u"watch_mode"_s));
    c.autoDownloadLookbackHours = int(row.integer(u"auto_download_lookback_hours"_s));
    c.autoDownloadOptionsJson = row.optText(u"auto_download_options_json"_s);
    c.autoDownloadEnabledAt = row.optDateTime(u"auto_download_enabled_at"_s);
    c.lastSuccessfulCheck = row.optDateTime(u"last_successful_check"_s);
    c.nextCheckAt = row.optDateTime(u"next_check_at"_s);
    c.consecutiveFailureCount = int(row.integer(u"consecutive_failure_count"_s));
    c.lastCheckErrorCode = row.optText(u"last_check_error_code"_s);
    return c;
}

// The item row refers to its channel by the numeric subscription id alone. The channel's own id
// and name are therefore taken from the fields beside the row, as is the download status, which
// reconcileDiscovery leaves empty.
SubscriptionDiscoveredItem discoveredItemFromRows(const SubscriptionItemWithSource& rows)
{
    SubscriptionDiscoveredItem item;
    item.id = rows.item.integer(u"id"_s);
    item.subscriptionId = rows.item.integer(u"subscription_id"_s);
    item.channelId = rows.channelId;
    item.channelName = rows.channelName;
    item.remoteMediaId = rows.item.text(u"remote_media_id"_s);
    item.sourceUrl = rows.item.text(u"source_url"_s);
    item.title = rows.item.text(u"title"_s);
    item.thumbnailUrl = rows.item.optText(u"thumbnail_url"_s);
    item.publishedAt = rows.item.optDateTime(u"published_at"_s);
    item.readState = readStateFromString(rows.item.text(u"read_state"_s));
    item.admissionState = admissionStateFromString(rows.item.text(u"admission_state"_s));
    item.downloadStatus = rows.downloadStatus;
    return item;
}

// The code is kept in the base class and repeated in the message, so a code of abc ends the text
// with (abc). It is copied into the base and not moved, because the message argument reads it too
// and the order in which the arguments are evaluated is not fixed.
SubscriptionConfigurationRejected::SubscriptionConfigurationRejected(QString code)
    : CodedError(code, QStringLiteral("configuration: Invalid automatic download configuration (") + code + u')')
{
}

// The backfill mark has one settings key per channel: for a channel id of UC1 it is
// subscription_published_date_backfill_UC1. With a changed prefix the stored marks would no longer
// be found, and finished channels would be examined again.
QString ChannelSubscriptionLocalDataSource::backfillKey(const QString& channelId)
{
    return u"subscription_published_date_backfill_"_s + channelId;
}

ChannelSubscriptionLocalDataSource::ChannelSubscriptionLocalDataSource(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database))
{
}

QCoro::Task<SubscriptionScanSchedule> ChannelSubscriptionLocalDataSource::getScanSchedule()
{
    // An absent setting reaches the parser as an empty optional, so the schedule used before one
    // is chosen is the parser's decision.
    auto pending = m_database->run([](DatabaseSession& s) { return AppSettingsSql::getSetting(s, kScheduleKey); });
    const std::optional<QString> stored =
        co_await std::move(pending);
    co_return parseScanSchedule(stored);
}

QCoro::Task<> ChannelSubscriptionLocalDataSource::setScanSchedule(SubscriptionScanSchedule schedule)
{
    // A schedule without an interval becomes an empty optional and not zero, which the query could
    // only take for an interval of no length.
    const std::optional<std::chrono::seconds> interval = scheduleInterval(schedule);
    const std::optional<qint64> seconds = interval ? std::optional<qint64>(interval->count()) : std::nullopt;
    // The name and the new check times are written in the same callback. Storing the name alone
    // would leave the channels on check times computed from the former schedule.
    auto pending = m_database->run([name = toString(schedule), seconds](DatabaseSession& s) {
        AppSettingsSql::setSetting(s, kScheduleKey, name);
        FollowingSql::rescheduleActiveSubscriptions(s, seconds, s.now());
    });
    co_await std::move(pending);
}

QCoro::Task<> ChannelSubscriptionLocalDataSource::subscribe(ChannelInfo info)
{
    // The check throws inside the coroutine, so the caller meets the exception on awaiting the
    // task.
    requireFollowInput(info);
    auto pending = m_database->run([info](DatabaseSession& s) {
        Companion row(AppSchema::table(u"subscribed_channels"_s));
        // A follow starts without new videos and is dated by the session's clock. Columns not
        // named here, such as the watch mode and the check times, are not set by this row.
        row.set(u"channel_id"_s, info.id)
            .set(u"channel_name"_s, info.title)
            .set(u"channel_handle"_s, SqlValue(info.channelHandle()))
            .set(u"thumbnail"_s, SqlValue(info.thumbnail))
            .set(u"subscriber_count"_s, SqlValue(info.subscriberCount))
            .set(u"video_count"_s, SqlValue(info.videoCount))
            .set(u"webpage_url"_s, info.webpageUrl)
            .set(u"description"_s, SqlValue(info.description))
            .set(u"subscribed_at"_s, s.now())
            .set(u"has_new_videos"_s, false);
        FollowingSql::subscribeToChannel(s, row);
    });
    co_await std::move(pending);
}

QCoro::Task<bool> ChannelSubscriptionLocalDataSource::isSubscribed(QString channelId)
{
    auto pending = m_database->run([channelId](DatabaseSession& s) { return FollowingSql::isChannelSubscribed(s, channelId); });
    co_return co_await std::move(pending);
}

QCoro::Task<> ChannelSubscriptionLocalDataSource::refreshProfileLocation(ChannelInfo info)
{
    // Passes on the handle, id, title and page URL alone. The thumbnail, the description and the
    // counts in info are not handed to the query, so this is no full refresh of the profile.
    auto pending = m_database->run([info](DatabaseSession& s) {
        FollowingSql::updateChannelProfileLocation(s, info.channelHandle(), info.id, info.title, info.webpageUrl);
    });
    co_await std::move(pending);
}

QCoro::Task<> ChannelSubscriptionLocalDataSource::unsubscribe(QString channelId)
{
    // The backfill mark goes with the channel. If it stayed behind, following the channel again
    // would find it marked as done, and items without a date would not be looked at.
    auto pending = m_database->run([channelId](DatabaseSession& s) {
        FollowingSql::unsubscribeFromChannel(s, channelId);
        AppSettingsSql::deleteSetting(s, backfillKey(channelId));
    });
    co_await std::move(pending);
}

QCoro::Task<std::optional<SubscribedChannel>> ChannelSubscriptionLocalDataSource::getByChannelId(QString channelId)
{
    auto pending = m_database->run(
        [channelId](DatabaseSession& s) { return FollowingSql::getSubscribedChannelByChannelId(s, channelId); });
    const std::optional<TableRow> row = co_await std::move(pending);
    // An unknown channel is an ordinary answer here, an empty optional, whereas
    // setWatchConfiguration treats it as an error.
    co_return row ? std::optional(subscribedChannelFromRow(*row)) : std::nullopt;
}

QCoro::Task<QList<SubscribedChannel>> ChannelSubscriptionLocalDataSource::getAllSubscriptions()
{
    auto pending = m_database->run([](DatabaseSession& s) { return FollowingSql::getAllSubscribedChannels(s); });
    const std::vector<TableRow> rows =
        co_await std::move(pending);
    co_return channelsFromRows(rows);
}

QCoro::Task<QList<SubscribedChannel>> ChannelSubscriptionLocalDataSource::getDueSubscriptions(QDateTime now)
{
    // The caller's time decides what is due and not the session's clock, so a round of checks can
    // work with one fixed moment.
    auto pending = m_database->run([now](DatabaseSession& s) { return FollowingSql::getDueSubscribedChannels(s, now); });
    const std::vector<TableRow> rows =
        co_await std::move(pending);
    co_return channelsFromRows(rows);
}

QCoro::Task<> ChannelSubscriptionLocalDataSource::recordCheckFailure(QDateTime now, QString channelId, QString errorCode,
                                                                    std::optional<QDateTime> nextCheckAt)
{
    auto pending = m_database->run([=](DatabaseSession& s) {
        FollowingSql::recordSubscriptionCheckFailure(s, now, channelId, errorCode, nextCheckAt);
    });
    co_await std::move(pending);
}

QCoro::Task<QList<SubscriptionDiscoveredItem>>
ChannelSubscriptionLocalDataSource::reconcileDiscovery(Reconciliation r)
{
    // The returned rows carry no channel name, so the channel is looked up in the same callback
    // and its id and name are attached to each item. If the channel is not found, for instance
    // because it was unfollowed while its check was under way, the result is empty.
    auto pending = m_database->run([r](DatabaseSession& s) {
        const std::vector<TableRow> inserted =
            FollowingSql::reconcileSubscriptionDiscovery(s, r.candidates, r.channelId, r.now, r.latestVideoDate, r.latestVideoId,
                                             r.latestVideoTitle, r.nextCheckAt, r.warningCode);
        std::vector<SubscriptionItemWithSource> out;
        const std::optional<TableRow> source = FollowingSql::getSubscribedChannelByChannelId(s, r.channelId);
        if (!source)
            return out;
        for (const TableRow& item : inserted)
            out.push_back({item, source->text(u"channel_id"_s), source->text(u"channel_name"_s), std::nullopt});
        return out;
    });
    const std::vector<SubscriptionItemWithSource> fresh = co_await std::move(pending);
    co_return itemsFromRows(fresh);
}

QCoro::Task<> ChannelSubscriptionLocalDataSource::markPublishedDateBackfillCompleted(QString channelId)
{
    // The value has to stay the one that needsPublishedDateBackfill compares with.
    auto pending = m_database->run([channelId](DatabaseSession& s) { AppSettingsSql::setSetting(s, backfillKey(channelId), u"1"_s); });
    co_await std::move(pending);
}

QCoro::Task<bool> ChannelSubscriptionLocalDataSource::needsPublishedDateBackfill(QString channelId)
{
    auto pending = m_database->run([channelId](DatabaseSession& s) {
        // The mark wins over the data: once it is set, the items are not queried, even if some
        // still lack a date. Items whose date cannot be found therefore do not ask for a backfill
        // again and again.
        if (AppSettingsSql::getSetting(s, backfillKey(channelId)) == u"1"_s)
            return false;
        return FollowingSql::hasSubscriptionItemsMissingPublishedDate(s, channelId);
    });
    co_return co_await std::move(pending);
}

QCoro::Task<> ChannelSubscriptionLocalDataSource::markItemsSeen(std::optional<qint64> subscriptionId)
{
    auto pending = m_database->run([subscriptionId](DatabaseSession& s) { FollowingSql::markSubscriptionItemsSeen(s, subscriptionId); });
    co_await std::move(pending);
}

QCoro::Task<> ChannelSubscriptionLocalDataSource::markItemsSeenByIds(QList<qint64> itemIds)
{
    auto pending = m_database->run([itemIds](DatabaseSession& s) { FollowingSql::markSubscriptionItemsSeenByIds(s, itemIds); });
    co_await std::move(pending);
}

QCoro::Task<bool> ChannelSubscriptionLocalDataSource::tryBeginAdmission(qint64 itemId)
{
    // The answer comes from the same query that attempts the change, so the caller should go by
    // the returned value and not by an admission state it read earlier.
    auto pending = m_database->run([itemId](DatabaseSession& s) { return FollowingSql::tryBeginSubscriptionAdmission(s, itemId); });
    co_return co_await std::move(pending);
}

QCoro::Task<> ChannelSubscriptionLocalDataSource::completeAdmission(qint64 downloadId, qint64 itemId)
{
    // Both ids are qint64, so a call with the two swapped still compiles: the download comes
    // first, the item second.
    auto pending = m_database->run([=](DatabaseSession& s) { FollowingSql::completeSubscriptionAdmission(s, downloadId, itemId); });
    co_await std::move(pending);
}

QCoro::Task<> ChannelSubscriptionLocalDataSource::failAdmission(QString errorCode, qint64 itemId)
{
    auto pending = m_database->run([=](DatabaseSession& s) { FollowingSql::failSubscriptionAdmission(s, errorCode, itemId); });
    co_await std::move(pending);
}

QCoro::Task<> ChannelSubscriptionLocalDataSource::resetAdmission(qint64 itemId)
{
    auto pending = m_database->run([itemId](DatabaseSession& s) { FollowingSql::resetSubscriptionAdmission(s, itemId); });
    co_await std::move(pending);
}

QCoro::Task<qint64> ChannelSubscriptionLocalDataSource::recoverInterruptedAdmissions()
{
    auto pending = m_database->run([](DatabaseSession& s) { return FollowingSql::recoverInterruptedSubscriptionAdmissions(s); });
    co_return co_await std::move(pending);
}

QCoro::Task<QList<SubscriptionDiscoveredItem>>
ChannelSubscriptionLocalDataSource::getPendingAutoDownloadItems(SubscribedChannel channel, QDateTime now)
{
    // A check that lost its cursor may have stored old uploads as new:
    // nothing goes out on its own until a later check finds the cursor again.
    if (channel.watchMode != SubscriptionWatchMode::notifyAndAutoDownload || !channel.autoDownloadEnabledAt
        || channel.lastCheckErrorCode == u"bounded_cursor_miss"_s)
        co_return {};
    // The cutoff is taken in UTC: a lookback of 48 hours moves it 172800 seconds before now. The
    // bound for the query then passes through lookbackDayFloor, and the loop below applies the
    // window itself.
    const std::chrono::hours lookback(channel.autoDownloadLookbackHours);
    const QDateTime publishedFrom = SubscriptionAutoDownloadPolicy::lookbackDayFloor(
        now.toUTC().addSecs(-std::chrono::duration_cast<std::chrono::seconds>(lookback).count()));
    // The guard above has already returned when this time is empty. It is the start of the window
    // that setWatchConfiguration opens when automatic download is switched on.
    const QDateTime discoveredFrom = *channel.autoDownloadEnabledAt;
    const qint64 source = channel.id;
    auto pending = m_database->run([=](DatabaseSession& s) {
        return FollowingSql::getPendingSubscriptionAutoDownloadItems(s, publishedFrom, discoveredFrom, kAutoDownloadCandidates, now,
                                                         source);
    });
    const std::vector<SubscriptionItemWithSource> rows = co_await std::move(pending);
    QList<SubscriptionDiscoveredItem> out;
    for (const SubscriptionDiscoveredItem& item : itemsFromRows(rows)) {
        // Tested before the append, so the list never grows past the batch: of 100 rows with 70
        // inside the window, the first 20 of those in the query's order are returned.
        if (out.size() == kAutoDownloadBatch)
            break;
        // An item without a publication date is skipped, since it cannot be shown to lie within
        // the lookback.
        if (item.publishedAt && SubscriptionAutoDownloadPolicy::publishedWithinLookback(lookback, now, *item.publishedAt))
            out.append(item);
    }
    co_return out;
}

QCoro::Task<QList<SubscriptionDiscoveredItem>> ChannelSubscriptionLocalDataSource::getUnnotifiedItems()
{
    auto pending = m_database->run([](DatabaseSession& s) { return FollowingSql::getUnnotifiedSubscriptionItems(s); });
    const std::vector<SubscriptionItemWithSource> rows =
        co_await std::move(pending);
    co_return itemsFromRows(rows);
}

QCoro::Task<> ChannelSubscriptionLocalDataSource::markItemsNotified(QList<qint64> itemIds, QDateTime at,
                                                                   bool systemToastShown)
{
    auto pending = m_database->run(
        [=](DatabaseSession& s) { FollowingSql::markSubscriptionItemsNotified(s, itemIds, at, systemToastShown); });
    co_await std::move(pending);
}

QCoro::Task<> ChannelSubscriptionLocalDataSource::setWatchConfiguration(
    QString channelId, std::optional<SubscriptionAutoDownloadConfig> config, int lookbackHours,
    SubscriptionWatchMode mode)
{
    // The channel is read and written in one callback, so the choice below rests on the stored
    // mode and not on a copy the caller held. A missing channel or a rejected configuration throws
    // before the write.
    auto pending = m_database->run([=](DatabaseSession& s) {
        const std::optional<TableRow> row = FollowingSql::getSubscribedChannelByChannelId(s, channelId);
        if (!row)
            throw std::logic_error("Followed source no longer exists");
        const SubscribedChannel source = subscribedChannelFromRow(*row);
        // Notify-only mode needs no configuration and is not validated. It stores an empty
        // enabling time, so a later switch to automatic download starts a new window instead of
        // resuming the former one.
        if (mode == SubscriptionWatchMode::notifyOnly) {
            // A configuration survives switching automatic download off.
            const std::optional<QString> options = config ? std::optional(config->toJsonString())
                                                          : source.autoDownloadOptionsJson;
            // A value out of range is pulled to the nearer limit here, while the automatic mode
            // hands it to the validation unchanged.
            const int hours = std::clamp(lookbackHours, SubscriptionAutoDownloadPolicy::kMinLookbackHours,
                                         SubscriptionAutoDownloadPolicy::kMaxLookbackHours);
            FollowingSql::setSubscriptionWatchConfiguration(s, channelId, std::nullopt, hours, options, toString(mode));
            return;
        }
        // Switching automatic download on opens a new window: nothing found
        // before the switch is downloaded by itself.
        const std::optional<QDateTime> enabledAt =
            source.watchMode == SubscriptionWatchMode::notifyAndAutoDownload && source.autoDownloadEnabledAt
                ? source.autoDownloadEnabledAt
                : std::optional(s.now());
        // The validation sees the enabling time and hours that are about to be stored. The
        // configuration is dereferenced right after it without a test of its own, so validate has
        // to return a code for a missing one.
        if (const std::optional<QString> code = SubscriptionAutoDownloadPolicy::validate(config, enabledAt, lookbackHours))
            throw SubscriptionConfigurationRejected(*code);
        FollowingSql::setSubscriptionWatchConfiguration(s, channelId, enabledAt, lookbackHours, config->toJsonString(), toString(mode));
    });
    co_await std::move(pending);
}

QCoro::Task<> ChannelSubscriptionLocalDataSource::setPaused(QString channelId, bool paused)
{
    auto pending = m_database->run([=](DatabaseSession& s) { FollowingSql::setSubscriptionPaused(s, channelId, paused); });
    co_await std::move(pending);
}

AppDatabase::WatchHandle
ChannelSubscriptionLocalDataSource::watchSubscriptions(std::function<void(const QList<SubscribedChannel>&)> onChannels,
                                                       WatchFailure onError)
{
    // Rows are converted before the listener sees them. The listener is called without a test for
    // emptiness, so it must be a callable function; an empty one would throw
    // std::bad_function_call at the first delivery.
    return FollowingSql::watchSubscribedChannels(
        *m_database,
        [onChannels = std::move(onChannels)](const std::vector<TableRow>& rows) { onChannels(channelsFromRows(rows)); },
        std::move(onError));
}

AppDatabase::WatchHandle
ChannelSubscriptionLocalDataSource::watchUnreadCounts(std::function<void(const std::map<qint64, qint64>&)> onCounts,
                                                      WatchFailure onError)
{
    // The query delivers the very map the listener takes, so the callback is passed through
    // without a conversion.
    return FollowingSql::watchSubscriptionUnreadCounts(*m_database, std::move(onCounts), std::move(onError));
}

AppDatabase::WatchHandle ChannelSubscriptionLocalDataSource::watchNewVideosCount(std::function<void(const qint64&)> onCount,
                                                                                  WatchFailure onError)
{
    return FollowingSql::watchNewVideosCount(*m_database, std::move(onCount), std::move(onError));
}

AppDatabase::WatchHandle ChannelSubscriptionLocalDataSource::watchFeed(
    int limit, std::optional<qint64> subscriptionId, std::function<void(const QList<SubscriptionDiscoveredItem>&)> onFeed,
    WatchFailure onError)
{
    // The limit and the optional subscription go to the query unchanged. As in watchSubscriptions,
    // the listener must not be empty, and the handle is not kept here, so its lifetime is up to
    // the caller.
    return FollowingSql::watchSubscriptionFeed(
        *m_database, limit, subscriptionId,
        [onFeed = std::move(onFeed)](const std::vector<SubscriptionItemWithSource>& rows) { onFeed(itemsFromRows(rows)); },
        std::move(onError));
}

} // namespace korvel
