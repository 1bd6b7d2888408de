/*
 * Checks the download SQL functions against a real SQLite database that is created anew for each
 * test. A test runs one or more jobs through runDatabaseJob; the job inserts rows, calls the
 * DownloadSql functions and returns plain values, which are compared back in the test body.
 * Expected results are often packed into one list, so the position of an entry tells which call it
 * belongs to. Raw SQL is used where a test needs a column value or a row count that the functions
 * under test do not set up themselves.
 */
#include "database_test_support.h"

#include "core/database/database_errors.h"
#include "core/database/sqlite_connection.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "support/test_registry.h"

#include <QTest>
#include <sqlite3.h>

using namespace korvel;
using namespace korvel::testing;

namespace {
// Returns the new row id. The default link is the same for each call, so two calls without a link
// give two rows sharing one URL; tests that look up or count by link pass their own.
qint64 addDownload(DatabaseSession& s, const QString& status, const QString& url = QStringLiteral("https://x/1"))
{
    return DownloadSql::insertDownload(s, downloadInsert(url, status));
}

// Dereferences the lookup without a check, so the id must belong to an existing row.
QString statusOf(DatabaseSession& s, qint64 id) { return DownloadSql::getDownloadById(s, id)->text(QStringLiteral("status")); }
} // namespace

