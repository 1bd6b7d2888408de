/*
 * Checks what retrying and start-up recovery write to the stored rows of playlist executions. Each
 * test seeds sessions, items and downloads through the shared fixture, forces the columns its case
 * needs with direct SQL, calls the repository and reads the rows back. Qt Test runs init and
 * cleanup around each test and each data row, so a case works on a fixture opened for it. "e1" is
 * the execution wherever a fixture call names no other, and items are called v0, v1 and so on, in
 * the order of the states handed to prepared.
 */
#include "execution_tables_fixture.h"
#include "support/test_registry.h"

using namespace korvel;
using namespace korvel::test;

using State = PlaylistExecutionState;
using ItemState = PlaylistExecutionItemState;

namespace {

// Seconds since the epoch. The fixture's clock has to stand at exactly this value when a retry
// runs, because next_probe_at is compared with it for equality and the renewed deadlines are
// offsets from it.
constexpr qint64 kNow = 1'700'000'000;
constexpr qint64 kDay = 86'400;

} // namespace

class PlaylistExecutionRetriesTest : public QObject {
    Q_OBJECT

    ExecutionTablesFixture f;

    // Fills the three columns a successful retry has to clear, so that a null found later can only
    // come from the retry. It leaves the state alone; callers set that with setSessionState.
    void markEnded(const QString& id = QStringLiteral("e1"))
    {
        f.sql(QStringLiteral("UPDATE playlist_execution_sessions SET notification_state_json = '{\"sent\":true}',"
                             " error_summary = 'boom', terminal_at = 1 WHERE id = ?"),
              {id});
    }

private Q_SLOTS:
    void init() { f.open(); }
    void cleanup() { f.close(); }

    // The last two columns hold the expected outcome. An execution that has items goes back to
    // preparing and keeps its intent, while one without items has nothing to prepare and goes back
    // to enumerating. A row whose expected state equals its starting state is one the retry must
    // leave alone.
    void retryingAWholeExecution_data()
    {
        QTest::addColumn<bool>("withItems");
        QTest::addColumn<QString>("intent");
        QTest::addColumn<State>("before");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("intentAfter");
        QTest::newRow("failed with items keeps its intent") << true << "pause" << State::failed << "preparing" << "pause";
        QTest::newRow("needs attention with items") << true << "run" << State::needsAttention << "preparing" << "run";
        QTest::newRow("cancelled with items is left") << true << "cancel" << State::cancelled << "cancelled" << "cancel";
        QTest::newRow("completed is left") << true << "run" << State::completed << "completed" << "run";
        // Cancelled can be retried here only because no items exist; the same state with items
        // stays cancelled two rows up. The old intent is replaced too: both cancel here and pause
        // in the next row become run.
        QTest::newRow("cancelled without items lists again") << false << "cancel" << State::cancelled << "enumerating"
                                                              << "run";
        QTest::newRow("failed without items lists again") << false << "pause" << State::failed << "enumerating"
                                                           << "run";
    }
    void retryingAWholeExecution()
    {
        QFETCH(bool, withItems);
        QFETCH(QString, intent);
        QFETCH(State, before);
        // The only difference between the two branches that matters to the retry is whether the
        // execution has any item rows.
        if (withItems)
            f.prepared({ItemState::failed});
        else
            f.accept();
        f.setSessionState(before);
        // No WHERE clause is needed, as this test stores a single execution. The scalar reads
        // below rely on the same thing.
        f.sql(QStringLiteral("UPDATE playlist_execution_sessions SET control_intent = ?"), {intent});
        markEnded();
        waitTask(f.repo->retryExecution(QStringLiteral("e1")));
        QTEST(f.sessionColumn(QStringLiteral("state")), "state");
        QTEST(f.sessionColumn(QStringLiteral("control_intent")), "intentAfter");
        // Works because no row retries into the state it started from: failed to preparing gives
        // true, completed to completed gives false.
        const bool retried = f.sessionColumn(QStringLiteral("state")) != toWireName(before);
        // Checked in both directions: a retried execution must lose its end time, error summary
        // and notification state, and one left alone must still have all three.
        QCOMPARE(f.scalar(QStringLiteral("SELECT terminal_at FROM playlist_execution_sessions")).isNull(), retried);
        QCOMPARE(f.scalar(QStringLiteral("SELECT error_summary FROM playlist_execution_sessions")).isNull(), retried);
        QCOMPARE(f.scalar(QStringLiteral("SELECT notification_state_json FROM playlist_execution_sessions")).isNull(),
                 retried);
    }

