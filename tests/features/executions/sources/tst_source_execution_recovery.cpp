/*
 * Checks what recoverAbandonedPreparation does with the rows a dead run left behind in a database
 * file. Each test inserts sessions, items and downloads by plain SQL in a state that run could
 * have left, calls recover and reads the columns back. The cases go from abandoned preparation and
 * starved live downloads, over downloads that ended unseen, to the state of the whole execution
 * and its organisation. All access goes through onDb, which waits for the job, so statements take
 * effect in the order written.
 */
#include "core/database/database_session.h"
#include "core/database/sqlite_connection.h"
#include "features/executions/data/source_store/source_execution_repository.h"
#include "features/source_execution/domain/live_watch_cadence_policy.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

class SourceExecutionRecoveryTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Opened by init for every test and shared with the coroutines in onDb, which keep their own
    // reference while they run.
    std::shared_ptr<AppDatabase> m_db;

    template <class F>
    auto onDb(F job)
    {
        using R = std::invoke_result_t<F&, DatabaseSession&>;
        // The lambda captures nothing and takes the database and the job as parameters. Parameters
        // are stored in the coroutine frame and survive a suspension, whereas captures would sit
        // in a temporary lambda object outside it.
        return waitTask([](std::shared_ptr<AppDatabase> db, std::function<R(DatabaseSession&)> job) -> QCoro::Task<R> {
            co_return co_await db->run(std::move(job));
        }(m_db, std::function<R(DatabaseSession&)>(std::move(job))));
    }
    void sql(const QString& statement, const SqlArgs& args = {})
    {
        // The statement and its arguments are captured by value, because the job is stored and run
        // by the database, not called in place.
        onDb([statement, args](DatabaseSession& s) { return s.connection().execute(statement, args); });
    }
    SqlValue scalar(const QString& statement, const SqlArgs& args = {})
    {
        return onDb([statement, args](DatabaseSession& s) { return s.connection().scalar(statement, args); });
    }
    QString item(const QString& column, const QString& videoId)
    {
        // A placeholder cannot stand for a column name, so the name is put into the text and just
        // the value is bound. The row is found by video id alone, so a test must not use one video
        // id in two executions.
        return scalar(QStringLiteral("SELECT %1 FROM playlist_execution_items WHERE video_id = ?").arg(column), {videoId})
            .toText();
    }
    QString session(const QString& column, const QString& id = QStringLiteral("e1"))
    {
        return scalar(QStringLiteral("SELECT %1 FROM playlist_execution_sessions WHERE id = ?").arg(column), {id}).toText();
    }
    void addSession(const QString& id, const QString& state = QStringLiteral("active"),
                    const QString& intent = QStringLiteral("run"))
    {
        // The id is bound twice, the second time behind 'sub-', so different sessions get
        // different submission ids: "e1" is stored with "sub-e1".
        sql(QStringLiteral("INSERT INTO playlist_execution_sessions (id, source_url, title, state, selection_mode,"
                           " default_preset_json, control_intent, submission_id) VALUES (?, 'https://example.com/l', 'L',"
                           " ?, 'explicit', '{}', ?, 'sub-' || ?)"),
            {id, state, intent, id});
    }
    void addItem(const QString& execution, const QString& videoId, int position, const QString& state,
                 const QString& extra = {}, const SqlArgs& extraArgs = {})
    {
        // Takes at most one extra column: its name in extra and exactly one value in extraArgs, or
        // neither. With "download_id" the statement gains ", download_id" and ", ?", and the value
        // follows the four fixed ones in the argument list.
        SqlArgs args{execution, videoId, position, state};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        sql(QStringLiteral("INSERT INTO playlist_execution_items (execution_id, video_id, canonical_url, position, state")
                + (extra.isEmpty() ? QString() : QStringLiteral(", ") + extra.section(QLatin1Char('='), 0, 0))
                + QStringLiteral(") VALUES (?, ?, 'https://example.com/v', ?, ?")
                + (extra.isEmpty() ? QString() : QStringLiteral(", ?")) + QStringLiteral(")"),
            args);
    }
    qint64 download(const QString& status, qint64 bytes = 0)
    {
        // Speed and temporary folder start with values other than 0 and NULL, so a test can see
        // that recovery has reset them.
        return onDb([status, bytes](DatabaseSession& s) {
            return s.connection().insert(QStringLiteral("INSERT INTO downloads (url, filename, save_path, status,"
                                                        " download_method, downloaded_bytes, speed, temp_dir_path)"
                                                        " VALUES ('https://example.com/v', 'v.mp4', '/media', ?, 'ytdlp',"
                                                        " ?, 500, '/tmp/x')"),
                                         {status, bytes});
        });
    }
    // Uses a new repository each time, as a restarted program would, so recovery has nothing but
    // the stored rows to go by.
    void recover() { waitTask(SourceExecutionRepository(m_db).recoverAbandonedPreparation()); }

