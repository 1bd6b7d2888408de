/*
 * Exercises the session operations behind followed channels, admission of discovered items,
 * download engine links, vault reservations and conversion jobs. Each test runs one job against
 * its own temporary database, collects return values and column values into a single list or
 * string, and compares that with a literal outside the job. The position in the expected value
 * therefore identifies the step, and a step added in the middle shifts all that follow. Many steps
 * depend on the state left by the one before, so their order is part of what is tested.
 */
#include "database_test_support.h"

#include "core/database/database_errors.h"
#include "core/database/sqlite_connection.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::testing;

namespace {
// Returns the row id in subscribed_channels, which is not the channel id that the reconcile calls
// take. Name and page address are the same for each channel, so tests can tell sources apart by
// channel id only.
qint64 follow(DatabaseSession& s, const QString& channelId)
{
    Companion c(AppSchema::table(QStringLiteral("subscribed_channels")));
    c.set(QStringLiteral("channel_id"), channelId).set(QStringLiteral("channel_name"), QStringLiteral("Name")).set(QStringLiteral("webpage_url"), QStringLiteral("https://c"));
    return s.subscribeToChannel(c);
}

SubscriptionDiscoveryCandidate candidate(const QString& id, bool isNew, std::optional<QDateTime> published = {})
{
    return {id, QStringLiteral("https://v/") + id, QStringLiteral("Title ") + id, std::nullopt, published, isNew};
}

// Folds state and last error code into one string, with "-" standing for a null code, so an
// untouched item reads "notRequested:-" and an interrupted one "failed:interrupted".
QString admission(DatabaseSession& s, qint64 item)
{
    return s.connection().scalar(QStringLiteral("SELECT admission_state || ':' || COALESCE(last_admission_error_code, '-') FROM subscription_discovered_items WHERE id = ?1"), {item}).toText();
}
} // namespace

class FollowingAndVaultTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // A new file for each test keeps row counts and has_new_videos flags free of rows from the
        // test before.
        m_temp = std::make_unique<TempDatabase>();
    }
    void cleanup() { m_temp.reset(); }

    void reconcileInsertsUpdatesAndPrunes()
    {
        const auto result = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            const qint64 source = follow(s, QStringLiteral("UC1"));
            const QDateTime at = s.now();
            // "a" comes twice, first with a date and then without. It must be reported once, and
            // the undated duplicate must not wipe the date. "b" is not new, so it is stored but
            // left out of the returned list, which is why the size is 1 for three candidates.
            std::vector<SubscriptionDiscoveryCandidate> first{candidate(QStringLiteral("a"), true, at), candidate(QStringLiteral("a"), true),
                                                              candidate(QStringLiteral("b"), false)};
            const auto inserted = s.reconcileSubscriptionDiscovery(first, QStringLiteral("UC1"), at, std::nullopt, QStringLiteral("a"), QStringLiteral("A"), std::nullopt, std::nullopt);
            auto& c = s.connection();
            // The third value joins the state with a comparison that SQLite yields as 0 or 1.
            // "seen1" means that "b" was stored as already seen, with its seen time equal to its
            // discovery time.
            QStringList out{QString::number(inserted.size()),
                            c.scalar(QStringLiteral("SELECT published_at IS NOT NULL FROM subscription_discovered_items WHERE remote_media_id = 'a'")).toText(),
                            c.scalar(QStringLiteral("SELECT read_state || (seen_at = discovered_at) FROM subscription_discovered_items WHERE remote_media_id = 'b'")).toText(),
                            c.scalar(QStringLiteral("SELECT has_new_videos FROM subscribed_channels WHERE id = ?1"), {source}).toText()};
            // Items linked to a download are never pruned.
            const qint64 download = s.insertDownload(downloadInsert(QStringLiteral("https://v/a")));
            c.execute(QStringLiteral("UPDATE subscription_discovered_items SET download_id = ?1 WHERE remote_media_id = 'a'"), {download});
            // With "a", "b" and these 600 there would be 602 rows. The expected 501 is the linked
            // "a" plus 500 others, so the linked row does not use up a place among the 500. The
            // batch has to exceed that number for pruning to show at all.
            std::vector<SubscriptionDiscoveryCandidate> many;
            for (int i = 0; i < 600; ++i)
                many.push_back(candidate(QStringLiteral("m%1").arg(i), false));
            s.reconcileSubscriptionDiscovery(many, QStringLiteral("UC1"), at.addSecs(10), std::nullopt, {}, {}, std::nullopt, std::nullopt);
            out << c.scalar(QStringLiteral("SELECT COUNT(*) FROM subscription_discovered_items")).toText();
            return out;
        });
        QCOMPARE(result, (QStringList{"1", "1", "seen1", "1", "501"}));
    }

    void pausedSourceIgnoresChecksAndFailuresCount()
    {
        const auto result = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            follow(s, QStringLiteral("UC1"));
            follow(s, QStringLiteral("UC2"));
            s.setSubscriptionPaused(QStringLiteral("UC2"), true);
            // Offers a new item to the paused channel; an empty result is expected, where the same
            // call on an active channel would report it.
            const auto none = s.reconcileSubscriptionDiscovery({candidate(QStringLiteral("x"), true)}, QStringLiteral("UC2"), s.now(), {}, {}, {}, {}, {});
            for (int i = 0; i < 4; ++i)
                s.recordSubscriptionCheckFailure(s.now(), QStringLiteral("UC1"), QStringLiteral("network"), std::nullopt);
            // Of the two followed channels one is due, even after four recorded failures. The
            // failure count is read back as 4, so each call adds one.
            const auto due = s.getDueSubscribedChannels(s.now());
            return QStringList{QString::number(none.size()), QString::number(due.size()),
                               s.getSubscribedChannelByChannelId(QStringLiteral("UC1"))->text(QStringLiteral("consecutive_failure_count"))};
        });
        QCOMPARE(result, (QStringList{"0", "1", "4"}));
    }

    // Walks one item through its states. Completing without a claim changes nothing and returns 0.
    // The first claim gives 1 and a second one 0. Recovery turns the open claim into
    // "failed:interrupted", and a later failure report returns 0 and cannot replace that code,
    // because no claim is open any more. A failed item can be claimed again, and completing it
    // then clears the error. Resetting an admitted item leaves it admitted.
    void admissionOnlyCompletesAClaim()
    {
        const auto states = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            follow(s, QStringLiteral("UC1"));
            const auto rows = s.reconcileSubscriptionDiscovery({candidate(QStringLiteral("a"), true)}, QStringLiteral("UC1"), s.now(), {}, {}, {}, {}, {});
            const qint64 item = rows.front().integer(QStringLiteral("id"));
            const qint64 download = s.insertDownload(downloadInsert(QStringLiteral("https://v/a")));
            QStringList out;
            // Operands of << are evaluated from left to right, so the state is read after the call
            // printed before it. The two claims below rely on the same order.
            out << QString::number(s.completeSubscriptionAdmission(download, item)) << admission(s, item);
            out << QString::number(s.tryBeginSubscriptionAdmission(item)) << QString::number(s.tryBeginSubscriptionAdmission(item));
            out << QString::number(s.recoverInterruptedSubscriptionAdmissions()) << admission(s, item);
            out << QString::number(s.failSubscriptionAdmission(QStringLiteral("admission_failed"), item)) << admission(s, item);
            out << QString::number(s.tryBeginSubscriptionAdmission(item));
            out << QString::number(s.completeSubscriptionAdmission(download, item)) << admission(s, item);
            s.resetSubscriptionAdmission(item);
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
            const auto one = s.reconcileSubscriptionDiscovery({candidate(QStringLiteral("a"), true), candidate(QStringLiteral("b"), true)}, QStringLiteral("UC1"), s.now(), {}, {}, {}, {}, {});
            const auto two = s.reconcileSubscriptionDiscovery({candidate(QStringLiteral("c"), true)}, QStringLiteral("UC2"), s.now(), {}, {}, {}, {}, {});
            // Marks one of the two UC1 items and the single UC2 item; 9999 belongs to no row and
            // must do no harm. UC1 keeps an unseen item and UC2 has none left, so their flags
            // become 1 and 0.
            s.markSubscriptionItemsSeenByIds({one.front().integer(QStringLiteral("id")), two.front().integer(QStringLiteral("id")), 9999});
            // The inner ORDER BY fixes the sequence of the flags, UC1 before UC2. The string
            // "10113" then reads as flags 1 and 0, one new video, one feed entry for an argument
            // of 0, and all three entries for 1000.
            return s.connection().scalar(QStringLiteral("SELECT group_concat(has_new_videos, '') FROM (SELECT has_new_videos FROM subscribed_channels ORDER BY channel_id)")).toText()
                + QString::number(s.newVideosCount()) + QString::number(s.subscriptionFeed(0, std::nullopt).size())
                + QString::number(s.subscriptionFeed(1000, std::nullopt).size());
        });
        QCOMPARE(flags, QStringLiteral("10113"));
    }

    void engineLinkCompareAndSet()
    {
        const auto results = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            const qint64 id = s.insertDownload(downloadInsert(QStringLiteral("https://x")));
            s.prepareDownloadDaemonOwnership(QStringLiteral("cmd"), id);
            // A braced list is evaluated in order, so each call sees the link as the previous one
            // left it. Reconciling finds no "job" until the first confirmation with 2 binds it.
            // After that, 1 is refused as lower, "other" is refused even with the higher 3, and
            // repeating "job" with 2 succeeds. The pairs (2, 0) and (3, 5) are accepted, but (4,
            // 4) is refused: its first number rises while the second falls from 5 to 4.
            QList<int> out{s.reconcileDownloadEngineLink(QStringLiteral("job"), 0, 0), s.confirmDownloadDaemonOwnership(QStringLiteral("cmd"), QStringLiteral("job"), 2),
                           s.confirmDownloadDaemonOwnership(QStringLiteral("cmd"), QStringLiteral("job"), 1), s.confirmDownloadDaemonOwnership(QStringLiteral("cmd"), QStringLiteral("other"), 3),
                           s.confirmDownloadDaemonOwnership(QStringLiteral("cmd"), QStringLiteral("job"), 2), s.reconcileDownloadEngineLink(QStringLiteral("job"), 2, 0),
                           s.reconcileDownloadEngineLink(QStringLiteral("job"), 3, 5), s.reconcileDownloadEngineLink(QStringLiteral("job"), 4, 4)};
            s.remove(QStringLiteral("downloads"), QStringLiteral("id = ?1"), {id});
            // Deleting the download must take its engine link along, hence the final 0.
            out << int(s.getDownloadEngineLink(id).has_value());
            return out;
        });
        QCOMPARE(results, (QList<int>{0, 1, 0, 0, 1, 1, 1, 0, 0}));
    }

    void vaultBindStripAndReset()
    {
        const auto result = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            QStringList out;
            auto& c = s.connection();
            c.execute(QStringLiteral("INSERT INTO vault_capacity_reservations (id, command_id, vault_item_id, kind) VALUES ('move', 'c1', 'v1', 'existingMove'), ('direct', 'c2', 'v2', 'directDownload')"));
            // A reservation of kind existingMove cannot be bound to a new download. The call has
            // to throw and also leave no row behind, which the count of 0 after it confirms;
            // insert and binding succeed or fail together.
            try {
                s.insertDownloadAndBindVaultReservation(downloadInsert(QStringLiteral("https://x")), QStringLiteral("move"));
            } catch (const DatabaseStateError& e) {
                out << e.code();
            }
            out << c.scalar(QStringLiteral("SELECT COUNT(*) FROM downloads")).toText();
            const qint64 id = s.insertDownloadAndBindVaultReservation(downloadInsert(QStringLiteral("https://x")), QStringLiteral("direct"));
            // The reservation was bound by the call above, so a second binding reports 0 even for
            // the same download.
            out << QString::number(s.bindVaultCapacityReservation(QStringLiteral("direct"), id));
            s.insertMediaTag(QStringLiteral("media_download_%1").arg(id), QStringLiteral("t"));
            s.stripDownloadRowForVault(id, QStringLiteral("v2"));
            const auto stub = *s.getDownloadById(id);
            out << stub.text(QStringLiteral("url")) << stub.text(QStringLiteral("filename")) << stub.text(QStringLiteral("is_vaulted"))
                << QString::number(stub.optText(QStringLiteral("media_item_id")).has_value())
                << c.scalar(QStringLiteral("SELECT COUNT(*) FROM download_tags")).toText()
                << QString::number(s.getVaultCapacityReservationsByCommands({}).size());
            // The reset removes the stub row itself and leaves no reservation, not even the "move"
            // one that was never bound. The lock revision stands at 2 after the whole sequence.
            s.resetVaultState({id});
            out << c.scalar(QStringLiteral("SELECT COUNT(*) FROM downloads")).toText()
                << c.scalar(QStringLiteral("SELECT COUNT(*) FROM vault_capacity_reservations")).toText()
                << c.scalar(QStringLiteral("SELECT revision FROM vault_capacity_locks")).toText();
            return out;
        });
        QCOMPARE(result, (QStringList{"vault_reservation_bind_rejected", "0", "0", "vault://v2", "vaulted", "1", "0", "0", "0", "0", "0", "2"}));
    }

    void conversionJobs()
    {
        const auto result = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            Companion job(AppSchema::table(QStringLiteral("conversion_jobs")));
            // Input and output path are deliberately equal, so a count that added up matches per
            // column would give 2 for this single job.
            for (const auto& [column, value] : std::vector<std::pair<QString, SqlValue>>{
                     {"id", "j1"}, {"input_path", "/in/a.mkv"}, {"output_path", "/in/a.mkv"}, {"input_filename", "a.mkv"},
                     {"output_filename", "a.mp4"}, {"status", "queued"}, {"config_json", "{}"}, {"created_at", s.now()}})
                job.set(column, value);
            s.insertConversionJob(job);
            s.updateConversionJobProgress(QStringLiteral("j1"), QStringLiteral("failed"), 0.5, {}, QStringLiteral("boom"));
            // This update passes no error text. The row must take the new status and still hold
            // "boom", so leaving the argument out does not clear the message.
            s.updateConversionJobProgress(QStringLiteral("j1"), QStringLiteral("converting"), 0.6);
            const auto row = s.getAllConversionJobs().front();
            // The job is linked to no download, so the 7 matches nothing and the hit comes from
            // the path. The upper-case path counts 0 because paths are compared exactly, and
            // deleting an unknown id reports 0 rows.
            return QStringList{row.text(QStringLiteral("status")), row.text(QStringLiteral("error_message")),
                               QString::number(s.countConversionJobsLinkedTo(7, QStringLiteral("/in/a.mkv"))),
                               QString::number(s.countConversionJobsLinkedTo(7, QStringLiteral("/IN/A.mkv"))),
                               QString::number(s.deleteConversionJob(QStringLiteral("none")))};
        });
        QCOMPARE(result, (QStringList{"converting", "boom", "1", "0", "0"}));
    }

private:
    std::unique_ptr<TempDatabase> m_temp;
};

KORVEL_TEST_CLASS(FollowingAndVaultTest);
#include "tst_following_and_vault.moc"
