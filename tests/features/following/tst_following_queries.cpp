/*
 * Tests the SQL layer for followed sources against a temporary database: storing found items,
 * claiming them for download, marking them seen or notified, and reading the feed. Each test does
 * its work in one database job and returns the outcome as text or a pair. The comparison is made
 * outside the job, since the Qt Test macros leave the enclosing function with a bare return, which
 * a lambda that returns a value cannot have. Items depend on their source row, so a job follows
 * its channels first.
 */
#include "database_test_support.h"

#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/following/data/following_item_queries.h"
#include "features/following/data/following_queries.h"
#include "support/test_registry.h"

#include <QTest>
#include <sqlite3.h>

using namespace korvel;
using namespace korvel::testing;

namespace {
// Returns the row id of the source, which differs from the channel id: the feed filters by the row
// id, while storing items and pausing take the channel id.
qint64 follow(DatabaseSession& s, const QString& channelId)
{
    Companion c(AppSchema::table(QStringLiteral("subscribed_channels")));
    c.set(QStringLiteral("channel_id"), channelId).set(QStringLiteral("channel_name"), QStringLiteral("Name")).set(QStringLiteral("webpage_url"), QStringLiteral("https://c"));
    return FollowingSql::subscribeToChannel(s, c);
}

SubscriptionDiscoveryCandidate candidate(const QString& id, bool isNew, std::optional<QDateTime> published = {})
{
    // The values are matched to the struct's fields by position, so a change in the order of its
    // fields has to be repeated here.
    return {id, QStringLiteral("https://v/") + id, QStringLiteral("Title ") + id, std::nullopt, published, isNew};
}

QString admission(DatabaseSession& s, qint64 item)
{
    // In SQL, joining text with NULL gives NULL, so without COALESCE an item that has no error
    // code would lose its state from the result too.
    return s.connection().scalar(QStringLiteral("SELECT admission_state || ':' || COALESCE(last_admission_error_code, '-') FROM subscription_discovered_items WHERE id = ?1"), {item}).toText();
}
} // namespace

class FollowingQueryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { m_temp = std::make_unique<TempDatabase>(); }
    void cleanup() { m_temp.reset(); }

    void reconcileInsertsUpdatesAndPrunes()
    {
        const auto result = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            const qint64 source = follow(s, QStringLiteral("UC1"));
            const QDateTime at = s.now();
            // The item a appears twice, dated and then undated, and b is not new. This covers a
            // duplicate within one batch and an old entry in the same call.
            std::vector<SubscriptionDiscoveryCandidate> first{candidate(QStringLiteral("a"), true, at), candidate(QStringLiteral("a"), true),
                                                              candidate(QStringLiteral("b"), false)};
            const auto inserted = FollowingSql::reconcileSubscriptionDiscovery(s, first, QStringLiteral("UC1"), at, std::nullopt, QStringLiteral("a"), QStringLiteral("A"), std::nullopt, std::nullopt);
            auto& c = s.connection();
            // The call returns the new items alone: a once, and b not at all although it is
            // stored. The next value shows that the undated duplicate did not wipe the date of a.
            QStringList out{QString::number(inserted.size()),
                            c.scalar(QStringLiteral("SELECT published_at IS NOT NULL FROM subscription_discovered_items WHERE remote_media_id = 'a'")).toText(),
                            c.scalar(QStringLiteral("SELECT read_state || (seen_at = discovered_at) FROM subscription_discovered_items WHERE remote_media_id = 'b'")).toText(),
                            c.scalar(QStringLiteral("SELECT has_new_videos FROM subscribed_channels WHERE id = ?1"), {source}).toText()};
            // Items linked to a download are never pruned.
            const qint64 download = DownloadSql::insertDownload(s, downloadInsert(QStringLiteral("https://v/a")));
            c.execute(QStringLiteral("UPDATE subscription_discovered_items SET download_id = ?1 WHERE remote_media_id = 'a'"), {download});
            std::vector<SubscriptionDiscoveryCandidate> many;
            // With a and b this makes 602 rows. Pruning keeps 500 and the linked item a on top of
            // them, so 101 rows go and 501 remain.
            for (int i = 0; i < 600; ++i)
                many.push_back(candidate(QStringLiteral("m%1").arg(i), false));
            FollowingSql::reconcileSubscriptionDiscovery(s, many, QStringLiteral("UC1"), at.addSecs(10), std::nullopt, {}, {}, std::nullopt, std::nullopt);
            out << c.scalar(QStringLiteral("SELECT COUNT(*) FROM subscription_discovered_items")).toText();
            return out;
        });
        QCOMPARE(result, (QStringList{"1", "1", "seen1", "1", "501"}));
    }

    // Pausing has to hold in the database too: storing an item for the paused UC2 returns nothing,
    // and of the two sources one is due. Four failures in a row add up to 4 on UC1 and do not
    // remove it from the due sources.
    void pausedSourceIgnoresChecksAndFailuresCount()
    {
        const auto result = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            follow(s, QStringLiteral("UC1"));
            follow(s, QStringLiteral("UC2"));
            FollowingSql::setSubscriptionPaused(s, QStringLiteral("UC2"), true);
            const auto none = FollowingSql::reconcileSubscriptionDiscovery(s, {candidate(QStringLiteral("x"), true)}, QStringLiteral("UC2"), s.now(), {}, {}, {}, {}, {});
            for (int i = 0; i < 4; ++i)
                FollowingSql::recordSubscriptionCheckFailure(s, s.now(), QStringLiteral("UC1"), QStringLiteral("network"), std::nullopt);
            const auto due = FollowingSql::getDueSubscribedChannels(s, s.now());
            return QStringList{QString::number(none.size()), QString::number(due.size()),
                               FollowingSql::getSubscribedChannelByChannelId(s, QStringLiteral("UC1"))->text(QStringLiteral("consecutive_failure_count"))};
        });
        QCOMPARE(result, (QStringList{"0", "1", "4"}));
    }

    // An item has to be claimed before it can be completed or failed. The numbers in the list tell
    // how many rows a call changed, so 0 means that the item was not in the state the call needs.
    void admissionOnlyCompletesAClaim()
    {
        const auto states = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            follow(s, QStringLiteral("UC1"));
            const auto rows = FollowingSql::reconcileSubscriptionDiscovery(s, {candidate(QStringLiteral("a"), true)}, QStringLiteral("UC1"), s.now(), {}, {}, {}, {}, {});
            const qint64 item = rows.front().integer(QStringLiteral("id"));
            const qint64 download = DownloadSql::insertDownload(s, downloadInsert(QStringLiteral("https://v/a")));
            QStringList out;
            // Both operands change or read the same row, so their order matters. Since C++17 the
            // left side of << is evaluated first, and the state is read after the update.
            out << QString::number(FollowingSql::completeSubscriptionAdmission(s, download, item)) << admission(s, item);
            // The first claim wins and the second gets 0, which keeps two requests from
            // downloading the same item.
            out << QString::number(FollowingSql::tryBeginSubscriptionAdmission(s, item)) << QString::number(FollowingSql::tryBeginSubscriptionAdmission(s, item));
            out << QString::number(FollowingSql::recoverInterruptedSubscriptionAdmissions(s)) << admission(s, item);
            // Recovery has already ended the claim, so this late failure changes nothing and the
            // code stays interrupted instead of becoming admission_failed.
            out << QString::number(FollowingSql::failSubscriptionAdmission(s, QStringLiteral("admission_failed"), item)) << admission(s, item);
            // A failed item can be claimed again, which is how a retry works. Completing it then
            // also leaves no old error code behind.
            out << QString::number(FollowingSql::tryBeginSubscriptionAdmission(s, item));
            out << QString::number(FollowingSql::completeSubscriptionAdmission(s, download, item)) << admission(s, item);
            // A reset must not undo a finished admission, so the state stays admitted.
            FollowingSql::resetSubscriptionAdmission(s, item);
            out << admission(s, item);
            return out;
        });
        QCOMPARE(states, (QStringList{"0", "notRequested:-", "1", "0", "1", "failed:interrupted", "0", "failed:interrupted", "1", "1",
                                      "admitted:-", "admitted:-"}));
    }

    void seenByIdsRecountsSources()
    {
        const auto flags = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            follow(s, QStringLiteral("UC1"));
            follow(s, QStringLiteral("UC2"));
            const auto one = FollowingSql::reconcileSubscriptionDiscovery(s, {candidate(QStringLiteral("a"), true), candidate(QStringLiteral("b"), true)}, QStringLiteral("UC1"), s.now(), {}, {}, {}, {}, {});
            const auto two = FollowingSql::reconcileSubscriptionDiscovery(s, {candidate(QStringLiteral("c"), true)}, QStringLiteral("UC2"), s.now(), {}, {}, {}, {}, {});
            // Marks one of the two items of UC1, the single item of UC2, and an id that does not
            // exist, which has to be ignored.
            FollowingSql::markSubscriptionItemsSeenByIds(s, {one.front().integer(QStringLiteral("id")), two.front().integer(QStringLiteral("id")), 9999});
            return s.connection().scalar(QStringLiteral("SELECT group_concat(has_new_videos, '') FROM (SELECT has_new_videos FROM subscribed_channels ORDER BY channel_id)")).toText()
                + QString::number(FollowingSql::newVideosCount(s)) + QString::number(FollowingSql::subscriptionFeed(s, 0, std::nullopt).size())
                + QString::number(FollowingSql::subscriptionFeed(s, 1000, std::nullopt).size());
        });
        // Read as 10, 1, 1 and 3: UC1 still has something new and UC2 has not, one new video is
        // counted, a feed limit of 0 is raised to one row, and a limit of 1000 returns all three
        // items.
        QCOMPARE(flags, QStringLiteral("10113"));
    }

    void seenAndNotifiedBindAnyNumberOfIds()
    {
        const auto notified = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            follow(s, QStringLiteral("UC1"));
            const auto items = FollowingSql::reconcileSubscriptionDiscovery(s, {candidate(QStringLiteral("a"), true)}, QStringLiteral("UC1"), s.now(), {}, {}, {}, {}, {});
            QList<qint64> ids;
            for (int i = 0; i < 1200; ++i)
                ids << 10000 + i;
            // The real id follows 1200 ids that match nothing, and a repeated id comes after it.
            // Work that stopped after the first batches would miss the item.
            ids << items.front().integer(QStringLiteral("id")) << ids.front();
            // A low limit shows that no statement binds the whole list at once.
            sqlite3_limit(s.connection().handle(), SQLITE_LIMIT_VARIABLE_NUMBER, 450);
            FollowingSql::markSubscriptionItemsSeenByIds(s, ids);
            FollowingSql::markSubscriptionItemsNotified(s, ids, s.now(), true);
            // Lifts the low limit again before the connection is used for anything else.
            sqlite3_limit(s.connection().handle(), SQLITE_LIMIT_VARIABLE_NUMBER, 32766);
            return s.connection().scalar(QStringLiteral("SELECT read_state || ':' || (os_notified_at IS NOT NULL) FROM subscription_discovered_items")).toText();
        });
        QCOMPARE(notified, QStringLiteral("seen:1"));
    }

    // Newest first and undated last, read from the feed's index in that
    // order rather than sorted in a temporary tree.
    void theFeedWalksItsIndexInOrder_data()
    {
        QTest::addColumn<bool>("ofOneSource");
        QTest::newRow("all sources") << false;
        QTest::newRow("one source") << true;
    }
    void theFeedWalksItsIndexInOrder()
    {
        QFETCH(bool, ofOneSource);
        const auto read = runDatabaseJob(m_temp->db, [ofOneSource](DatabaseSession& s) {
            const qint64 one = follow(s, QStringLiteral("UC1"));
            follow(s, QStringLiteral("UC2"));
            const QDateTime at = s.now();
            // The items go in from undated to newest, so a feed that merely followed the order of
            // insertion would fail.
            FollowingSql::reconcileSubscriptionDiscovery(s, {candidate(QStringLiteral("undated"), true), candidate(QStringLiteral("old"), true, at.addDays(-2)),
                                                             candidate(QStringLiteral("new"), true, at.addDays(-1))},
                                                         QStringLiteral("UC1"), at, {}, {}, {}, {}, {});
            FollowingSql::reconcileSubscriptionDiscovery(s, {candidate(QStringLiteral("other"), true, at.addSecs(-3600))}, QStringLiteral("UC2"), at, {}, {}, {}, {}, {});
            QStringList order;
            for (const auto& row : FollowingSql::subscriptionFeed(s, 50, ofOneSource ? std::optional(one) : std::nullopt))
                order << row.item.text(QStringLiteral("remote_media_id"));
            QStringList plan;
            // The arguments must fit the variant of the query: the source id comes first when
            // there is one, and the row limit is last.
            const SqlArgs args = ofOneSource ? SqlArgs{one, 50} : SqlArgs{50};
            for (const SqlRow& row : s.connection().select(QStringLiteral("EXPLAIN QUERY PLAN ") + FollowingSql::subscriptionFeedQuery(ofOneSource), args))
                plan << row[QStringLiteral("detail")].toText();
            return std::pair(order.join(u','), plan.join(u'\n'));
        });
        // The item from UC2 is an hour old and so leads the full feed, ahead of those one and two
        // days old. Filtering by UC1 takes it out and leaves the rest in the same order.
        QCOMPARE(read.first, ofOneSource ? QStringLiteral("new,old,undated") : QStringLiteral("other,new,old,undated"));
        // Each variant has its own index, and neither name contains the other, so a plan that uses
        // the wrong one does not pass.
        QVERIFY2(read.second.contains(ofOneSource ? QStringLiteral("INDEX idx_subscription_items_source_feed") : QStringLiteral("INDEX idx_subscription_items_feed")),
                 qPrintable(read.second));
        // SQLite names a temporary B-tree in the plan when it has to sort the rows itself. Its
        // absence shows that the index already supplies the order, so a limited feed need not read
        // and sort all items first.
        QVERIFY2(!read.second.contains(QStringLiteral("TEMP B-TREE")), qPrintable(read.second));
    }

private:
    std::unique_ptr<TempDatabase> m_temp;
};

KORVEL_TEST_CLASS(FollowingQueryTest);
#include "tst_following_queries.moc"
