/*
 * Reads and updates the items discovered for followed sources, using the session handed in by the
 * caller. Reads that return whole items share one SELECT builder and one row mapper, which have to
 * agree on column aliases and on whether downloads are joined. Two columns carry an item's
 * progress: read_state goes from unread to seen, and admission_state goes from notRequested or
 * failed to admitting, and from there to admitted, failed or back to notRequested. Marking items
 * as seen also maintains has_new_videos on the source's row, so the two tables have to change
 * together.
 */
#include "features/following/data/following_item_queries.h"

#include "core/database/app_schema.h"
#include "core/database/sql_lists.h"
#include "core/database/sql_names.h"

namespace korvel::FollowingSql {

namespace {

Companion itemValues() { return Companion(AppSchema::table(kDiscoveredItemsTable)); }

// The tail is appended as it stands after the joins, so it may hold WHERE, ORDER BY and LIMIT and
// has to use the aliases i, c and d. Values belong in bound parameters, not in the tail. The alias
// d exists only when withDownload is set.
QString itemsWithSourcesQuery(const QString& tail, bool withDownload)
{
    // Of the source and the download only what an item shows: their whole
    // rows would be most of what a page of the feed reads.
    QString sql = QStringLiteral("SELECT %1, c.\"channel_id\" AS \"c.channel_id\", c.\"channel_name\" AS \"c.channel_name\"")
                      .arg(prefixedColumns(AppSchema::table(kDiscoveredItemsTable), QStringLiteral("i")));
    if (withDownload)
        sql += QStringLiteral(", d.\"status\" AS \"d.status\"");
    // The inner join leaves out an item whose source row is gone, so channel id and name come from
    // an existing source.
    sql += QStringLiteral(" FROM subscription_discovered_items i INNER JOIN subscribed_channels c ON c.id = i.subscription_id");
    // An outer join, because an item without a download must still appear; its d.status is then
    // NULL.
    if (withDownload)
        sql += QStringLiteral(" LEFT OUTER JOIN downloads d ON d.id = i.download_id");
    return sql + QLatin1Char(' ') + tail;
}

// Here withDownload has to match the flag the SQL was built with: the d.status column is looked up
// only when it is set, and exists only then.
std::vector<SubscriptionItemWithSource> itemsWithSourcesOf(SqliteConnection& db, const QString& sql, const SqlArgs& args, bool withDownload)
{
    const TableDef& items = AppSchema::table(kDiscoveredItemsTable);
    std::vector<SubscriptionItemWithSource> out;
    for (const auto& row : db.select(sql, args)) {
        // The prefix i selects the item's own columns, which keeps them apart from the c. and d.
        // columns of the same row.
        SubscriptionItemWithSource entry{TableRow::map(items, row, QStringLiteral("i")), row[QStringLiteral("c.channel_id")].toText(),
                                         row[QStringLiteral("c.channel_name")].toText(), std::nullopt};
        // NULL means that the join found no download, and downloadStatus then stays empty instead
        // of becoming an empty text.
        if (withDownload && !row[QStringLiteral("d.status")].isNull())
            entry.downloadStatus = row[QStringLiteral("d.status")].toText();
        out.push_back(std::move(entry));
    }
    return out;
}

std::vector<SubscriptionItemWithSource> itemsWithSources(SqliteConnection& db, const QString& tail, const SqlArgs& args, bool withDownload)
{
    return itemsWithSourcesOf(db, itemsWithSourcesQuery(tail, withDownload), args, withDownload);
}

// Newest first, undated last: the feed's indexes hold the items in this order.
const QString kFeedOrder = QStringLiteral("ORDER BY i.published_at IS NULL, i.published_at DESC, i.discovered_at DESC LIMIT ");

} // namespace

// With an id this covers one source, without one all of them. Only unread rows are matched, so
// items seen earlier keep their original seen_at.
void markSubscriptionItemsSeen(DatabaseSession& session, std::optional<qint64> subscriptionId)
{
    const QDateTime at = session.now();
    Companion item = itemValues();
    item.set(QStringLiteral("read_state"), QStringLiteral("seen")).set(QStringLiteral("seen_at"), at).set(QStringLiteral("updated_at"), at);
    Companion channel(AppSchema::table(kSubscribedChannelsTable));
    // No count is needed before clearing the flag: the item update leaves no unread item in the
    // sources concerned. markSubscriptionItemsSeenByIds can't assume that and counts instead.
    channel.set(QStringLiteral("has_new_videos"), false);
    if (subscriptionId) {
        session.update(item, QStringLiteral("read_state = 'unread' AND subscription_id = ?1"), {*subscriptionId});
        session.update(channel, QStringLiteral("id = ?1"), {*subscriptionId});
    } else {
        session.update(item, QStringLiteral("read_state = 'unread'"));
        session.update(channel, QStringLiteral("1 = 1"));
    }
}

// Marks just the given items, which may leave others of the same source unread. The flag of each
// source touched is therefore worked out again from what remains, in the same transaction as the
// item updates. Ids that match no row have no effect.
void markSubscriptionItemsSeenByIds(DatabaseSession& session, const QList<qint64>& itemIds)
{
    const QList<qint64> ids = distinct(itemIds);
    if (ids.isEmpty())
        return;
    session.transaction([&] {
        // Taken once, so that items in different chunks get the same seen_at and updated_at.
        const QDateTime at = session.now();
        QSet<qint64> sources;
        // One placeholder is bound per id and SQLite limits the parameters of a statement, so a
        // long list is split. The sources are gathered across the chunks in a set, since items of
        // one source can fall into several chunks.
        forChunks(ids, DatabaseSession::kIdChunk, [&](const QList<qint64>& chunk) {
            const QString in = QStringLiteral("id IN (%1)").arg(placeholders(1, int(chunk.size())));
            for (const auto& row : session.connection().select(QStringLiteral("SELECT subscription_id FROM subscription_discovered_items WHERE ") + in, toArgs(chunk)))
                sources.insert(row.at(0).toInt());
            Companion item = itemValues();
            item.set(QStringLiteral("read_state"), QStringLiteral("seen")).set(QStringLiteral("seen_at"), at).set(QStringLiteral("updated_at"), at);
            session.update(item, in, toArgs(chunk));
        });
        // This has to follow the last chunk, or a count could still include items about to be
        // marked. For example, a source with three unread items of which two were passed counts 1
        // here and keeps its flag; had all three been passed, the count would be 0 and the flag
        // cleared.
        for (const qint64 source : sources) {
            const bool unread = session.connection().scalar(QStringLiteral("SELECT COUNT(id) FROM subscription_discovered_items WHERE subscription_id = ?1 AND read_state = 'unread'"),
                                            {source})
                                    .toInt()
                > 0;
            Companion channel(AppSchema::table(kSubscribedChannelsTable));
            channel.set(QStringLiteral("has_new_videos"), unread);
            session.update(channel, QStringLiteral("id = ?1"), {source});
        }
    });
}

// Returns at most 100 items, longest waiting first. An item keeps coming back until it is seen or
// markSubscriptionItemsNotified stamps it, so with 250 waiting, reading and marking in turn yields
// 100, 100 and 50. downloadStatus stays empty because downloads aren't joined.
std::vector<SubscriptionItemWithSource> getUnnotifiedSubscriptionItems(DatabaseSession& session)
{
    return itemsWithSources(session.connection(), QStringLiteral("WHERE i.read_state = 'unread' AND i.in_app_notified_at IS NULL ORDER BY i.discovered_at ASC LIMIT 100"), {}, false);
}

void markSubscriptionItemsNotified(DatabaseSession& session, const QList<qint64>& itemIds, const QDateTime& at, bool systemNotificationShown)
{
    if (itemIds.isEmpty())
        return;
    forChunks(distinct(itemIds), DatabaseSession::kIdChunk, [&](const QList<qint64>& chunk) {
        Companion item = itemValues();
        item.set(QStringLiteral("in_app_notified_at"), at).set(QStringLiteral("updated_at"), at);
        // When no system notification was shown, os_notified_at is left out of the update and
        // keeps its stored value.
        if (systemNotificationShown)
            item.set(QStringLiteral("os_notified_at"), at);
        session.update(item, QStringLiteral("id IN (%1)").arg(placeholders(1, int(chunk.size()))), toArgs(chunk));
    });
}

// Claims the item for one caller. The state is tested and changed by a single UPDATE, so of two
// callers after the same item only one gets true. An item that is already admitting or admitted,
// or an unknown id, gives false. The error code of an earlier failure is cleared with the claim.
bool tryBeginSubscriptionAdmission(DatabaseSession& session, qint64 itemId)
{
    Companion item = itemValues();
    item.set(QStringLiteral("admission_state"), QStringLiteral("admitting"))
        .set(QStringLiteral("last_admission_error_code"), SqlValue())
        .set(QStringLiteral("updated_at"), session.now());
    return session.update(item, QStringLiteral("id = ?1 AND admission_state IN ('notRequested', 'failed')"), {itemId}) == 1;
}

// Completion and failure only land on the claim they belong to: a late answer
// for an item that was meanwhile reset, recovered or admitted changes nothing.
bool completeSubscriptionAdmission(DatabaseSession& session, qint64 downloadId, qint64 itemId)
{
    // State and download id go into the same update, so the item becomes admitted together with
    // its link to the download.
    Companion item = itemValues();
    item.set(QStringLiteral("admission_state"), QStringLiteral("admitted"))
        .set(QStringLiteral("download_id"), downloadId)
        .set(QStringLiteral("last_admission_error_code"), SqlValue())
        .set(QStringLiteral("updated_at"), session.now());
    return session.update(item, QStringLiteral("id = ?1 AND admission_state = 'admitting'"), {itemId}) == 1;
}

// A failed item can be claimed again by tryBeginSubscriptionAdmission, but the automatic selection
// takes it up only if the code is 'interrupted'. A missing code is stored as NULL and so keeps the
// item out of that selection.
bool failSubscriptionAdmission(DatabaseSession& session, const std::optional<QString>& errorCode, qint64 itemId)
{
    Companion item = itemValues();
    item.set(QStringLiteral("admission_state"), QStringLiteral("failed"))
        .set(QStringLiteral("last_admission_error_code"), SqlValue(errorCode))
        .set(QStringLiteral("updated_at"), session.now());
    return session.update(item, QStringLiteral("id = ?1 AND admission_state = 'admitting'"), {itemId}) == 1;
}

// Gives up a claim without recording a failure. The error code needs no change, as the claim
// already set it to NULL.
void resetSubscriptionAdmission(DatabaseSession& session, qint64 itemId)
{
    Companion item = itemValues();
    item.set(QStringLiteral("admission_state"), QStringLiteral("notRequested")).set(QStringLiteral("updated_at"), session.now());
    session.update(item, QStringLiteral("id = ?1 AND admission_state = 'admitting'"), {itemId});
}

// Takes every claim, whoever holds it, so it belongs at a point where no admission is running: one
// still in progress would lose its claim, and its completion would return false. The code
// 'interrupted' is the one getPendingSubscriptionAutoDownloadItems accepts for another try.
// Returns the number of items changed.
qint64 recoverInterruptedSubscriptionAdmissions(DatabaseSession& session)
{
    Companion item = itemValues();
    item.set(QStringLiteral("admission_state"), QStringLiteral("failed"))
        .set(QStringLiteral("last_admission_error_code"), QStringLiteral("interrupted"))
        .set(QStringLiteral("updated_at"), session.now());
    return session.update(item, QStringLiteral("admission_state = 'admitting'"));
}

// Selects items that were never requested or whose admission was interrupted; other failures stay
// out. All time bounds are inclusive. An item without published_at is left out, because a
// comparison with NULL is not true in SQL.
std::vector<SubscriptionItemWithSource> getPendingSubscriptionAutoDownloadItems(DatabaseSession& session, const QDateTime& earliestPublishedAt,
                                                                                                 const QDateTime& earliestDiscoveredAt, int limit,
                                                                                                 const QDateTime& latestPublishedAt, qint64 subscriptionId)
{
    // The values are bound in the order of the placeholders, which differs from the parameter
    // order: source, discovery bound, earliest and latest publication, limit.
    return itemsWithSources(session.connection(),
                            QStringLiteral("WHERE i.subscription_id = ?1 AND (i.admission_state = 'notRequested' OR (i.admission_state = 'failed' AND "
                                           "i.last_admission_error_code = 'interrupted')) AND i.discovered_at >= ?2 AND i.published_at >= ?3 AND "
                                           "i.published_at <= ?4 ORDER BY i.discovered_at ASC LIMIT ?5"),
                            {subscriptionId, earliestDiscoveredAt, earliestPublishedAt, latestPublishedAt, limit}, false);
}

// A source without unread items has no entry in the map, so a missing key means zero.
std::map<qint64, qint64> subscriptionUnreadCounts(DatabaseSession& session)
{
    std::map<qint64, qint64> counts;
    for (const auto& row : session.connection().select(QStringLiteral("SELECT subscription_id, COUNT(id) FROM subscription_discovered_items WHERE read_state = 'unread' GROUP BY subscription_id")))
        counts[row.at(0).toInt()] = row.at(1).toInt();
    return counts;
}

qint64 newVideosCount(DatabaseSession& session)
{
    return session.connection().scalar(QStringLiteral("SELECT COUNT(id) FROM subscription_discovered_items WHERE read_state = 'unread'")).toInt();
}

QString subscriptionFeedQuery(bool ofOneSource)
{
    const QString tail = ofOneSource ? QStringLiteral("WHERE i.subscription_id = ?1 ") + kFeedOrder + QStringLiteral("?2")
                                     : kFeedOrder + QStringLiteral("?1");
    return itemsWithSourcesQuery(tail, true);
}

std::vector<SubscriptionItemWithSource> subscriptionFeed(DatabaseSession& session, int limit, std::optional<qint64> subscriptionId)
{
    // The lower bound matters as much as the upper: SQLite reads a negative LIMIT as no limit. A
    // limit of 0 becomes 1 and 9999 becomes 500.
    const int clamped = std::clamp(limit, 1, 500);
    // Has to follow the numbering in subscriptionFeedQuery: source 7 with limit 50 binds {7, 50},
    // all sources bind {50}.
    const SqlArgs args = subscriptionId ? SqlArgs{*subscriptionId, clamped} : SqlArgs{clamped};
    return itemsWithSourcesOf(session.connection(), subscriptionFeedQuery(subscriptionId.has_value()), args, true);
}

} // namespace korvel::FollowingSql