// Qt Test runs the private slots as tests, apart from init and cleanup. QCOMPARE leaves the
// enclosing function with a plain return when it fails, which does not fit a lambda that returns a
// value, so jobs hand their results out and the slots do the comparing.
class DownloadQueryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function. A new database means no rows carry over and
    // ids start again at 1, which the literal "media_download_2" below relies on.
    void init()
    {
        m_temp = std::make_unique<TempDatabase>();
    }
    // Runs after each test, also after a failed one, so the database is released before the next
    // init.
    void cleanup() { m_temp.reset(); }

    void insertMakesMediaIdentity()
    {
        const auto assets = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            const qint64 queued = addDownload(s, QStringLiteral("queued"));
            const qint64 done = addDownload(s, QStringLiteral("completed"));
            // Inserting a download also creates its asset row, keyed by the download id. The asset
            // starts as pending for a queued download and as available for one inserted as
            // completed.
            return QStringList{s.connection().scalar(QStringLiteral("SELECT availability FROM physical_assets WHERE id = ?1"), {QStringLiteral("asset_download_%1").arg(queued)}).toText(),
                               s.connection().scalar(QStringLiteral("SELECT availability FROM physical_assets WHERE id = ?1"), {QStringLiteral("asset_download_%1").arg(done)}).toText(),
                               DownloadSql::mediaItemIdForDownload(s, done)};
        });
        QCOMPARE(assets, (QStringList{"pending", "available", "media_download_2"}));
        // No download has id 99. The lookup must throw rather than return an empty id, and the
        // exception has to travel out of the job to the caller.
        QVERIFY_THROWS_EXCEPTION(DatabaseStateError, runDatabaseJob(m_temp->db, [](DatabaseSession& s) { return DownloadSql::mediaItemIdForDownload(s, 99); }));
    }

    // The running rows are read through the status index, whatever the size
    // of the history, hidden ones included.
    void runningRowsAreReadThroughTheStatusIndex()
    {
        const auto read = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            // Builds 100000 rows in one statement. Multiples of 25000 are downloading, which gives
            // four rows, and row 7 is merging, so five are running. Row 50000 is one of the four
            // and is also hidden from history, so a filter on visibility would return four instead
            // of five. Rows 8 and 9 are the paused and queued ones that must stay out.
            s.connection().execute(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                "INSERT INTO downloads (url, filename, save_path, status, history_visible) "
                "SELECT 'https://example.com/' || i, 'file.mp4', '/media', "
                "CASE WHEN i % 25000 = 0 THEN 'downloading' WHEN i = 7 THEN 'merging' WHEN i = 8 THEN 'paused' "
                "WHEN i = 9 THEN 'queued' ELSE 'completed' END, i <> 50000 FROM n"));
            // The plan is taken for the statement written here, and its text must name the status
            // index. The returned rows are checked separately through the call below.
            const SqlRows plan = s.connection().select(
                QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM downloads WHERE status IN ('downloading', 'merging')"));
            QString planText;
            for (const auto& row : plan)
                planText += row[QStringLiteral("detail")].toText();
            QStringList statuses;
            for (const TableRow& row : DownloadSql::getRunningDownloads(s))
                statuses << row.text(QStringLiteral("status"));
            // The order of the running rows is not part of the check, so they are sorted before
            // comparing.
            statuses.sort();
            return std::pair{planText, statuses};
        });
        QVERIFY2(read.first.contains(QStringLiteral("idx_downloads_status")), qPrintable(read.first));
        QCOMPARE(read.second, (QStringList{"downloading", "downloading", "downloading", "downloading", "merging"}));
    }

    void idsAndStatusesBindAnyNumberOfIds()
    {
        const auto counts = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            QList<qint64> ids;
            for (int i = 0; i < 1200; ++i)
                ids << s.connection().insert(QStringLiteral("INSERT INTO downloads (url, filename, save_path, status) VALUES ('u', 'f', '/', 'failed')"));
            // Repeats the first id, giving 1201 entries for 1200 rows. A row fetched once per
            // mention would show up as 1201.
            ids << ids.front();
            // A low limit shows that no statement binds the whole list at once.
            sqlite3_limit(s.connection().handle(), SQLITE_LIMIT_VARIABLE_NUMBER, 450);
            // The first 1000 ids are all distinct, since the repeated one sits at the end.
            // Exempting them leaves 200 of the 1200 failed rows to clear.
            const QList<qint64> keep = ids.mid(0, 1000);
            // Entries of a braced list are evaluated left to right, so the clearing call runs
            // after the reads. In order they cover a repeated status, no ids, no statuses, an
            // unknown id that adds nothing, and an exempt list longer than the lowered limit. An
            // empty list of ids or statuses matches no row rather than lifting the filter.
            QList<int> out{int(DownloadSql::getDownloadsByIdsAndStatuses(s, ids, {QStringLiteral("failed"), QStringLiteral("failed")}).size()),
                           int(DownloadSql::getDownloadsByIdsAndStatuses(s, {}, {QStringLiteral("failed")}).size()),
                           int(DownloadSql::getDownloadsByIdsAndStatuses(s, ids, {}).size()),
                           int(DownloadSql::getDownloadsByIds(s, ids + QList<qint64>{99999}).size()),
                           int(DownloadSql::deleteFailedDownloads(s, keep))};
            // The limit belongs to the connection, not to the statement, so it is raised again
            // before the job ends.
            sqlite3_limit(s.connection().handle(), SQLITE_LIMIT_VARIABLE_NUMBER, 32766);
            return out;
        });
        QCOMPARE(counts, (QList<int>{1200, 0, 0, 1200, 200}));
    }

    void sourceReferenceSkipsFailedAndCancelled()
    {
        const auto found = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            const qint64 paused = addDownload(s, QStringLiteral("paused"), QStringLiteral("https://ref"));
            // Makes the paused row ten units older than the failed one added next. A lookup that
            // took the newest row without looking at its status would then return the failed row.
            s.connection().execute(QStringLiteral("UPDATE downloads SET created_at = created_at - 10 WHERE id = ?1"), {paused});
            addDownload(s, QStringLiteral("failed"), QStringLiteral("https://ref"));
            Companion viaSource = downloadInsert(QStringLiteral("https://other"), QStringLiteral("completed"));
            // The second lookup has to match on source_url, because this row's url is a different
            // link.
            viaSource.set(QStringLiteral("source_url"), QStringLiteral("https://page"));
            const qint64 sourced = DownloadSql::insertDownload(s, viaSource);
            // The first two entries are differences between found and expected id, so 0 means the
            // right row. The third is 0 because an unknown link gives an empty result.
            return QList<qint64>{DownloadSql::getDownloadBySourceReference(s, QStringLiteral("https://ref"))->integer(QStringLiteral("id")) - paused,
                                 DownloadSql::getDownloadBySourceReference(s, QStringLiteral("https://page"))->integer(QStringLiteral("id")) - sourced,
                                 qint64(DownloadSql::getDownloadBySourceReference(s, QStringLiteral("https://none")).has_value())};
        });
        QCOMPARE(found, (QList<qint64>{0, 0, 0}));
    }

    void hidingRemovesOnlyItemProjectedExecutions()
    {
        const auto left = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            const qint64 id = addDownload(s, QStringLiteral("completed"));
            auto& c = s.connection();
            // Creates two sessions for the same download that differ in history_projection. The
            // projection name doubles as the session id, since ?1 is bound to both columns.
            for (const char* projection : {"item", "group"}) {
                c.execute(QStringLiteral("INSERT INTO playlist_execution_sessions (id, source_url, title, state, selection_mode, default_preset_json, history_projection) "
                                         "VALUES (?1, 'u', 't', 'completed', 'explicit', '{}', ?1)"),
                          {QString::fromLatin1(projection)});
                c.execute(QStringLiteral("INSERT INTO playlist_execution_items (execution_id, video_id, canonical_url, position, state, download_id) VALUES (?1, 'v', 'u', 0, 'completed', ?2)"),
                          {QString::fromLatin1(projection), id});
            }
            // Sets a recognisable timestamp. The expected "0:5" shows that hiding clears
            // history_visible but leaves updated_at alone.
            c.execute(QStringLiteral("UPDATE downloads SET updated_at = 5 WHERE id = ?1"), {id});
            DownloadSql::hideDownloadFromHistory(s, id, true);
            return QStringList{c.scalar(QStringLiteral("SELECT group_concat(id) FROM playlist_execution_sessions")).toText(),
                               c.scalar(QStringLiteral("SELECT COUNT(*) FROM playlist_execution_items")).toText(),
                               c.scalar(QStringLiteral("SELECT history_visible || ':' || updated_at FROM downloads")).toText()};
        });
        // The session projected as "item" is gone together with its item row, while the "group"
        // session keeps its own, although both pointed at the hidden download.
        QCOMPARE(left, (QStringList{"group", "1", "0:5"}));
    }

    void clearingFailedAndCompleted()
    {
        const auto result = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            const qint64 keep = addDownload(s, QStringLiteral("failed"));
            addDownload(s, QStringLiteral("failed"));
            Companion vaulted = downloadInsert(QStringLiteral("https://v"), QStringLiteral("failed"));
            vaulted.set(QStringLiteral("is_vaulted"), true);
            DownloadSql::insertDownload(s, vaulted);
            Companion vaultedDone = downloadInsert(QStringLiteral("https://v2"), QStringLiteral("completed"));
            vaultedDone.set(QStringLiteral("is_vaulted"), true);
            DownloadSql::insertDownload(s, vaultedDone);
            addDownload(s, QStringLiteral("completed"));
            // Three rows are failed and one is exempt, so two are cleared, the vaulted one among
            // them.
            const qint64 failedHidden = DownloadSql::deleteFailedDownloads(s, {keep});
            const qint64 completedHidden = DownloadSql::deleteCompletedDownloads(s);
            // Two rows are completed, but clearing counts 1 because the vaulted one is passed
            // over. The repeated call returns 0, so rows already hidden are not counted again. The
            // last entry confirms that the exempt failed row is still visible.
            return QList<qint64>{failedHidden, completedHidden, DownloadSql::deleteCompletedDownloads(s),
                                 DownloadSql::getDownloadById(s, keep)->integer(QStringLiteral("history_visible"))};
        });
        QCOMPARE(result, (QList<qint64>{2, 1, 0, 1}));
    }

    // A link counts once however often it finished; unfinished and vaulted rows do not count.
    void finishedLinksAreCountedOnce()
    {
        const qint64 counted = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            addDownload(s, QStringLiteral("completed"), QStringLiteral("https://x/1"));
            addDownload(s, QStringLiteral("completed"), QStringLiteral("https://x/1"));
            addDownload(s, QStringLiteral("failed"), QStringLiteral("https://x/2"));
            addDownload(s, QStringLiteral("completed"), QStringLiteral("https://x/3"));
            Companion vaulted = downloadInsert(QStringLiteral("https://x/4"), QStringLiteral("completed"));
            vaulted.set(QStringLiteral("is_vaulted"), true);
            DownloadSql::insertDownload(s, vaulted);
            // Only x/1 counts, once for its two rows: x/2 failed and x/4 is vaulted. x/3 is
            // finished but not asked for. The last link mixes both kinds of quotes and must be
            // handled as plain data that matches nothing.
            return DownloadSql::countFinishedLinks(
                s, {QStringLiteral("https://x/1"), QStringLiteral("https://x/2"), QStringLiteral("https://x/4"),
                    QStringLiteral("it's \"quoted\"")});
        });
        QCOMPARE(counted, qint64(1));
        QCOMPARE(runDatabaseJob(m_temp->db, [](DatabaseSession& s) { return DownloadSql::countFinishedLinks(s, {}); }),
                 qint64(0));
    }

    void statusGuards()
    {
        const auto statuses = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            const qint64 cancelled = addDownload(s, QStringLiteral("cancelled"));
            const qint64 completed = addDownload(s, QStringLiteral("completed"));
            const qint64 running = addDownload(s, QStringLiteral("downloading"));
            // Stores an error so that the move to paused, which passes no message, can be seen to
            // clear it. It reads back as "-".
            s.connection().execute(QStringLiteral("UPDATE downloads SET error_message = 'old' WHERE id = ?1"), {running});
            DownloadSql::updateDownloadStatus(s, cancelled, QStringLiteral("downloading"), std::nullopt);
            DownloadSql::updateDownloadStatus(s, completed, QStringLiteral("cancelled"), std::nullopt);
            DownloadSql::updateDownloadStatus(s, running, QStringLiteral("paused"), std::nullopt);
            return QStringList{statusOf(s, cancelled), statusOf(s, completed), statusOf(s, running),
                               DownloadSql::getDownloadById(s, running)->optText(QStringLiteral("error_message")).value_or(QStringLiteral("-"))};
        });
        // A cancelled row cannot return to downloading and a completed one cannot become
        // cancelled; both calls leave the status as it was without throwing.
        QCOMPARE(statuses, (QStringList{"cancelled", "completed", "paused", "-"}));
    }

    void compareAndSetTransitions()
    {
        const auto results = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            const qint64 id = addDownload(s, QStringLiteral("downloading"));
            // Gives the row a non-zero byte count, so that the reset in the last transition is
            // visible.
            DownloadSql::checkpointDownloadProgress(s, id, 50, 9);
            // The result is the number of rows changed. An empty list of expected statuses matches
            // nothing, and "queued" does not match a downloading row. The third call matches, and
            // its final argument true sets the bytes from 50 back to 0. The order matters: once
            // the third call has run, the row is queued and the second would match.
            return QList<qint64>{DownloadSql::transitionDownloadStatusIfCurrent(s, id, {}, QStringLiteral("paused"), std::nullopt, false),
                                 DownloadSql::transitionDownloadStatusIfCurrent(s, id, {QStringLiteral("queued")}, QStringLiteral("paused"), std::nullopt, false),
                                 DownloadSql::transitionDownloadStatusIfCurrent(s, id, {QStringLiteral("downloading")}, QStringLiteral("queued"), std::nullopt, true),
                                 DownloadSql::getDownloadById(s, id)->integer(QStringLiteral("downloaded_bytes"))};
        });
        QCOMPARE(results, (QList<qint64>{0, 0, 1, 0}));
    }

    void completionOnlyFromActiveStatuses()
    {
        const auto results = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            const qint64 queued = addDownload(s, QStringLiteral("queued"));
            const qint64 running = addDownload(s, QStringLiteral("downloading"));
            // Fills the columns that completion is expected to settle: the stored total, a
            // leftover speed and an old error.
            s.connection().execute(QStringLiteral("UPDATE downloads SET total_bytes = 700, speed = 5, error_message = 'e' WHERE id = ?1"), {running});
            const bool queuedDone = DownloadSql::completeDownloadIfActive(s, queued, 1, 1, std::nullopt);
            // Passes 650 and 0 while the row already holds a total of 700. The stored total wins:
            // both total_bytes and the asset's size_bytes end up as 700.
            const bool runningDone = DownloadSql::completeDownloadIfActive(s, running, 650, 0, QStringLiteral("final.mkv"));
            const auto row = *DownloadSql::getDownloadById(s, running);
            const auto asset = s.connection().select(QStringLiteral("SELECT filename, size_bytes, availability FROM physical_assets WHERE media_item_id = ?1"),
                                                     {row.text(QStringLiteral("media_item_id"))}).front();
            return QStringList{QString::number(queuedDone), QString::number(runningDone), row.text(QStringLiteral("total_bytes")),
                               row.text(QStringLiteral("speed")), row.optText(QStringLiteral("error_message")).value_or(QStringLiteral("-")),
                               asset.at(0).toText(), asset.at(1).toText(), asset.at(2).toText()};
        });
        // The queued row is refused, giving "0". For the running one, speed drops to 0, the error
        // is cleared, and the asset takes the final file name and becomes available.
        QCOMPARE(results, (QStringList{"0", "1", "700", "0", "-", "final.mkv", "700", "available"}));
    }

    void progressWritesSkipPausedRows()
    {
        const auto bytes = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            const qint64 id = addDownload(s, QStringLiteral("paused"));
            // Neither progress writer may touch a paused row, so the bytes stay 0. The retry
            // counter has no such guard and reaches 2, and an id without a row is ignored.
            DownloadSql::updateDownloadProgress(s, id, 10, 1);
            DownloadSql::checkpointDownloadProgress(s, id, 20, 1);
            DownloadSql::incrementRetryCount(s, id);
            DownloadSql::incrementRetryCount(s, id);
            DownloadSql::incrementRetryCount(s, 999);
            return QList<qint64>{DownloadSql::getDownloadById(s, id)->integer(QStringLiteral("downloaded_bytes")), DownloadSql::getDownloadById(s, id)->integer(QStringLiteral("retry_count"))};
        });
        QCOMPARE(bytes, (QList<qint64>{0, 2}));
    }

    void progressCheckpointRerunsNoWatch()
    {
        const qint64 id = runDatabaseJob(m_temp->db, [](DatabaseSession& s) { return addDownload(s, QStringLiteral("downloading")); });
        // Declared before the watch so that it outlives it; the callback holds a reference to this
        // list.
        QList<qint64> seen;
        auto watch = m_temp->db.watch<qint64>({QStringLiteral("downloads")},
                                              [id](DatabaseSession& s) { return DownloadSql::getDownloadById(s, id)->integer(QStringLiteral("downloaded_bytes")); },
                                              [&](const qint64& bytes) { seen << bytes; });
        settle(m_temp->db);
        // Read after settling, so the initial run that delivered 0 is already included and any
        // increase must come from the checkpoint.
        const int runs = watch->runCount();
        // The checkpoint writes to the watched table without waking the watch. The ordinary
        // progress update below does wake it, so the values seen go from 0 to 600 and 500 is never
        // delivered.
        runDatabaseJob(m_temp->db, [id](DatabaseSession& s) { DownloadSql::checkpointDownloadProgress(s, id, 500, 10); });
        settle(m_temp->db);
        QCOMPARE(watch->runCount(), runs);
        QCOMPARE(seen, QList<qint64>{0});
        runDatabaseJob(m_temp->db, [id](DatabaseSession& s) { DownloadSql::updateDownloadProgress(s, id, 600, 10); });
        settle(m_temp->db);
        QCOMPARE(seen, (QList<qint64>{0, 600}));
    }

    void executionCleanupChunksIds()
    {
        const auto left = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            auto& c = s.connection();
            QList<qint64> ids;
            for (int i = 0; i < 401; ++i) {
                const qint64 id = c.insert(QStringLiteral("INSERT INTO downloads (url, filename, save_path, status) VALUES ('u', 'f', '/', 'failed')"));
                // Each download gets a session of its own, projected as "item", so clearing the
                // downloads has to remove 401 sessions as well.
                c.execute(QStringLiteral("INSERT INTO playlist_execution_sessions (id, source_url, title, state, selection_mode, default_preset_json, history_projection) "
                                         "VALUES (?1, 'u', 't', 'failed', 'explicit', '{}', 'item')"),
                          {QStringLiteral("e%1").arg(id)});
                c.execute(QStringLiteral("INSERT INTO playlist_execution_items (execution_id, video_id, canonical_url, position, state, download_id) VALUES (?1, 'v', 'u', 0, 'failed', ?2)"),
                          {QStringLiteral("e%1").arg(id), id});
                ids << id;
            }
            // Packs two numbers into one: cleared downloads times 1000 plus sessions left over.
            // Three leftovers would read 401003. At most 401 can remain, so the parts never
            // overlap. The empty list exempts no download.
            return DownloadSql::deleteFailedDownloads(s, {}) * 1000 + c.scalar(QStringLiteral("SELECT COUNT(*) FROM playlist_execution_sessions")).toInt();
        });
        QCOMPARE(left, 401 * 1000);
    }

private:
    // Set only between init and cleanup.
    std::unique_ptr<TempDatabase> m_temp;
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a source file
// rather than a header.
KORVEL_TEST_CLASS(DownloadQueryTest);
#include "tst_download_queries.moc"
