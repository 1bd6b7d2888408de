/*
 * Keeps the rows of followed sources: subscribing, watch settings, pausing, check times and the
 * outcome of each check. Public calls name a source by its channel_id text, while the item table
 * refers to the row's numeric id, so calls that touch items look the source up first.
 * next_check_at and is_paused drive the schedule: getDueSubscribedChannels picks the sources, and
 * a check ends in either recordSubscriptionCheckFailure or reconcileSubscriptionDiscovery, which
 * set the next time.
 */
#include "features/following/data/following_queries.h"

#include "core/database/app_schema.h"
#include "core/database/sql_lists.h"
#include "core/database/sql_names.h"

namespace korvel::FollowingSql {

namespace {
Companion channelValues() { return Companion(AppSchema::table(kSubscribedChannelsTable)); }
} // namespace

qint64 subscribeToChannel(DatabaseSession& session, const Companion& channel)
{
    return session.insert(channel);
}

qint64 unsubscribeFromChannel(DatabaseSession& session, const QString& channelId)
{
    return session.remove(kSubscribedChannelsTable, QStringLiteral("channel_id = ?1"), {channelId});
}

std::optional<TableRow> getSubscribedChannelByChannelId(DatabaseSession& session, const QString& channelId)
{
    return session.singleRow(kSubscribedChannelsTable, QStringLiteral("channel_id = ?1"), {channelId});
}

bool isChannelSubscribed(DatabaseSession& session, const QString& channelId)
{
    return getSubscribedChannelByChannelId(session, channelId).has_value();
}

std::vector<TableRow> getAllSubscribedChannels(DatabaseSession& session)
{
    return session.rows(kSubscribedChannelsTable, QStringLiteral("ORDER BY subscribed_at DESC"));
}

// A blank address stops the whole update, so a new name or handle isn't stored without one. With
// an address present, a blank name or an empty handle leaves the stored value alone.
void updateChannelProfileLocation(DatabaseSession& session, const std::optional<QString>& channelHandle, const QString& channelId,
                                                   const QString& channelName, const QString& webpageUrl)
{
    if (webpageUrl.trimmed().isEmpty())
        return;
    Companion channel = channelValues();
    channel.set(QStringLiteral("webpage_url"), webpageUrl);
    if (!channelName.trimmed().isEmpty())
        channel.set(QStringLiteral("channel_name"), channelName.trimmed());
    if (channelHandle && !channelHandle->isEmpty())
        channel.set(QStringLiteral("channel_handle"), *channelHandle);
    session.update(channel, QStringLiteral("channel_id = ?1"), {channelId});
}

// Replaces the four settings as a set. An empty optional isn't skipped but stored as NULL, so a
// caller that wants to keep the options or the enabling time has to pass them again.
void setSubscriptionWatchConfiguration(DatabaseSession& session, const QString& channelId, const std::optional<QDateTime>& enabledAt,
                                                        qint64 lookbackHours, const std::optional<QString>& optionsJson,
                                                        const QString& watchMode)
{
    Companion channel = channelValues();
    channel.set(QStringLiteral("watch_mode"), watchMode)
        .set(QStringLiteral("auto_download_lookback_hours"), lookbackHours)
        .set(QStringLiteral("auto_download_options_json"), SqlValue(optionsJson))
        .set(QStringLiteral("auto_download_enabled_at"), SqlValue(enabledAt));
    session.update(channel, QStringLiteral("channel_id = ?1"), {channelId});
}

void setSubscriptionPaused(DatabaseSession& session, const QString& channelId, bool paused)
{
    Companion channel = channelValues();
    // Resuming makes the source due at once instead of waiting out the interval that pausing cut
    // short.
    channel.set(QStringLiteral("is_paused"), paused).set(QStringLiteral("next_check_at"), paused ? SqlValue() : SqlValue(session.now()));
    session.update(channel, QStringLiteral("channel_id = ?1"), {channelId});
}

// A source without a next time counts as due, and SQLite sorts its NULL ahead of the dated ones.
// Paused sources have NULL there too, which is why is_paused has to be tested separately.
std::vector<TableRow> getDueSubscribedChannels(DatabaseSession& session, const QDateTime& at)
{
    return session.rows(kSubscribedChannelsTable, QStringLiteral("WHERE is_paused = 0 AND (next_check_at IS NULL OR next_check_at <= ?1) ORDER BY next_check_at ASC"), {at});
}

// Leaves last_successful_check alone, since rescheduleActiveSubscriptions computes from it. An
// unknown channel changes nothing.
void recordSubscriptionCheckFailure(DatabaseSession& session, const QDateTime& checkedAt, const QString& channelId, const QString& errorCode,
                                                     const std::optional<QDateTime>& nextCheckAt)
{
    // Read and write in one transaction so that every failure counts exactly once.
    session.transaction([&] {
        const auto source = getSubscribedChannelByChannelId(session, channelId);
        if (!source)
            return;
        Companion channel = channelValues();
        // The count grows from the value just read, say from 2 to 3, and goes back to 0 at the
        // next successful check. A missing nextCheckAt is stored as NULL.
        channel.set(QStringLiteral("last_checked"), checkedAt)
            .set(QStringLiteral("next_check_at"), SqlValue(nextCheckAt))
            .set(QStringLiteral("consecutive_failure_count"), source->integer(QStringLiteral("consecutive_failure_count")) + 1)
            .set(QStringLiteral("last_check_error_code"), errorCode);
        session.update(channel, QStringLiteral("id = ?1"), {source->integer(QStringLiteral("id"))});
    });
}

// Works out next_check_at again for sources that aren't paused, counting from their last success
// and not from now. With a success at 10:00 and 3600 seconds the next check is at 11:00; if it is
// already 12:00, the source is due immediately. One that never succeeded gets the given time.
void rescheduleActiveSubscriptions(DatabaseSession& session, std::optional<qint64> intervalSeconds, const QDateTime& at)
{
    const auto active = session.rows(kSubscribedChannelsTable, QStringLiteral("WHERE is_paused = 0"));
    session.transaction([&] {
        for (const auto& source : active) {
            // Stays NULL when no interval is given, which clears the planned time.
            SqlValue next;
            if (intervalSeconds) {
                const auto last = source.optDateTime(QStringLiteral("last_successful_check"));
                next = last ? SqlValue(last->addSecs(*intervalSeconds)) : SqlValue(at);
            }
            Companion channel = channelValues();
            channel.set(QStringLiteral("next_check_at"), next);
            session.update(channel, QStringLiteral("id = ?1"), {source.integer(QStringLiteral("id"))});
        }
    });
}

// Stores the result of a successful check in one transaction: items are added or refreshed, the
// source's row is updated and old items are pruned. Returns only the rows inserted as new, in the
// order of the candidates.
std::vector<TableRow> reconcileSubscriptionDiscovery(DatabaseSession& session, const std::vector<SubscriptionDiscoveryCandidate>& candidates,
                                                                      const QString& channelId, const QDateTime& checkedAt,
                                                                      const std::optional<QDateTime>& latestPublishedAt,
                                                                      const std::optional<QString>& latestId,
                                                                      const std::optional<QString>& latestTitle,
                                                                      const std::optional<QDateTime>& nextCheckAt,
                                                                      const std::optional<QString>& warningCode)
{
    return session.transaction([&] {
        std::vector<TableRow> inserted;
        const auto source = getSubscribedChannelByChannelId(session, channelId);
        // The source may have been removed or paused while the check ran. Its result is then
        // dropped entirely, check times included.
        if (!source || source->boolean(QStringLiteral("is_paused")))
            return inserted;
        const qint64 sourceId = source->integer(QStringLiteral("id"));
        bool insertedUnread = false;
        for (const auto& candidate : candidates) {
            // An item is identified by source and remote id together. A candidate listed twice
            // finds the row its first occurrence inserted and merely updates it.
            const auto existing = session.singleRow(kDiscoveredItemsTable, QStringLiteral("subscription_id = ?1 AND remote_media_id = ?2"), {sourceId, candidate.remoteMediaId});
            Companion item(AppSchema::table(kDiscoveredItemsTable));
            item.set(QStringLiteral("source_url"), candidate.sourceUrl).set(QStringLiteral("title"), candidate.title).set(QStringLiteral("updated_at"), checkedAt);
            // A listing without a thumbnail or date doesn't erase one stored earlier; a new row
            // gets NULL instead.
            if (candidate.thumbnailUrl || !existing)
                item.set(QStringLiteral("thumbnail_url"), SqlValue(candidate.thumbnailUrl));
            if (candidate.publishedAt || !existing)
                item.set(QStringLiteral("published_at"), SqlValue(candidate.publishedAt));
            // A known item keeps its read state, discovery time and admission, whatever isNew
            // says.
            if (existing) {
                session.update(item, QStringLiteral("id = ?1"), {existing->integer(QStringLiteral("id"))});
                continue;
            }
            item.set(QStringLiteral("subscription_id"), sourceId)
                .set(QStringLiteral("remote_media_id"), candidate.remoteMediaId)
                .set(QStringLiteral("discovered_at"), checkedAt)
                .set(QStringLiteral("read_state"), candidate.isNew ? QStringLiteral("unread") : QStringLiteral("seen"));
            // Items that aren't new are stored as seen at the time of the check, so they neither
            // raise the unread count nor appear in the result.
            if (!candidate.isNew)
                item.set(QStringLiteral("seen_at"), checkedAt);
            const qint64 id = session.insert(item);
            if (candidate.isNew) {
                insertedUnread = true;
                // Read back by id to return the complete row, including columns this code didn't
                // set. The row exists, as the insert belongs to the same transaction.
                inserted.push_back(*session.singleRow(kDiscoveredItemsTable, QStringLiteral("id = ?1"), {id}));
            }
        }
        Companion channel = channelValues();
        // The flag can only be raised here: an earlier true survives a check that finds nothing,
        // until the items are marked as seen. A successful check can still leave a code, because
        // warningCode goes into the error column.
        channel.set(QStringLiteral("last_checked"), checkedAt)
            .set(QStringLiteral("last_successful_check"), checkedAt)
            .set(QStringLiteral("latest_video_id"), SqlValue(latestId))
            .set(QStringLiteral("latest_video_title"), SqlValue(latestTitle))
            .set(QStringLiteral("latest_video_date"), SqlValue(latestPublishedAt))
            .set(QStringLiteral("has_new_videos"), source->boolean(QStringLiteral("has_new_videos")) || insertedUnread)
            .set(QStringLiteral("next_check_at"), SqlValue(nextCheckAt))
            .set(QStringLiteral("consecutive_failure_count"), 0)
            .set(QStringLiteral("last_check_error_code"), SqlValue(warningCode));
        session.update(channel, QStringLiteral("id = ?1"), {sourceId});
        // Keeps the 500 latest items that have no download; those with one are neither counted nor
        // deleted. With 520 without and 30 with a download, 20 rows go and 530 stay. Items of one
        // check share discovered_at, so the id settles the order among them.
        session.connection().write(TableChange::remove, kDiscoveredItemsTable,
                   QStringLiteral("DELETE FROM subscription_discovered_items WHERE subscription_id = ?1 AND download_id IS NULL AND id NOT IN "
                                  "(SELECT id FROM subscription_discovered_items WHERE subscription_id = ?1 AND download_id IS NULL "
                                  "ORDER BY discovered_at DESC, id DESC LIMIT 500)"),
                   {sourceId});
        return inserted;
    });
}

// One undated item is enough, so the query stops at the first. An unknown channel gives false.
bool hasSubscriptionItemsMissingPublishedDate(DatabaseSession& session, const QString& channelId)
{
    const auto source = getSubscribedChannelByChannelId(session, channelId);
    if (!source)
        return false;
    return !session.connection().select(QStringLiteral("SELECT 1 FROM subscription_discovered_items WHERE subscription_id = ?1 AND published_at IS NULL LIMIT 1"),
                        {source->integer(QStringLiteral("id"))})
                .empty();
}

} // namespace korvel::FollowingSql