    // The outcome for a failed item depends on which of its downloads still exist and how they
    // ended. None left sends it back to skeleton, a failed one left puts it in the queue again
    // with the missing ids dropped, and a completed one leaves the item untouched.
    void failedItemsRestartPruneOrPrepareAgain()
    {
        // v0: its only download is gone. v1: downloads 4 and 5, only 5 left and failed.
        // v2: failed, but its download completed since. v3: completed.
        const qint64 gone = f.download(QStringLiteral("failed"));
        const qint64 four = f.download(QStringLiteral("failed"));
        const qint64 five = f.download(QStringLiteral("failed"));
        const qint64 done = f.download(QStringLiteral("completed"));
        // v1 starts as needsAttention rather than failed, which shows that both states are picked
        // up by the same call.
        f.prepared({ItemState::failed, ItemState::needsAttention, ItemState::failed, ItemState::completed});
        f.setSessionState(State::completedWithErrors);
        markEnded();
        f.link(QStringLiteral("v0"), {gone});
        f.link(QStringLiteral("v1"), {four, five});
        f.link(QStringLiteral("v2"), {done});
        // Runs on all four items, including those that must not change. That is what makes the
        // count of 2 on v2 meaningful at the end, next to the 0 on v1.
        f.sql(QStringLiteral("UPDATE playlist_execution_items SET abnormal_death_count = 2, error_message = 'x',"
                             " runtime_owner_id = 'old', runtime_attempt_id = 'a'"));
        // Deleted only after linking, so v0 and v1 were tied to downloads that the retry can no
        // longer find.
        f.sql(QStringLiteral("DELETE FROM downloads WHERE id IN (?, ?)"), {gone, four});

        const PlaylistExecutionRetryBatch batch = waitTask(f.repo->retryFailedItems(QStringLiteral("e1")));
        // Only the surviving failed download is handed back for restarting: the two deleted ids
        // and the completed one must not appear.
        QCOMPARE(batch.downloadIds, QList<qint64>{five});
        // Two items change state, v0 and v1, yet this is 1, so the field is not a total of the
        // items retried.
        QCOMPARE(batch.reopenedItemCount, 1);
        QCOMPARE(batch.rearmedLiveItemCount, 0);

        // Back at skeleton, the item must carry neither its old download list nor its old runtime
        // owner into the next preparation.
        QCOMPARE(f.itemState(QStringLiteral("v0")), QStringLiteral("skeleton"));
        QVERIFY(f.itemColumn(QStringLiteral("download_ids_json"), QStringLiteral("v0")).isNull());
        QVERIFY(f.itemColumn(QStringLiteral("runtime_owner_id"), QStringLiteral("v0")).isNull());
        QCOMPARE(f.itemState(QStringLiteral("v1")), QStringLiteral("queued"));
        QCOMPARE(f.itemColumn(QStringLiteral("download_id"), QStringLiteral("v1")).toInt(), five);
        // Compared as text, so the stored list must be a single id without spaces: an id of 3 has
        // to read [3].
        QCOMPARE(f.itemColumn(QStringLiteral("download_ids_json"), QStringLiteral("v1")).toText(),
                 QStringLiteral("[%1]").arg(five));
        QVERIFY(f.itemColumn(QStringLiteral("error_message"), QStringLiteral("v1")).isNull());
        QCOMPARE(f.itemColumn(QStringLiteral("abnormal_death_count"), QStringLiteral("v1")).toInt(), 0);
        // Still failed and still at 2 deaths: the item is passed over as a whole, not reset and
        // then left in place.
        QCOMPARE(f.itemState(QStringLiteral("v2")), QStringLiteral("failed"));
        QCOMPARE(f.itemColumn(QStringLiteral("abnormal_death_count"), QStringLiteral("v2")).toInt(), 2);
        QCOMPARE(f.itemState(QStringLiteral("v3")), QStringLiteral("completed"));

        QCOMPARE(f.sessionColumn(QStringLiteral("state")), QStringLiteral("preparing"));
        QCOMPARE(f.sessionColumn(QStringLiteral("control_intent")), QStringLiteral("run"));
        QVERIFY(f.scalar(QStringLiteral("SELECT notification_state_json FROM playlist_execution_sessions")).isNull());
        QVERIFY(f.scalar(QStringLiteral("SELECT terminal_at FROM playlist_execution_sessions")).isNull());
    }

