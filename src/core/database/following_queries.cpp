/*
 * Stores the followed channels and the items found on them, together with the schedule of their
 * checks. getDueSubscribedChannels picks the channels to check; the outcome of a check comes back
 * through recordSubscriptionCheckFailure or reconcileSubscriptionDiscovery, and each of them
 * writes the next check time. Callers name a channel by its channel_id, while discovered items
 * refer to the id of the channel's row, so methods that touch items look up the channel first. A
 * paused channel is neither due nor reconciled.
 */
#include "core/database/app_schema.h"
#include "core/database/database_session.h"
#include "core/database/sql_lists.h"
#include "core/database/sql_names.h"

namespace korvel {

namespace {
// Each write starts from an empty set of values, so that only the columns set on it change.
Companion channelValues() { return Companion(AppSchema::table(kSubscribedChannelsTable)); }
} // namespace

qint64 DatabaseSession::subscribeToChannel(const Companion& channel)
{
    return insert(channel);
}

qint64 DatabaseSession::unsubscribeFromChannel(const QString& channelId)
{
    return remove(kSubscribedChannelsTable, QStringLiteral("channel_id = ?1"), {channelId});
}

std::optional<TableRow> DatabaseSession::getSubscribedChannelByChannelId(const QString& channelId)
{
    return singleRow(kSubscribedChannelsTable, QStringLiteral("channel_id = ?1"), {channelId});
}

bool DatabaseSession::isChannelSubscribed(const QString& channelId)
{
    // A paused channel still counts as subscribed, as only the row's presence is tested.
    return getSubscribedChannelByChannelId(channelId).has_value();
}

std::vector<TableRow> DatabaseSession::getAllSubscribedChannels()
{
    return rows(kSubscribedChannelsTable, QStringLiteral("ORDER BY subscribed_at DESC"));
}

void DatabaseSession::updateChannelProfileLocation(const std::optional<QString>& channelHandle, const QString& channelId,
                                                   const QString& channelName, const QString& webpageUrl)
{
    // A blank page address ends the call before anything is written, even if a name or handle was
    // given.
    if (webpageUrl.trimmed().isEmpty())
        return;
    Companion channel = channelValues();
    channel.set(QStringLiteral("webpage_url"), webpageUrl);
    // A blank name or a missing handle keeps the stored value, so a partial profile does not erase
    // what is known.
    if (!channelName.trimmed().isEmpty())
        channel.set(QStringLiteral("channel_name"), channelName.trimmed());
    if (channelHandle && !channelHandle->isEmpty())
        channel.set(QStringLiteral("channel_handle"), *channelHandle);
    update(channel, QStringLiteral("channel_id = ?1"), {channelId});
}

void DatabaseSession::setSubscriptionWatchConfiguration(const QString& channelId, const std::optional<QDateTime>& enabledAt,
                                                        qint64 lookbackHours, const std::optional<QString>& optionsJson,
                                                        const QString& watchMode)
{
    Companion channel = channelValues();
    // Unlike the profile update, this replaces the whole configuration: a missing options text or
    // enabling time is stored as NULL instead of keeping the old value.
    channel.set(QStringLiteral("watch_mode"), watchMode)
        .set(QStringLiteral("auto_download_lookback_hours"), lookbackHours)
        .set(QStringLiteral("auto_download_options_json"), SqlValue(optionsJson))
        .set(QStringLiteral("auto_download_enabled_at"), SqlValue(enabledAt));
    update(channel, QStringLiteral("channel_id = ?1"), {channelId});
}

void DatabaseSession::setSubscriptionPaused(const QString& channelId, bool paused)
{
    Companion channel = channelValues();
    // Pausing drops the planned check. Resuming plans it for the present moment, so the channel is
    // due at the next query rather than after a full interval.
    channel.set(QStringLiteral("is_paused"), paused).set(QStringLiteral("next_check_at"), paused ? SqlValue() : SqlValue(now()));
    update(channel, QStringLiteral("channel_id = ?1"), {channelId});
}

std::vector<TableRow> DatabaseSession::getDueSubscribedChannels(const QDateTime& at)
{
    // A channel without a planned time counts as due, and SQLite sorts NULL first in ascending
    // order, so such channels lead the list. The is_paused test is needed because pausing also
    // leaves NULL in next_check_at.
    return rows(kSubscribedChannelsTable, QStringLiteral("WHERE is_paused = 0 AND (next_check_at IS NULL OR next_check_at <= ?1) ORDER BY next_check_at ASC"), {at});
}

void DatabaseSession::recordSubscriptionCheckFailure(const QDateTime& checkedAt, const QString& channelId, const QString& errorCode,
                                                     const std::optional<QDateTime>& nextCheckAt)
{
    // Read and write in one transaction so that every failure counts exactly once.
    transaction([&] {
        // The new count is built from the stored one, for example 2 becomes 3. An unknown channel
        // is ignored, and last_successful_check stays as it was, since rescheduling builds on it.
        const auto source = getSubscribedChannelByChannelId(channelId);
        if (!source)
            return;
        Companion channel = channelValues();
        channel.set(QStringLiteral("last_checked"), checkedAt)
            .set(QStringLiteral("next_check_at"), SqlValue(nextCheckAt))
            .set(QStringLiteral("consecutive_failure_count"), source->integer(QStringLiteral("consecutive_failure_count")) + 1)
            .set(QStringLiteral("last_check_error_code"), errorCode);
        update(channel, QStringLiteral("id = ?1"), {source->integer(QStringLiteral("id"))});
    });
}

void DatabaseSession::rescheduleActiveSubscriptions(std::optional<qint64> intervalSeconds, const QDateTime& at)
{
    const auto active = rows(kSubscribedChannelsTable, QStringLiteral("WHERE is_paused = 0"));
    transaction([&] {
        for (const auto& source : active) {
            SqlValue next;
            // The time counts from the last successful check, not from a failed one: success at
            // 10:00 with 3600 seconds gives 11:00, even if that has already passed. A channel that
            // never succeeded gets `at`, and without an interval the planned time is cleared.
            if (intervalSeconds) {
                const auto last = source.optDateTime(QStringLiteral("last_successful_check"));
                next = last ? SqlValue(last->addSecs(*intervalSeconds)) : SqlValue(at);
            }
            Companion channel = channelValues();
            channel.set(QStringLiteral("next_check_at"), next);
            update(channel, QStringLiteral("id = ?1"), {source.integer(QStringLiteral("id"))});
        }
    });
}

std::vector<TableRow> DatabaseSession::reconcileSubscriptionDiscovery(const std::vector<SubscriptionDiscoveryCandidate>& candidates,
                                                                      const QString& channelId, const QDateTime& checkedAt,
                                                                      const std::optional<QDateTime>& latestPublishedAt,
                                                                      const std::optional<QString>& latestId,
                                                                      const std::optional<QString>& latestTitle,
                                                                      const std::optional<QDateTime>& nextCheckAt,
                                                                      const std::optional<QString>& warningCode)
{
    // Items, channel state and pruning change together. The result holds only rows inserted as new
    // in this call, not refreshed ones or those stored as already seen.
    return transaction([&] {
        std::vector<TableRow> inserted;
        const auto source = getSubscribedChannelByChannelId(channelId);
        // The channel may have been removed or paused while its check was running; the findings
        // are then dropped and nothing is written.
        if (!source || source->boolean(QStringLiteral("is_paused")))
            return inserted;
        const qint64 sourceId = source->integer(QStringLiteral("id"));
        bool insertedUnread = false;
        for (const auto& candidate : candidates) {
            // The lookup also sees rows inserted earlier in this loop, so a candidate listed twice
            // is inserted once and then updated.
            const auto existing = singleRow(kDiscoveredItemsTable, QStringLiteral("subscription_id = ?1 AND remote_media_id = ?2"), {sourceId, candidate.remoteMediaId});
            Companion item(AppSchema::table(kDiscoveredItemsTable));
            item.set(QStringLiteral("source_url"), candidate.sourceUrl).set(QStringLiteral("title"), candidate.title).set(QStringLiteral("updated_at"), checkedAt);
            // A missing thumbnail or date does not overwrite one already stored; only a new row
            // takes the empty value.
            if (candidate.thumbnailUrl || !existing)
                item.set(QStringLiteral("thumbnail_url"), SqlValue(candidate.thumbnailUrl));
            if (candidate.publishedAt || !existing)
                item.set(QStringLiteral("published_at"), SqlValue(candidate.publishedAt));
            if (existing) {
                // A known item keeps its read state and discovery time, so finding it again does
                // not make it unread.
                update(item, QStringLiteral("id = ?1"), {existing->integer(QStringLiteral("id"))});
                continue;
            }
            item.set(QStringLiteral("subscription_id"), sourceId)
                .set(QStringLiteral("remote_media_id"), candidate.remoteMediaId)
                .set(QStringLiteral("discovered_at"), checkedAt)
                .set(QStringLiteral("read_state"), candidate.isNew ? QStringLiteral("unread") : QStringLiteral("seen"));
            // Items that are not new are stored as seen at the check time, so they neither raise
            // the channel's flag nor appear in the result.
            if (!candidate.isNew)
                item.set(QStringLiteral("seen_at"), checkedAt);
            const qint64 id = insert(item);
            if (candidate.isNew) {
                insertedUnread = true;
                // Read back by id so that the caller gets the complete stored row, including
                // columns not set here.
                inserted.push_back(*singleRow(kDiscoveredItemsTable, QStringLiteral("id = ?1"), {id}));
            }
        }
        Companion channel = channelValues();
        // A success resets the failure count, yet may still leave a warning code in the error
        // column. The has_new_videos flag can only be raised here: once true it stays true, even
        // when this check found nothing new. The latest video's columns are replaced even by
        // missing values.
        channel.set(QStringLiteral("last_checked"), checkedAt)
            .set(QStringLiteral("last_successful_check"), checkedAt)
            .set(QStringLiteral("latest_video_id"), SqlValue(latestId))
            .set(QStringLiteral("latest_video_title"), SqlValue(latestTitle))
            .set(QStringLiteral("latest_video_date"), SqlValue(latestPublishedAt))
            .set(QStringLiteral("has_new_videos"), source->boolean(QStringLiteral("has_new_videos")) || insertedUnread)
            .set(QStringLiteral("next_check_at"), SqlValue(nextCheckAt))
            .set(QStringLiteral("consecutive_failure_count"), 0)
            .set(QStringLiteral("last_check_error_code"), SqlValue(warningCode));
        update(channel, QStringLiteral("id = ?1"), {sourceId});
        // Keeps the newest 500 items that have no download. Items with a download are neither
        // counted nor deleted: with 520 unlinked and 30 linked items, the 20 oldest unlinked ones
        // go and 530 remain. Items inserted by one check share their discovery time, so the id
        // breaks the tie. This must follow the inserts so that they count too.
        m_db.write(TableChange::remove, kDiscoveredItemsTable,
                   QStringLiteral("DELETE FROM subscription_discovered_items WHERE subscription_id = ?1 AND download_id IS NULL AND id NOT IN "
                                  "(SELECT id FROM subscription_discovered_items WHERE subscription_id = ?1 AND download_id IS NULL "
                                  "ORDER BY discovered_at DESC, id DESC LIMIT 500)"),
                   {sourceId});
        return inserted;
    });
}

bool DatabaseSession::hasSubscriptionItemsMissingPublishedDate(const QString& channelId)
{
    const auto source = getSubscribedChannelByChannelId(channelId);
    if (!source)
        return false;
    // One matching row settles the question, so the search stops there. An unknown channel has no
    // items and gives false above.
    return !m_db.select(QStringLiteral("SELECT 1 FROM subscription_discovered_items WHERE subscription_id = ?1 AND published_at IS NULL LIMIT 1"),
                        {source->integer(QStringLiteral("id"))})
                .empty();
}

} // namespace korvel
