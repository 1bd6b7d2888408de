/*
 * Checks the rules that DownloadLocalDataSource keeps when it writes download rows: which status
 * may follow which, how error texts are stored, which columns a write leaves alone, and which rows
 * a read shows. Each test builds its own StoreFixture, seeds rows through insert or raw SQL, calls
 * the data source and reads the columns back. Raw SQL is used for what has to be set exactly, such
 * as an old timestamp, or for tables next to the downloads. Insertions that touch several tables
 * are also made to fail, to show that they leave nothing behind.
 */
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/download_runtime/data/download_store/download_vault_reservations.h"
#include "store_test_support.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

// Needed for DownloadStatus to be a test data column, as addColumn and QFETCH carry values through
// Qt's meta-type system.
Q_DECLARE_METATYPE(korvel::DownloadStatus)

namespace {
// Sets the time of the last change to 1000, far in the past. A write that touches the time then
// shows as a value above 1000, and one that does not leaves exactly 1000, without the test having
// to wait.
const QString kOld = QStringLiteral("UPDATE downloads SET updated_at = 1000 WHERE id = ?1");
qint64 updatedAt(StoreFixture& f, qint64 id) {
    return f.integer(QStringLiteral("SELECT updated_at FROM downloads WHERE id = ?1"), {id});
}
// Reads the raw column and not the mapped entity, so the tests see the text exactly as it was
// stored.
std::optional<QString> storedErrorOf(StoreFixture& f, qint64 id) {
    return f.row(id).optText(QStringLiteral("error_message"));
}
} // namespace

class DownloadLocalDataSourceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedErrorRule_data() {
        QTest::addColumn<DownloadStatus>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        // For a failed row the text needs a code before the colon, so "boom" is stored as
        // "unknown:boom". A text that already has a code, as in the next row, is kept as it is.
        QTest::newRow("failed without code")
            << DownloadStatus::failed << QStringLiteral("boom") << QStringLiteral("unknown:boom");
        QTest::newRow("failed with code") << DownloadStatus::failed << QStringLiteral("diskFull:no space")
                                          << QStringLiteral("diskFull:no space");
        // A code given twice is stored once, and the blank after the second colon goes too:
        // "diskFull:diskFull: no space" becomes "diskFull:no space".
        QTest::newRow("repeated code")
            << DownloadStatus::failed << QStringLiteral("diskFull:diskFull: no space")
            << QStringLiteral("diskFull:no space");
        QTest::newRow("waiting") << DownloadStatus::waitingForNetwork << QStringLiteral("offline")
                                 << QStringLiteral("unknown:offline");
        // The code is added for failed and waiting rows. A paused row keeps the bare text, so the
        // rule depends on the status being written and not on the text alone.
        QTest::newRow("paused keeps text")
            << DownloadStatus::paused << QStringLiteral("boom") << QStringLiteral("boom");
    }
    void storedErrorRule() {
        QFETCH(DownloadStatus, status);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        StoreFixture f;
        // The same text goes in by three ways: a status update, an insertion and a guarded
        // transition. All three must store the same result, so a change to the rule has to reach
        // each of them.
        const qint64 written = f.insert(DownloadStatus::downloading);
        waitTask(f.local->updateDownloadStatus(written, status, text));
        QCOMPARE(storedErrorOf(f, written), std::optional(stored));

        DownloadInsert extra;
        extra.errorMessage = text;
        QCOMPARE(storedErrorOf(f, f.insert(status, extra)), std::optional(stored));

        const qint64 moved = f.insert(DownloadStatus::downloading);
        // The row was inserted as downloading, which is the expected status here, so the
        // transition must succeed before its text can be compared.
        QVERIFY(waitTask(
            f.local->transitionDownloadStatusIfCurrent({DownloadStatus::downloading}, moved, status, text)));
        QCOMPARE(storedErrorOf(f, moved), std::optional(stored));
    }

    void transitionIsACompareAndSet() {
        StoreFixture f;
        const qint64 id = f.insert(DownloadStatus::downloading);
        // Gives every column that the reset may touch a value other than its default, so that a
        // later 0 or null can only come from the transition.
        f.exec(QStringLiteral("UPDATE downloads SET downloaded_bytes = 50, speed = 7, total_bytes = 100, "
                              "error_message = 'x' WHERE id = ?1"),
               {id});
        // Set after the seeding, so that the check for 1000 below speaks only of the two refused
        // transitions.
        f.exec(kOld, {id});
        // An empty set of expected statuses matches no row; it does not mean that any status will
        // do.
        QVERIFY(!waitTask(f.local->transitionDownloadStatusIfCurrent({}, id, DownloadStatus::paused)));
        QVERIFY(!waitTask(f.local->transitionDownloadStatusIfCurrent({DownloadStatus::queued}, id,
                                                                     DownloadStatus::paused)));
        QCOMPARE(toString(f.statusOf(id)), toString(DownloadStatus::downloading));
        // A refused transition must not count as a change: besides the status, the time of the
        // last change stays at 1000.
        QCOMPARE(updatedAt(f, id), 1000);

        // One matching status in the set is enough. The last argument asks for the progress to be
        // reset: 50 bytes and speed 7 become 0, while the total of 100 stays, since the size of
        // the file has not changed. Passing no error text clears the old one.
        QVERIFY(waitTask(
            f.local->transitionDownloadStatusIfCurrent({DownloadStatus::queued, DownloadStatus::downloading},
                                                       id, DownloadStatus::queued, std::nullopt, true)));
        const Download row = f.row(id);
        QCOMPARE(row.text(QStringLiteral("status")), QStringLiteral("queued"));
        QCOMPARE(row.integer(QStringLiteral("downloaded_bytes")), 0);
        QCOMPARE(row.integer(QStringLiteral("speed")), 0);
        QCOMPARE(row.integer(QStringLiteral("total_bytes")), 100);
        QCOMPARE(row.optText(QStringLiteral("error_message")), std::nullopt);
    }

    void completionOnlyFromAnActiveRow_data() {
        QTest::addColumn<DownloadStatus>("status");
        QTest::addColumn<bool>("completes");
        QTest::newRow("queued") << DownloadStatus::queued << false;
        QTest::newRow("waitingForNetwork") << DownloadStatus::waitingForNetwork << false;
        QTest::newRow("completed") << DownloadStatus::completed << false;
        QTest::newRow("failed") << DownloadStatus::failed << false;
        QTest::newRow("cancelled") << DownloadStatus::cancelled << false;
        // Paused counts as active here, so a transfer that finishes while its row is being paused
        // can still be recorded. A queued or waiting row has no running transfer to finish and is
        // refused.
        QTest::newRow("paused") << DownloadStatus::paused << true;
        QTest::newRow("merging") << DownloadStatus::merging << true;
    }
    void completionOnlyFromAnActiveRow() {
        QFETCH(DownloadStatus, status);
        QFETCH(bool, completes);
        StoreFixture f;
        const qint64 id = f.insert(status);
        // Stores a total of its own, so that the total of 0 passed to the completion can be seen
        // not to replace it.
        f.exec(QStringLiteral("UPDATE downloads SET total_bytes = 300 WHERE id = ?1"), {id});
        // The result says whether the row was completed, so a caller can tell a refusal from
        // success without reading the row again.
        QCOMPARE(waitTask(f.local->completeDownloadIfActive(id, 300, 0)), completes);
        const Download row = f.row(id);
        // A refused completion must leave the status as it was, not merely return false.
        QCOMPARE(row.text(QStringLiteral("status")),
                 completes ? QStringLiteral("completed") : toString(status));
        // A total of 0 and no filename keep what the row had.
        QCOMPARE(row.integer(QStringLiteral("total_bytes")), 300);
        QCOMPARE(row.text(QStringLiteral("filename")), QStringLiteral("clip.mp4"));
    }

    void cancelledIsFinalAndSettledRowsAreNotCancelled() {
        StoreFixture f;
        // One row for each final status. The updates below try to cancel a finished and a failed
        // row, and to queue a cancelled one again; none of them may take effect.
        const qint64 completed = f.insert(DownloadStatus::completed);
        const qint64 failed = f.insert(DownloadStatus::failed);
        const qint64 cancelled = f.insert(DownloadStatus::cancelled);
        waitTask(f.local->updateDownloadStatus(completed, DownloadStatus::cancelled));
        waitTask(f.local->updateDownloadStatus(failed, DownloadStatus::cancelled));
        waitTask(f.local->updateDownloadStatus(cancelled, DownloadStatus::queued));
        QCOMPARE(toString(f.statusOf(completed)), toString(DownloadStatus::completed));
        QCOMPARE(toString(f.statusOf(failed)), toString(DownloadStatus::failed));
        QCOMPARE(toString(f.statusOf(cancelled)), toString(DownloadStatus::cancelled));
        // Cancelling a cancelled row again is not ignored: the status stays, but the new reason is
        // stored and the time moves on from 1000.
        f.exec(kOld, {cancelled});
        waitTask(
            f.local->updateDownloadStatus(cancelled, DownloadStatus::cancelled, QStringLiteral("by user")));
        QVERIFY(updatedAt(f, cancelled) > 1000);
        QCOMPARE(storedErrorOf(f, cancelled), std::optional(QStringLiteral("by user")));
        // A failure that arrives after the cancellation, for instance from a transfer that was
        // still stopping, must not turn the row into a failed one.
        waitTask(f.local->failDownload(cancelled, QStringLiteral("late")));
        QCOMPARE(toString(f.statusOf(cancelled)), toString(DownloadStatus::cancelled));
    }

    void progressSkipsPausedAndSettledRows() {
        StoreFixture f;
        const qint64 paused = f.insert(DownloadStatus::paused);
        const qint64 running = f.insert(DownloadStatus::downloading);
        // The arguments are the bytes so far, the speed and the total. The paused row takes the
        // total of 900, which is useful whether or not it runs, but not the 40 bytes or the speed,
        // so a late report cannot make it look active.
        waitTask(f.local->updateDownloadProgressWithTotal(paused, 40, 5, 900));
        waitTask(f.local->updateDownloadProgressWithTotal(running, 40, 5, 900));
        QCOMPARE(f.row(paused).integer(QStringLiteral("total_bytes")), 900);
        QCOMPARE(f.row(paused).integer(QStringLiteral("downloaded_bytes")), 0);
        QCOMPARE(f.row(running).integer(QStringLiteral("downloaded_bytes")), 40);
        QCOMPARE(f.row(running).integer(QStringLiteral("speed")), 5);
        // A total of 0 means that the size is not known, so it must not replace the 900 learned
        // earlier.
        waitTask(f.local->updateDownloadProgressWithTotal(running, 60, 5, 0));
        QCOMPARE(f.row(running).integer(QStringLiteral("total_bytes")), 900);
    }

    void fieldWritesTouchOnlyTheirColumns() {
        StoreFixture f;
        DownloadInsert extra;
        extra.thumbnail = QStringLiteral("t.jpg");
        const qint64 id = f.insert(DownloadStatus::pending, extra);
        f.exec(kOld, {id});
        // An update with no field set writes nothing at all, which the unchanged time of 1000
        // shows.
        waitTask(f.local->updateDownloadMetadata(id, {}));
        QCOMPARE(updatedAt(f, id), 1000);
        waitTask(f.local->updatePriority(id, 1));
        // The priority is written without moving the time of the last change, unlike the metadata
        // update further down.
        QCOMPARE(updatedAt(f, id), 1000);
        QCOMPARE(f.row(id).integer(QStringLiteral("priority")), 1);
        // Only the title is set. Fields left without a value mean keep, not clear, so the
        // thumbnail from the insertion must still be there.
        DownloadMetadataUpdate metadata;
        metadata.title = QStringLiteral("New");
        waitTask(f.local->updateDownloadMetadata(id, metadata));
        QCOMPARE(f.row(id).optText(QStringLiteral("title")), std::optional(QStringLiteral("New")));
        QCOMPARE(f.row(id).optText(QStringLiteral("thumbnail")), std::optional(QStringLiteral("t.jpg")));
        QVERIFY(updatedAt(f, id) > 1000);
        waitTask(f.local->updateTempDirPath(id, QStringLiteral("/tmp/w")));
        // Here no value does mean clear, in contrast to the metadata fields: the stored path
        // becomes null again.
        waitTask(f.local->updateTempDirPath(id, std::nullopt));
        QCOMPARE(f.row(id).optText(QStringLiteral("temp_dir_path")), std::nullopt);
    }

    void insertionWithAPlaylistIsAllOrNothing() {
        StoreFixture f;
        DownloadInsert blank;
        blank.newUserPlaylistId = QStringLiteral("user_new");
        // A title made of blanks is no title. The playlist cannot be created, and the insertion
        // that asked for it must fail as a whole, so the table of downloads stays empty.
        blank.newUserPlaylistTitle = QStringLiteral("   ");
        QVERIFY(failureOf(f.local->insertDownload(f.withDefaults(blank))));
        QCOMPARE(f.integer(QStringLiteral("SELECT COUNT(*) FROM downloads")), 0);

        waitTask(f.local->upsertUserPlaylist(QStringLiteral("user_old"), QStringLiteral("Old")));
        // An insertion may join an existing playlist and create a new one at once. The title " New
        // " is stored trimmed as "New".
        DownloadInsert both;
        both.userPlaylistId = QStringLiteral("user_old");
        both.newUserPlaylistId = QStringLiteral("user_new");
        both.newUserPlaylistTitle = QStringLiteral(" New ");
        const qint64 id = f.insert(DownloadStatus::pending, both);
        QCOMPARE(f.integer(QStringLiteral("SELECT COUNT(*) FROM user_playlist_items WHERE playlist_id = "
                                          "'user_old' AND download_id = ?1"),
                           {id}),
                 1);
        QCOMPARE(f.integer(QStringLiteral(
                     "SELECT COUNT(*) FROM user_playlists WHERE id = 'user_new' AND title = 'New'")),
                 1);
    }


    void reservedInsertCommitsWithItsBindOnly() {
        StoreFixture f;
        DownloadInsert reserved;
        reserved.vaultReservationId = QStringLiteral("r1");
        // The fixture's data source was built without a vault to ask, so an insertion that names a
        // reservation is refused instead of being stored without its protection.
        QVERIFY(failureOf(f.local->insertDownload(f.withDefaults(reserved))));

        // Records what the insert asks, inside its transaction.
        struct RecordingVault final : DownloadVaultReservations {
            // Kept in memory and not in the database, so calls made during a transaction that is
            // rolled back stay recorded.
            QStringList calls;
            // Decides what bind answers. With false the insertion has to fail, although the row
            // and its media item have already been written inside the transaction.
            bool bindTakes = false;
            void claim(DatabaseSession&, const QString& id) override { calls << QStringLiteral("claim ") + id; }
            bool bind(DatabaseSession& s, const QString& id, qint64 downloadId) override {
                // The media item is looked up through the session that was handed in, so the
                // record also shows that the new row and its media item exist by the time of the
                // bind.
                calls << QStringLiteral("bind %1 %2 %3").arg(id).arg(downloadId).arg(DownloadSql::mediaItemIdForDownload(s, downloadId));
                return bindTakes;
            }
            void recurrenceRuleChanged(DatabaseSession& s, qint64 downloadId, bool cleared) override {
                // Asked before the row changes, in the same transaction.
                calls << QStringLiteral("rule %1 %2 %3")
                             .arg(downloadId)
                             .arg(cleared ? QStringLiteral("true") : QStringLiteral("false"))
                             .arg(DownloadSql::getDownloadById(s, downloadId)->optText(QStringLiteral("recurrence_rule_json")).value_or("-"));
            }
        };
        const auto vault = std::make_shared<RecordingVault>();
        // Uses the fixture's database, so f can count the rows, but has the recording vault behind
        // it.
        const auto local = std::make_shared<DownloadLocalDataSource>(f.db, vault);
        QVERIFY(failureOf(local->insertDownload(f.withDefaults(reserved))));
        QCOMPARE(f.integer(QStringLiteral("SELECT COUNT(*) FROM downloads")), 0);
        // The media item is written in the same transaction as the download, so a refused bind
        // must take both back.
        QCOMPARE(f.integer(QStringLiteral("SELECT COUNT(*) FROM media_items")), 0);

        vault->bindTakes = true;
        const qint64 id = waitTask(local->insertDownload(f.withDefaults(reserved)));
        QCOMPARE(f.integer(QStringLiteral("SELECT COUNT(*) FROM downloads")), 1);
        // Four calls: claim and bind from the refused insertion, then claim and bind from this
        // one. The list is compared from index 2 on, where both places marked %1 are filled with
        // the new row's id.
        QCOMPARE(vault->calls.size(), 4);
        QCOMPARE(vault->calls.mid(2), (QStringList{QStringLiteral("claim r1"),
                                                   QStringLiteral("bind r1 %1 media_download_%1").arg(id)}));

        vault->calls.clear();
        // The rules build on one another, as each call records the value left by the one before. A
        // rule of two blanks is stored and does not count as cleared; no value and a null QString
        // both do.
        for (const std::optional<QString>& rule : {std::optional<QString>(QStringLiteral("{}")), std::optional<QString>(QStringLiteral("  ")),
                                                   std::optional<QString>(), std::optional<QString>(QString())})
            waitTask(local->updateRecurrenceRuleJson(id, rule));
        // The last part of each entry is the rule before the change, with "-" for null. The three
        // spaces after true in the third entry are the separator and the stored rule of two
        // blanks.
        QCOMPARE(vault->calls, (QStringList{QStringLiteral("rule %1 false -").arg(id), QStringLiteral("rule %1 false {}").arg(id),
                                            QStringLiteral("rule %1 true   ").arg(id), QStringLiteral("rule %1 true -").arg(id)}));
    }
    void insertionFilesTheRowInItsCollection() {
        StoreFixture f;
        f.exec(QStringLiteral(
            "INSERT INTO library_collections (id, name, name_key) VALUES ('c1', 'Films', 'films')"));
        // Two operations on the same collection, of different kinds. The insertion is expected to
        // take away one of them, so the kind matters as well as the collection.
        f.exec(QStringLiteral("INSERT INTO library_file_operations (id, kind, collection_id, phase) VALUES "
                              "('op1', 'organization_collection_prepare', 'c1', 'pending'), ('op2', 'other', "
                              "'c1', 'pending')"));
        DownloadInsert extra;
        extra.libraryCollectionId = QStringLiteral("c1");
        const qint64 id = f.insert(DownloadStatus::pending, extra);
        // The assignment must carry the row's own media item and not just its id, hence the inner
        // select.
        QCOMPARE(f.integer(QStringLiteral(
                               "SELECT COUNT(*) FROM library_collection_assignments WHERE download_id = ?1 "
                               "AND collection_id = 'c1' AND media_item_id = (SELECT media_item_id FROM "
                               "downloads WHERE id = ?1)"),
                           {id}),
                 1);
        // One of the two pending operations is gone after the insertion, and the other is
        // untouched.
        QCOMPARE(f.integer(QStringLiteral("SELECT COUNT(*) FROM library_file_operations")), 1);

        // A collection that does not exist leaves no row behind.
        extra.libraryCollectionId = QStringLiteral("missing");
        // The row would be written before its collection can be assigned, so the count staying at
        // 1 shows that the failed insertion was rolled back.
        QVERIFY(failureOf(f.local->insertDownload(f.withDefaults(extra))));
        QCOMPARE(f.integer(QStringLiteral("SELECT COUNT(*) FROM downloads")), 1);
    }

    void visibilityOfTheReads() {
        StoreFixture f;
        const qint64 visible = f.insert(DownloadStatus::failed);
        const qint64 hidden = f.insert(DownloadStatus::failed);
        const qint64 vaulted = f.insert(DownloadStatus::failed);
        // Hiding takes the row out of the history but does not delete it; the read by several
        // statuses below still finds it.
        waitTask(f.local->hideDownloadFromHistory(hidden, false));
        // The path is set on the vaulted row alone, so the read of rows with a working folder can
        // return only that one.
        f.exec(QStringLiteral("UPDATE downloads SET is_vaulted = 1, temp_dir_path = '/w' WHERE id = ?1"),
               {vaulted});
        const auto ids = [](const std::vector<Download>& rows) {
            QList<qint64> out;
            for (const auto& row : rows)
                out << row.integer(QStringLiteral("id"));
            // Sorted because these checks are about which rows a read returns, not about their
            // order.
            std::sort(out.begin(), out.end());
            return out;
        };
        QCOMPARE(ids(waitTask(f.local->getAllDownloads())), QList<qint64>{visible});
        QCOMPARE(ids(waitTask(f.local->getDownloadsByStatus(DownloadStatus::failed))),
                 QList<qint64>{visible});
        // The read by several statuses includes hidden rows, unlike the read by one status above.
        // The two are therefore not interchangeable, and neither returns the vaulted row.
        QCOMPARE(ids(waitTask(f.local->getDownloadsByStatuses({DownloadStatus::failed}))),
                 (QList<qint64>{visible, hidden}));
        // Work on leftover folders has to see vaulted rows too, so this read returns one where the
        // lists above do not. The read by id finds it as well.
        QCOMPARE(ids(waitTask(f.local->getDownloadsWithTempDir())), QList<qint64>{vaulted});
        QVERIFY(waitTask(f.local->getDownloadById(vaulted)));
        // Clearing the failed rows hides all but the kept ones, vaulted rows included.
        QCOMPARE(waitTask(f.local->deleteFailedDownloads({vaulted})), 1);
        // The result of 1 counts the visible row: the other one was hidden already and the vaulted
        // one is on the list to keep. The cleared row can still be read by its id.
        QVERIFY(waitTask(f.local->getDownloadById(visible)));
    }

    void daemonProjectionOnlyForTheCurrentRevision() {
        StoreFixture f;
        const qint64 id = f.insert(DownloadStatus::downloading);
        waitTask(f.local->prepareDaemonOwnership(QStringLiteral("cmd-1"), id));
        QVERIFY(
            waitTask(f.local->confirmDaemonOwnership(QStringLiteral("cmd-1"), QStringLiteral("job-1"), 3)));
        // Once a job is confirmed for the row, its id is among those the daemon owns.
        QCOMPARE(waitTask(f.local->getDaemonOwnedDownloadIds()), QSet<qint64>{id});
        // Revision 2 is behind the 3 that was confirmed, so the projection is refused although the
        // job is the right one.
        DaemonDownloadProjection p{QStringLiteral("job-1"), 2, DownloadStatus::failed, 10, 0, 1,
                                   QStringLiteral("boom")};
        QVERIFY(!waitTask(f.local->projectDaemonDownload(p)));
        // The reverse case: the revision now fits, but the job is another one. Both have to match
        // the link before anything is written.
        p.engineJobId = QStringLiteral("job-other");
        p.engineRevision = 3;
        QVERIFY(!waitTask(f.local->projectDaemonDownload(p)));
        QCOMPARE(toString(f.statusOf(id)), toString(DownloadStatus::downloading));
        p.engineJobId = QStringLiteral("job-1");
        QVERIFY(waitTask(f.local->projectDaemonDownload(p)));
        QCOMPARE(toString(f.statusOf(id)), toString(DownloadStatus::failed));
        // The projection follows the same rule for error texts as the other writes, so "boom" gets
        // the code unknown.
        QCOMPARE(storedErrorOf(f, id), std::optional(QStringLiteral("unknown:boom")));
    }

    void pausedExecutionsHoldTheirDownloads() {
        StoreFixture f;
        const qint64 single = f.insert();
        const qint64 listed = f.insert();
        const qint64 settled = f.insert();
        const QString session =
            QStringLiteral("INSERT INTO playlist_execution_sessions (id, source_url, title, state, "
                           "selection_mode, default_preset_json, control_intent) "
                           "VALUES (?1, 'u', 't', ?2, 'all', '{}', ?3)");
        // Both sessions carry the wish to pause, but e2 is already completed. Only a session that
        // is still open holds its downloads back.
        f.exec(session, {QStringLiteral("e1"), QStringLiteral("running"), QStringLiteral("pause")});
        f.exec(session, {QStringLiteral("e2"), QStringLiteral("completed"), QStringLiteral("pause")});
        // The second parameter is used twice, for the position and for a distinct video id, so
        // items of one session do not clash.
        const QString item = QStringLiteral(
            "INSERT INTO playlist_execution_items (execution_id, video_id, canonical_url, position, state, "
            "download_id, download_ids_json) VALUES (?1, 'v' || ?2, 'u', ?2, 'queued', ?3, ?4)");
        f.exec(item, {QStringLiteral("e1"), 0, single, SqlValue()});
        // An item can name its downloads in two ways, by a single id or by a JSON list. The item
        // before this one uses the first and this one the second; both downloads must be found.
        f.exec(item, {QStringLiteral("e1"), 1, SqlValue(), QStringLiteral("[%1]").arg(listed)});
        f.exec(item, {QStringLiteral("e2"), 0, settled, SqlValue()});
        QCOMPARE(waitTask(f.local->getDownloadIdsHeldByPausedExecutions()), (QSet<qint64>{single, listed}));
    }

    // A queued row given a start time waits for it as pending, so the queue
    // leaves it to the scheduled pass; clearing the time queues it again.
    // Rows past waiting keep their status either way.
    void aStartTimeHoldsAQueuedRowBack_data() {
        QTest::addColumn<DownloadStatus>("status");
        QTest::addColumn<DownloadStatus>("scheduled");
        QTest::addColumn<DownloadStatus>("cleared");
        QTest::newRow("queued") << DownloadStatus::queued << DownloadStatus::pending << DownloadStatus::queued;
        // Clearing the time queues any pending row, also one that was pending before it got a
        // time, because the earlier status is not remembered.
        QTest::newRow("pending") << DownloadStatus::pending << DownloadStatus::pending << DownloadStatus::queued;
        QTest::newRow("downloading") << DownloadStatus::downloading << DownloadStatus::downloading
                                     << DownloadStatus::downloading;
        QTest::newRow("completed") << DownloadStatus::completed << DownloadStatus::completed
                                   << DownloadStatus::completed;
    }
    void aStartTimeHoldsAQueuedRowBack() {
        QFETCH(DownloadStatus, status);
        QFETCH(DownloadStatus, scheduled);
        QFETCH(DownloadStatus, cleared);
        StoreFixture f;
        const qint64 id = f.insert(status);
        // A whole number of seconds, so nothing is lost if the column stores seconds, as the
        // mapper test below shows it does.
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(1'900'000'000'000, Qt::UTC);
        waitTask(f.local->updateScheduledAt(id, at));
        QCOMPARE(toString(f.statusOf(id)), toString(scheduled));
        QCOMPARE(DownloadMapper::toDomain(f.row(id)).scheduledAt, std::optional(fromMillisecondsSinceEpoch(1'900'000'000'000)));
        waitTask(f.local->updateScheduledAt(id, std::nullopt));
        QCOMPARE(toString(f.statusOf(id)), toString(cleared));
        // The time itself must be gone as well, not just the status put back, or the row would
        // still count as scheduled.
        QCOMPARE(DownloadMapper::toDomain(f.row(id)).scheduledAt, std::nullopt);
    }

    void mapperReadsEveryCarriedColumn() {
        StoreFixture f;
        DownloadInsert extra;
        extra.title = QStringLiteral("Title");
        extra.playlistIndex = 4;
        extra.executionPlanJson = QStringLiteral(R"({"version":1})");
        const qint64 id = f.insert(DownloadStatus::merging, extra);
        // Written with raw SQL because the data source takes the status as an enum and so could
        // not store an unknown name.
        f.exec(
            QStringLiteral("UPDATE downloads SET status = 'bogus', scheduled_at = 1700000000 WHERE id = ?1"),
            {id});
        const DownloadEntity e = DownloadMapper::toDomain(f.row(id));
        QCOMPARE(e.id, id);
        // A status the mapper does not know is read as pending and not as an error, so one odd row
        // cannot stop a whole list from loading.
        QCOMPARE(toString(e.status), toString(DownloadStatus::pending));
        QCOMPARE(e.title, std::optional(QStringLiteral("Title")));
        QCOMPARE(e.playlistIndex, std::optional<qint64>(4));
        // The plan is carried through as text, unchanged.
        QCOMPARE(e.executionPlanJson, extra.executionPlanJson);
        // The column holds seconds and the entity milliseconds: 1,700,000,000 becomes
        // 1,700,000,000,000. Raw SQL on this column must therefore use seconds.
        QCOMPARE(e.scheduledAt, std::optional(fromMillisecondsSinceEpoch(1'700'000'000'000)));
        QCOMPARE(e.savePath, f.folder());
    }
};

// Registered under the runner like the other test classes, with the moc output again included
// after the class.
KORVEL_TEST_CLASS(DownloadLocalDataSourceTest);
#include "tst_download_local_datasource.moc"