    // Cancelled items are a fallback. They are retried when the execution has ended and holds no
    // failed item; v1 still has its download and is queued, v2 has none and becomes a skeleton.
    // The second half repeats the call on an active execution, where the same fallback must not
    // apply.
    void anEndedExecutionWithoutFailuresRetriesItsCancelledItems()
    {
        const qint64 cancelled = f.download(QStringLiteral("cancelled"));
        f.prepared({ItemState::completed, ItemState::cancelled, ItemState::cancelled});
        f.setSessionState(State::completedWithErrors);
        f.link(QStringLiteral("v1"), {cancelled});
        const PlaylistExecutionRetryBatch batch = waitTask(f.repo->retryFailedItems(QStringLiteral("e1")));
        QCOMPARE(batch.downloadIds, QList<qint64>{cancelled});
        QCOMPARE(batch.reopenedItemCount, 1);
        QCOMPARE(f.itemState(QStringLiteral("v1")), QStringLiteral("queued"));
        QCOMPARE(f.itemState(QStringLiteral("v2")), QStringLiteral("skeleton"));
        QCOMPARE(f.sessionColumn(QStringLiteral("state")), QStringLiteral("preparing"));

        // A running execution with nothing failed: nothing to do, nothing written.
        f.prepared({ItemState::queued, ItemState::cancelled}, QStringLiteral("e2"));
        f.setSessionState(State::active, QStringLiteral("e2"));
        const QString before = f.itemColumn(QStringLiteral("updated_at"), QStringLiteral("v1"), QStringLiteral("e2")).toText();
        // Without this step an unwanted write could stamp the same second as before, and the
        // updated_at comparison below would not notice it.
        f.clock->advance(std::chrono::seconds(30));
        QVERIFY(waitTask(f.repo->retryFailedItems(QStringLiteral("e2"))).isEmpty());
        QCOMPARE(f.itemState(QStringLiteral("v1"), QStringLiteral("e2")), QStringLiteral("cancelled"));
        QCOMPARE(f.itemColumn(QStringLiteral("updated_at"), QStringLiteral("v1"), QStringLiteral("e2")).toText(), before);
        QCOMPARE(f.sessionColumn(QStringLiteral("state"), QStringLiteral("e2")), QStringLiteral("active"));
    }

    // v0 is failed just like v1 but is not named in either call, so its unchanged state shows that
    // retryItem does not widen to the other failures.
    void retryingOneItemTouchesOnlyThatItem()
    {
        const qint64 failed = f.download(QStringLiteral("failed"));
        f.prepared({ItemState::failed, ItemState::failed, ItemState::completed});
        // Set to pause so that the last check can tell an intent that was kept from one that was
        // reset to run.
        f.sql(QStringLiteral("UPDATE playlist_execution_sessions SET control_intent = 'pause'"));
        f.link(QStringLiteral("v1"), {failed});
        // v2 is completed, so naming it directly still yields an empty batch.
        QVERIFY(waitTask(f.repo->retryItem(QStringLiteral("e1"), QStringLiteral("v2"))).isEmpty());
        const PlaylistExecutionRetryBatch batch = waitTask(f.repo->retryItem(QStringLiteral("e1"), QStringLiteral("v1")));
        QCOMPARE(batch.downloadIds, QList<qint64>{failed});
        QCOMPARE(f.itemState(QStringLiteral("v0")), QStringLiteral("failed"));
        QCOMPARE(f.itemState(QStringLiteral("v1")), QStringLiteral("queued"));
        // A running, paused execution stays as it was.
        QCOMPARE(f.sessionColumn(QStringLiteral("state")), QStringLiteral("preparing"));
        QCOMPARE(f.sessionColumn(QStringLiteral("control_intent")), QStringLiteral("pause"));
    }