private Q_SLOTS:
    void init() { m_db = std::make_shared<AppDatabase>(QDir(m_dir.path()).filePath(QStringLiteral("recovery.db"))); }
    void cleanup()
    {
        // The database is closed and the close awaited before the file is removed. The next init
        // uses the same path and must find no file there, or rows would carry over between tests.
        QCoro::waitFor(m_db->close());
        m_db.reset();
        QFile::remove(QDir(m_dir.path()).filePath(QStringLiteral("recovery.db")));
    }

    void spreadsStayTheSame()
    {
        // Pins exact results, so a change to the hash shows up here. For "abc" the retry comes
        // after 45 seconds, which is 30 plus its bucket of 15 and lies within the 30 to 60 seconds
        // accepted further down.
        QCOMPARE(LiveWatchCadencePolicy::stableBucket(QStringLiteral("abc")), 15);
        QCOMPARE(LiveWatchCadencePolicy::stableBucket(QString()), 8);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
        QCOMPARE(LiveWatchCadencePolicy::startupGraceRetryAt(QStringLiteral("abc"), now), now.addSecs(45));
    }

    void abandonedPreparationIsTriedAgainThenParked()
    {
        addSession(QStringLiteral("e1"));
        addItem(QStringLiteral("e1"), QStringLiteral("fresh"), 0, QStringLiteral("extracting"), QStringLiteral("runtime_owner_id"),
                {QStringLiteral("playlist-dead")});
        addItem(QStringLiteral("e1"), QStringLiteral("tired"), 1, QStringLiteral("enriching"), QStringLiteral("runtime_owner_id"),
                {QStringLiteral("playlist-dead")});
        // With two deaths on record, this recovery brings the third, which parks the item. The
        // fresh one goes from none to 1 and returns to skeleton.
        sql(QStringLiteral("UPDATE playlist_execution_items SET abnormal_death_count = 2 WHERE video_id = 'tired'"));
        recover();
        QCOMPARE(item(QStringLiteral("state"), QStringLiteral("fresh")), QStringLiteral("skeleton"));
        QCOMPARE(item(QStringLiteral("abnormal_death_count"), QStringLiteral("fresh")), QStringLiteral("1"));
        // The owner must be cleared, since no living runtime holds the item any more.
        QVERIFY(scalar(QStringLiteral("SELECT runtime_owner_id FROM playlist_execution_items WHERE video_id = 'fresh'")).isNull());
        QCOMPARE(item(QStringLiteral("state"), QStringLiteral("tired")), QStringLiteral("needs_attention"));
        QCOMPARE(item(QStringLiteral("abnormal_death_count"), QStringLiteral("tired")), QStringLiteral("3"));
        QCOMPARE(item(QStringLiteral("error_message"), QStringLiteral("tired")), QStringLiteral("repeated_abnormal_termination"));
        // One parked item is not enough to stop the execution while the fresh one still has work
        // to do.
        QCOMPARE(session(QStringLiteral("state")), QStringLiteral("active"));

        // Once the other item ends too, the execution needs the user, with the reason.
        sql(QStringLiteral("UPDATE playlist_execution_items SET state = 'completed' WHERE video_id = 'fresh'"));
        // Puts the parked item back into an abandoned state with two deaths and no message, so
        // that the next recovery has to park it again and derive the execution anew.
        sql(QStringLiteral("UPDATE playlist_execution_items SET state = 'enriching', runtime_owner_id = 'x',"
                           " abnormal_death_count = 2, error_message = NULL WHERE video_id = 'tired'"));
        recover();
        QCOMPARE(session(QStringLiteral("state")), QStringLiteral("needs_attention"));
        QCOMPARE(session(QStringLiteral("error_summary")), QStringLiteral("repeated_abnormal_termination"));
        QVERIFY(!scalar(QStringLiteral("SELECT terminal_at FROM playlist_execution_sessions")).isNull());
    }

    void aStarvedLiveDownloadWaitsForTheNextProbe_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("sessionState");
        QTest::addColumn<QString>("intent");
        QTest::addColumn<bool>("recovered");
        // A download counts as starved when it has no bytes and its execution has neither ended
        // nor been cancelled. The three rows marked false each break one of these conditions.
        QTest::newRow("no data yet") << qint64(0) << "active" << "run" << true;
        QTest::newRow("paused execution") << qint64(0) << "preparing" << "pause" << true;
        QTest::newRow("had data") << qint64(10) << "active" << "run" << false;
        QTest::newRow("cancelled") << qint64(0) << "active" << "cancel" << false;
        QTest::newRow("ended") << qint64(0) << "completed" << "run" << false;
    }
    void aStarvedLiveDownloadWaitsForTheNextProbe()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, sessionState);
        QFETCH(QString, intent);
        QFETCH(bool, recovered);
        addSession(QStringLiteral("e1"), sessionState, intent);
        const qint64 live = download(QStringLiteral("downloading"), bytes);
        addItem(QStringLiteral("e1"), QStringLiteral("v"), 0, QStringLiteral("downloading"), QStringLiteral("download_id"), {live});
        // No WHERE clause is needed here or below, as this test has one session, one item and one
        // download.
        sql(QStringLiteral("UPDATE playlist_execution_items SET live_status = 'is_live'"));
        // Planted so that the change to NULL at the end can be seen. With the document gone, the
        // next result can be notified.
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET notification_state_json = '{}'"));
        // Taken before recovery, because it reads the real clock. The retry time must lie at least
        // 30 seconds after this moment and at most 60 seconds after the check, which allows for
        // time passing in between.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        recover();
        // Not recovered means untouched: neither the item nor its download may have changed state.
        if (!recovered) {
            QCOMPARE(item(QStringLiteral("state"), QStringLiteral("v")), QStringLiteral("downloading"));
            QCOMPARE(scalar(QStringLiteral("SELECT status FROM downloads")).toText(), QStringLiteral("downloading"));
            return;
        }
        QCOMPARE(item(QStringLiteral("state"), QStringLiteral("v")), QStringLiteral("skeleton"));
        QCOMPARE(item(QStringLiteral("archive_fallback_state"), QStringLiteral("v")), QStringLiteral("startup_kill_recovery"));
        // The item starts over as a skeleton but keeps the link to its download, which is paused
        // and not replaced.
        QCOMPARE(item(QStringLiteral("download_id"), QStringLiteral("v")), QString::number(live));
        const qint64 next = scalar(QStringLiteral("SELECT next_probe_at FROM playlist_execution_items")).toInt();
        QVERIFY2(next >= before + 30 && next <= QDateTime::currentSecsSinceEpoch() + 60, qPrintable(QString::number(next - before)));
        QCOMPARE(scalar(QStringLiteral("SELECT status FROM downloads")).toText(), QStringLiteral("paused"));
        QCOMPARE(scalar(QStringLiteral("SELECT speed FROM downloads")).toInt(), 0);
        QVERIFY(scalar(QStringLiteral("SELECT temp_dir_path FROM downloads")).isNull());
        // Rederived from its items, a paused execution too: it has work again.
        QCOMPARE(session(QStringLiteral("state")), QStringLiteral("active"));
        QVERIFY(scalar(QStringLiteral("SELECT notification_state_json FROM playlist_execution_sessions")).isNull());
    }

    void itemsWhoseDownloadsEndedUnseenSettle_data()
    {
        QTest::addColumn<QStringList>("downloads"); // statuses; "gone" is a deleted row
        QTest::addColumn<QString>("stored");
        // The stored column is the item state before recovery, the state column the one expected
        // after it.
        QTest::addColumn<QString>("state");
        QTest::newRow("completed") << QStringList{"completed"} << "post_processing" << "completed";
        QTest::newRow("deleted") << QStringList{"gone"} << "post_processing" << "failed";
        // A download that has not ended gives no reason to settle, so the item keeps its state.
        QTest::newRow("still running") << QStringList{"downloading"} << "post_processing" << "post_processing";
        QTest::newRow("none linked") << QStringList{} << "queued" << "failed";
        // One cancelled download outweighs a completed one: the item must not pass for completed
        // when part of it is missing.
        QTest::newRow("one cancelled") << QStringList{"completed", "cancelled"} << "downloading" << "cancelled";
    }
    void itemsWhoseDownloadsEndedUnseenSettle()
    {
        QFETCH(QStringList, downloads);
        QFETCH(QString, stored);
        QFETCH(QString, state);
        addSession(QStringLiteral("e1"));
        QStringList ids;
        for (const QString& status : downloads) {
            // For "gone" a row is inserted and deleted again, which yields an id that was valid
            // once and now leads nowhere.
            const qint64 id = download(status == QLatin1String("gone") ? QStringLiteral("completed") : status);
            if (status == QLatin1String("gone"))
                sql(QStringLiteral("DELETE FROM downloads WHERE id = ?"), {id});
            ids << QString::number(id);
        }
        // Builds the JSON list by hand: ids 1 and 2 give "[1,2]", no ids give "[]".
        addItem(QStringLiteral("e1"), QStringLiteral("v"), 0, stored, QStringLiteral("download_ids_json"),
                {QStringLiteral("[") + ids.join(QLatin1Char(',')) + QStringLiteral("]")});
        recover();
        QCOMPARE(item(QStringLiteral("state"), QStringLiteral("v")), state);
        // A failure found in this way has to say why, as there was no run left to record a reason.
        if (state == QLatin1String("failed"))
            QCOMPARE(item(QStringLiteral("error_message"), QStringLiteral("v")), QStringLiteral("interrupted_before_completion"));
    }

    void executionsAreRederivedFromTheirItems_data()
    {
        QTest::addColumn<QString>("seen"); // the status of the download nobody followed
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("intent");
        QTest::addColumn<QString>("state");
        // A skipped item does not spoil the result, a cancelled one turns it into
        // completed_with_errors, and with nothing but cancelled items the execution counts as
        // failed.
        QTest::newRow("completed and skipped") << "completed" << QStringList{"skipped"} << "run" << "completed";
        QTest::newRow("completed and cancelled") << "completed" << QStringList{"cancelled"} << "run" << "completed_with_errors";
        QTest::newRow("only cancelled") << "cancelled" << QStringList{"cancelled"} << "run" << "failed";
        // With the intent to cancel, the state stays active although both items are completed:
        // recovery does not derive a result for such an execution.
        QTest::newRow("cancelled execution") << "completed" << QStringList{"completed"} << "cancel" << "active";
    }
    void executionsAreRederivedFromTheirItems()
    {
        QFETCH(QString, seen);
        QFETCH(QStringList, items);
        QFETCH(QString, intent);
        addSession(QStringLiteral("e1"), QStringLiteral("active"), intent);
        // A finished download the last run never saw touches the execution.
        const qint64 done = download(seen);
        // Stored as queued although its download has ended. Settling this item is what makes
        // recovery look at the execution at all.
        addItem(QStringLiteral("e1"), QStringLiteral("seen"), 0, QStringLiteral("queued"), QStringLiteral("download_id"), {done});
        // The positions start at 1 because the seen item holds 0.
        for (int i = 0; i < items.size(); ++i)
            addItem(QStringLiteral("e1"), QStringLiteral("v%1").arg(i), i + 1, items[i]);
        recover();
        QTEST(session(QStringLiteral("state")), "state");
    }

    void interruptedOrganisationStartsOver()
    {
        addSession(QStringLiteral("run"));
        addSession(QStringLiteral("paused"), QStringLiteral("active"), QStringLiteral("pause"));
        // Applies to both sessions, so they differ in nothing but their intent.
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET organization_state = 'preparing', runtime_owner_id = 'dead'"));
        recover();
        QCOMPARE(session(QStringLiteral("organization_state"), QStringLiteral("run")), QStringLiteral("pending"));
        // A paused execution keeps its organisation state, while the dead owner is removed from
        // both, as the count of 0 below shows.
        QCOMPARE(session(QStringLiteral("organization_state"), QStringLiteral("paused")), QStringLiteral("preparing"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM playlist_execution_sessions WHERE runtime_owner_id IS NOT NULL")).toInt(), 0);
    }
};

KORVEL_TEST_CLASS(SourceExecutionRecoveryTest);
#include "tst_source_execution_recovery.moc"