    // Which deadline may be renewed depends on live_status: the archive deadline for post_live,
    // the watch deadline for is_upcoming. The other one keeps its value even when it has passed,
    // such as the watch deadline of kNow - 10 in the first row. A renewed archive deadline is one
    // day from now, 1,700,086,400 here.
    void liveWatchItemsAreWatchedAgain_data()
    {
        QTest::addColumn<QString>("liveStatus");
        QTest::addColumn<qint64>("watchDeadline");
        QTest::addColumn<qint64>("archiveDeadline");
        QTest::addColumn<qint64>("watchAfter");
        QTest::addColumn<qint64>("archiveAfter");
        QTest::newRow("ended stream renews a passed archive deadline")
            << "post_live" << kNow - 10 << kNow - 5 << kNow - 10 << kNow + kDay;
        // A deadline still ahead is not extended, even with only 60 seconds to go.
        QTest::newRow("ended stream keeps an archive deadline ahead")
            << "post_live" << kNow - 10 << kNow + 60 << kNow - 10 << kNow + 60;
        QTest::newRow("upcoming stream keeps a watch deadline tomorrow")
            << "is_upcoming" << kNow + kDay << kNow - 5 << kNow + kDay << kNow - 5;
        // The boundary case: a deadline equal to the current second already counts as passed. It
        // moves seven days on, from 1,700,000,000 to 1,700,604,800.
        QTest::newRow("upcoming stream renews a passed watch deadline")
            << "is_upcoming" << kNow << kNow - 5 << kNow + 7 * kDay << kNow - 5;
    }
    void liveWatchItemsAreWatchedAgain()
    {
        QFETCH(QString, liveStatus);
        QFETCH(qint64, watchDeadline);
        QFETCH(qint64, archiveDeadline);
        // A missed live item is taken up by the same call that retries failed ones.
        f.prepared({ItemState::missed});
        f.setSessionState(State::completedWithErrors);
        // Every column the retry must reset starts with a value that is neither null nor zero, so
        // a column's default cannot satisfy the checks below. live_status is the exception: it has
        // to survive the retry.
        f.sql(QStringLiteral("UPDATE playlist_execution_items SET trigger_kind = 'liveWatch', live_status = ?,"
                             " watch_deadline_at = ?, archive_deadline_at = ?, probe_lease_owner_id = 'probe',"
                             " probe_lease_expires_at = 5, consecutive_probe_failures = 3,"
                             " consecutive_unchanged_probe_count = 4, archive_fallback_state = 'startup_grace_retry',"
                             " abnormal_death_count = 1, error_message = 'missed'"),
              {liveStatus, watchDeadline, archiveDeadline});
        const PlaylistExecutionRetryBatch batch = waitTask(f.repo->retryFailedItems(QStringLiteral("e1")));
        // A live item is counted on its own and brings no download ids, since it goes back to
        // being watched instead of restarting a download.
        QCOMPARE(batch.rearmedLiveItemCount, 1);
        QVERIFY(batch.downloadIds.isEmpty());
        const QString v0 = QStringLiteral("v0");
        QCOMPARE(f.itemState(v0), QStringLiteral("skeleton"));
        QTEST(f.itemColumn(QStringLiteral("watch_deadline_at"), v0).toInt(), "watchAfter");
        QTEST(f.itemColumn(QStringLiteral("archive_deadline_at"), v0).toInt(), "archiveAfter");
        // The next probe is due at once, not after the delay that earlier failed or unchanged
        // probes might have led to.
        QCOMPARE(f.itemColumn(QStringLiteral("next_probe_at"), v0).toInt(), kNow);
        QVERIFY(f.itemColumn(QStringLiteral("probe_lease_owner_id"), v0).isNull());
        QVERIFY(f.itemColumn(QStringLiteral("archive_fallback_state"), v0).isNull());
        QCOMPARE(f.itemColumn(QStringLiteral("consecutive_probe_failures"), v0).toInt(), 0);
        QCOMPARE(f.itemColumn(QStringLiteral("consecutive_unchanged_probe_count"), v0).toInt(), 0);
        QCOMPARE(f.itemColumn(QStringLiteral("abnormal_death_count"), v0).toInt(), 0);
        QCOMPARE(f.itemColumn(QStringLiteral("live_status"), v0).toText(), liveStatus);
        QCOMPARE(f.sessionColumn(QStringLiteral("state")), QStringLiteral("preparing"));
    }

    // Expects oldest first by created_at, with the id deciding between equal times. b is accepted
    // before a with no clock change between them, yet a must come first, so insertion order does
    // not count.
    void recoverableSessionsAreRunningUnpausedOnesOldestFirst()
    {
        f.accept(QStringLiteral("b"));
        f.accept(QStringLiteral("a"));
        f.accept(QStringLiteral("old"));
        // Accepted last but made the oldest, so it has to move to the front.
        f.sql(QStringLiteral("UPDATE playlist_execution_sessions SET created_at = 5 WHERE id = 'old'"));
        // Each of these four is made different from the accepted ones in one respect only: intent,
        // state, organization state, or having completed. Any one of them must be enough to keep
        // an execution out.
        for (const QString& excluded : {QStringLiteral("paused"), QStringLiteral("choosing"), QStringLiteral("organizing"),
                                        QStringLiteral("ended")})
            f.accept(excluded);
        f.sql(QStringLiteral("UPDATE playlist_execution_sessions SET control_intent = 'pause' WHERE id = 'paused'"));
        f.setSessionState(State::awaitingChoice, QStringLiteral("choosing"));
        f.sql(QStringLiteral("UPDATE playlist_execution_sessions SET organization_state = 'needs_attention'"
                             " WHERE id = 'organizing'"));
        f.setSessionState(State::completed, QStringLiteral("ended"));
        QStringList ids;
        for (const PlaylistExecutionSession& session : waitTask(f.repo->getRecoverableSessions()))
            ids << session.id;
        QCOMPARE(ids, (QStringList{QStringLiteral("old"), QStringLiteral("a"), QStringLiteral("b")}));
    }

    // Covers one case per item. v0 is mid-extraction with no owner and starts over; v1 is claimed
    // and has a download, so it is marked failed; v2 is claimed without one and is left; v3 was
    // not in preparation and stays as it is.
    void startUpRepairsItemsCaughtInPreparation()
    {
        const qint64 linked = f.download(QStringLiteral("queued"));
        f.prepared({ItemState::extracting, ItemState::enriching, ItemState::enriching, ItemState::skeleton});
        f.link(QStringLiteral("v1"), {linked});
        f.sql(QStringLiteral("UPDATE playlist_execution_items SET runtime_owner_id = 'gone' WHERE video_id IN ('v1', 'v2')"));
        // Its item is in the same state as v0 of e1, which is reset. Only the pause intent
        // explains why this one must still be extracting afterwards.
        f.prepared({ItemState::extracting}, QStringLiteral("paused"));
        f.sql(QStringLiteral("UPDATE playlist_execution_sessions SET control_intent = 'pause' WHERE id = 'paused'"));

        waitTask(f.repo->recoverInterruptedPreparation());
        QCOMPARE(f.itemState(QStringLiteral("v0")), QStringLiteral("skeleton"));
        QCOMPARE(f.itemState(QStringLiteral("v1")), QStringLiteral("failed"));
        // The exact text is part of what is checked, so changing the stored reason means changing
        // it here too.
        QCOMPARE(f.itemColumn(QStringLiteral("error_message"), QStringLiteral("v1")).toText(),
                 QStringLiteral("retry_dispatch_interrupted"));
        QVERIFY(f.itemColumn(QStringLiteral("runtime_owner_id"), QStringLiteral("v1")).isNull());
        // Still claimed without a download: the source execution recovery's to judge.
        QCOMPARE(f.itemState(QStringLiteral("v2")), QStringLiteral("enriching"));
        QCOMPARE(f.itemState(QStringLiteral("v3")), QStringLiteral("skeleton"));
        QCOMPARE(f.itemState(QStringLiteral("v0"), QStringLiteral("paused")), QStringLiteral("extracting"));
    }
};

KORVEL_TEST_CLASS(PlaylistExecutionRetriesTest);
#include "tst_playlist_execution_retries.moc"
