/*
 * Pins how an execution's control intent, its organization state and its linked downloads are
 * changed and counted, by calling the repository over a real database and reading the columns
 * back. Tests put their starting rows in place through ExecutionTables, let the repository act,
 * and compare both its answer and the stored row. A state change answers true when it moved the
 * row and false when the row was not in a state it accepts. Counts and id sets are derived from
 * sessions, their items and the downloads those items link to.
 */
#include "execution_tables.h"
#include "features/executions/data/source_store/source_execution_repository.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

class SourceExecutionControlTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ExecutionTables> m_tables;
    // Built on the database in m_tables, so it is declared after it and is destroyed first.
    std::unique_ptr<SourceExecutionRepository> m_repository;

    // Usable only between init and cleanup. Qt Test calls a _data function before init, so the
    // tables cannot be reached from there.
    ExecutionTables& t() { return *m_tables; }
    SourceExecutionRepository& repo() { return *m_repository; }

private Q_SLOTS:
    // Runs before every data row, not just once per test function, so each row starts from fresh
    // tables.
    void init()
    {
        m_tables = std::make_unique<ExecutionTables>();
        m_repository = std::make_unique<SourceExecutionRepository>(m_tables->db);
    }
    void cleanup()
    {
        // The repository is dropped before the database it works on.
        m_repository.reset();
        m_tables.reset();
    }

    // Claiming needs a pending organization, completing needs one that is being prepared. The
    // paused, cancelled and ended rows all start at "preparing", so only the intent or the session
    // state can be what turns them away.
    void organisationMovesOnlyFromTheStateItExpects_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("intent");
        QTest::addColumn<QString>("organization");
        QTest::addColumn<bool>("claims");
        QTest::addColumn<bool>("completes");
        QTest::newRow("pending, running") << "preparing" << "run" << "pending" << true << false;
        QTest::newRow("preparing, running") << "preparing" << "run" << "preparing" << false << true;
        QTest::newRow("ready") << "active" << "run" << "ready" << false << false;
        QTest::newRow("paused") << "preparing" << "pause" << "preparing" << false << false;
        QTest::newRow("cancelled") << "preparing" << "cancel" << "preparing" << false << false;
        QTest::newRow("ended") << "completed" << "run" << "preparing" << false << false;
    }
    void organisationMovesOnlyFromTheStateItExpects()
    {
        QFETCH(QString, state);
        QFETCH(QString, intent);
        QFETCH(QString, organization);
        QFETCH(bool, claims);
        QFETCH(bool, completes);
        t().addSession(QStringLiteral("e1"), state,
                       {{QStringLiteral("control_intent"), intent}, {QStringLiteral("organization_state"), organization}});
        QCOMPARE(waitTask(repo().claimOrganizationPreparation(QStringLiteral("e1"))), claims);
        QCOMPARE(t().session(QStringLiteral("organization_state")), claims ? QStringLiteral("preparing") : organization);
        // A successful claim has just moved the row to "preparing". Putting the row's own value
        // back lets the completion be tried from "pending", which must refuse; without this the
        // first row would complete.
        if (claims)
            t().sql(QStringLiteral("UPDATE playlist_execution_sessions SET organization_state = ?"), {organization});
        QCOMPARE(waitTask(repo().completeOrganizationPreparation(QStringLiteral("e1"), std::nullopt, std::nullopt,
                                                                 std::nullopt)),
                 completes);
        // Refused in every row: where completion succeeded the organization is already "ready",
        // and the other rows fail the same conditions as before.
        QCOMPARE(waitTask(repo().failOrganizationPreparation(QStringLiteral("e1"))), false);
        QCOMPARE(t().session(QStringLiteral("organization_state")), completes ? QStringLiteral("ready") : organization);
        if (completes) {
            // Completing without ids leaves both columns NULL.
            QVERIFY(t().sessionValue(QStringLiteral("resolved_collection_id")).isNull());
            QVERIFY(t().sessionValue(QStringLiteral("resolved_player_playlist_id")).isNull());
        }
    }

    // Follows one execution from a failed preparation through a retry and back to "pending", then
    // resets the row by SQL to try two further retries.
    void aFailedOrganisationNeedsTheUserAndCanBeRetried()
    {
        t().addSession(QStringLiteral("e1"), QStringLiteral("preparing"),
                       {{QStringLiteral("organization_state"), QStringLiteral("preparing")},
                        {QStringLiteral("destination_path"), QStringLiteral("/media/old")}});
        // A blank second argument throws instead of answering false, and the row keeps its state.
        QVERIFY(failureOf(repo().failOrganizationPreparation(QStringLiteral("e1"), QStringLiteral("  "))));
        QCOMPARE(t().session(QStringLiteral("state")), QStringLiteral("preparing"));

        // Moves the clock so that terminal_at matches now() only if it was stamped by the failure;
        // a time taken when the row was added would be five seconds behind.
        t().clock->advance(std::chrono::seconds(5));
        QVERIFY(waitTask(repo().failOrganizationPreparation(QStringLiteral("e1"))));
        QCOMPARE(t().session(QStringLiteral("state")), QStringLiteral("needs_attention"));
        QCOMPARE(t().session(QStringLiteral("organization_state")), QStringLiteral("needs_attention"));
        // No summary was passed, so this is the default one.
        QCOMPARE(t().session(QStringLiteral("error_summary")), QStringLiteral("organization_preparation_failed"));
        QCOMPARE(t().sessionValue(QStringLiteral("terminal_at")).toDateTime(), t().now());

        QVERIFY(waitTask(repo().retryOrganizationPreparation(QStringLiteral("e1"))));
        QCOMPARE(t().session(QStringLiteral("state")), QStringLiteral("preparing"));
        QCOMPARE(t().session(QStringLiteral("organization_state")), QStringLiteral("pending"));
        // A retry without a folder keeps the stored destination; the later one that names a folder
        // replaces it.
        QCOMPARE(t().session(QStringLiteral("destination_path")), QStringLiteral("/media/old"));
        // The failure's summary and time stay as it left them.
        QCOMPARE(t().session(QStringLiteral("error_summary")), QStringLiteral("organization_preparation_failed"));
        QVERIFY(!t().sessionValue(QStringLiteral("terminal_at")).isNull());
        // The first retry left the organization "pending", so a second has nothing to retry and
        // answers false.
        QVERIFY(!waitTask(repo().retryOrganizationPreparation(QStringLiteral("e1"))));

        // Both columns are set back by hand, because the retry above moved both away from
        // "needs_attention".
        t().sql(QStringLiteral("UPDATE playlist_execution_sessions SET state = 'needs_attention',"
                               " organization_state = 'needs_attention'"));
        QVERIFY(waitTask(repo().retryOrganizationPreparation(QStringLiteral("e1"),
                                                             std::optional<QString>(QStringLiteral("/media/new")))));
        QCOMPARE(t().session(QStringLiteral("destination_path")), QStringLiteral("/media/new"));

        // The session alone needing attention is not enough: with the organization "ready" there
        // is no preparation to repeat, and the retry is refused.
        t().sql(QStringLiteral("UPDATE playlist_execution_sessions SET state = 'needs_attention',"
                               " organization_state = 'ready'"));
        QVERIFY(!waitTask(repo().retryOrganizationPreparation(QStringLiteral("e1"))));
    }

    // Run and pause switch only from each other, whatever the state; a
    // cancelled execution never runs again through this switch.
    void theControlIntentMovesOnlyFromTheOtherOne_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("intent");
        QTest::addColumn<bool>("changes");
        // The enum passes through the table as an int and is cast back in the test body.
        const int run = int(SourceExecutionControlIntent::run);
        const int pause = int(SourceExecutionControlIntent::pause);
        QTest::newRow("running held") << "active" << "run" << pause << true;
        QTest::newRow("held resumed") << "active" << "pause" << run << true;
        QTest::newRow("ended, held") << "completed" << "run" << pause << true;
        QTest::newRow("cancelled, resumed") << "active" << "cancel" << run << false;
        QTest::newRow("cancelled, held") << "cancelled" << "cancel" << pause << false;
        // Asking for the intent that is already stored answers false, so true always stands for a
        // changed row in this table.
        QTest::newRow("already held") << "active" << "pause" << pause << false;
        QTest::newRow("already running") << "active" << "run" << run << false;
    }
    void theControlIntentMovesOnlyFromTheOtherOne()
    {
        QFETCH(QString, state);
        QFETCH(QString, stored);
        QFETCH(int, intent);
        QFETCH(bool, changes);
        t().addSession(QStringLiteral("e1"), state, {{QStringLiteral("control_intent"), stored}});
        const auto wanted = SourceExecutionControlIntent(intent);
        QCOMPARE(waitTask(repo().setControlIntent(QStringLiteral("e1"), wanted)), changes);
        // Comparing with toString ties the text in the column to the enum's own spelling, and a
        // refusal must leave the old text in place.
        QCOMPARE(t().session(QStringLiteral("control_intent")), changes ? toString(wanted) : stored);
    }

    void anUnknownExecutionChangesNothing()
    {
        // A real execution is present on purpose: an update that ignored the id would pause it,
        // and one that inserted a row for the unknown id would raise the count to 2.
        t().addSession(QStringLiteral("e1"));
        QVERIFY(!waitTask(repo().setControlIntent(QStringLiteral("nobody"), SourceExecutionControlIntent::pause)));
        QCOMPARE(t().scalar(QStringLiteral("SELECT COUNT(*) FROM playlist_execution_sessions")).toInt(), 1);
        QCOMPARE(t().session(QStringLiteral("control_intent")), QStringLiteral("run"));
    }

    void anExecutionIsActiveWhileAnItemHasWork_data()
    {
        QTest::addColumn<QString>("sessionState");
        QTest::addColumn<QString>("intent");
        QTest::addColumn<QString>("organization");
        QTest::addColumn<QString>("itemState");
        QTest::addColumn<QString>("downloadStatus");
        // A shorthand, not the stored value: a comma-separated list of statuses, each turned into
        // a download whose id goes into the list. "broken" stands for text that does not parse,
        // and empty for no list.
        QTest::addColumn<QString>("idsJson");
        QTest::addColumn<bool>("active");
        // The item still says "downloading" here, but its download has ended, so the download's
        // status decides. A paused download, as in the next row, still counts as work.
        QTest::newRow("download done") << "active" << "run" << "ready" << "downloading" << "completed" << "" << false;
        QTest::newRow("download paused") << "active" << "run" << "ready" << "downloading" << "paused" << "" << true;
        QTest::newRow("being prepared") << "preparing" << "run" << "pending" << "skeleton" << "" << "" << true;
        // One open link is enough: "failed,queued" keeps the execution active, while
        // "failed,completed" in the next row does not.
        QTest::newRow("queued, one list link open") << "queueing" << "run" << "ready" << "queued" << "" << "failed,queued" << true;
        QTest::newRow("queued, list links ended") << "active" << "run" << "ready" << "queued" << "" << "failed,completed" << false;
        // A list that does not parse counts as having no links; it must not make the query fail.
        QTest::newRow("queued, list not json") << "active" << "run" << "ready" << "queued" << "" << "broken" << false;
        QTest::newRow("paused execution") << "active" << "pause" << "ready" << "skeleton" << "" << "" << false;
        QTest::newRow("organisation failed") << "active" << "run" << "needs_attention" << "skeleton" << "" << "" << false;
        QTest::newRow("awaiting a choice") << "awaitingChoice" << "run" << "ready" << "skeleton" << "" << "" << false;
        QTest::newRow("item ended") << "active" << "run" << "ready" << "completed" << "" << "" << false;
    }
    void anExecutionIsActiveWhileAnItemHasWork()
    {
        QFETCH(QString, sessionState);
        QFETCH(QString, intent);
        QFETCH(QString, organization);
        QFETCH(QString, itemState);
        QFETCH(QString, downloadStatus);
        QFETCH(QString, idsJson);
        QFETCH(bool, active);
        t().addSession(QStringLiteral("e1"), sessionState,
                       {{QStringLiteral("control_intent"), intent}, {QStringLiteral("organization_state"), organization}});
        Columns links;
        if (!downloadStatus.isEmpty())
            links.emplace_back(QStringLiteral("download_id"), t().addDownload(downloadStatus));
        if (idsJson == QLatin1String("broken")) {
            links.emplace_back(QStringLiteral("download_ids_json"), QStringLiteral("[1,"));
        } else if (!idsJson.isEmpty()) {
            QStringList ids;
            for (const QString& status : idsJson.split(QLatin1Char(',')))
                ids << QString::number(t().addDownload(status));
            // With downloads 1 and 2 this stores ["x",1,2]. The leading text entry has to be
            // skipped without losing the numbers after it.
            links.emplace_back(QStringLiteral("download_ids_json"), QStringLiteral("[\"x\",") + ids.join(QLatin1Char(',')) + QStringLiteral("]"));
        }
        t().addItem(QStringLiteral("e1"), QStringLiteral("v1"), 0, itemState, links);
        const QSet<QString> expected = active ? QSet<QString>{QStringLiteral("e1")} : QSet<QString>{};
        QCOMPARE(waitTask(repo().activeExecutionIds()), expected);
        // The snapshot's count and the id set above are separate answers and have to agree.
        const SourceExecutionActivitySnapshot snapshot = waitTask(repo().getActivitySnapshot());
        QCOMPARE(snapshot.activeExecutionCount, active ? 1 : 0);
        // No download ids were handed to the snapshot, so it names none as owned, even in the
        // active rows.
        QVERIFY(snapshot.ownedActiveDownloadIds.isEmpty());
    }

    void linkedDownloadIdsAreDecodedLeniently_data()
    {
        QTest::addColumn<std::optional<QString>>("json");
        QTest::addColumn<std::optional<qint64>>("downloadId");
        QTest::addColumn<QList<qint64>>("expected");
        // From the list, 0, -2 and the text "7" are dropped and the repeated 3 counts once,
        // leaving 3 and 9; the item's own download_id adds 5.
        QTest::newRow("mixed list") << std::optional<QString>(QStringLiteral("[3, 0, -2, \"7\", 3, 9]"))
                                    << std::optional<qint64>(5) << QList<qint64>{5, 3, 9};
        QTest::newRow("not json") << std::optional<QString>(QStringLiteral("nope")) << std::optional<qint64>()
                                  << QList<qint64>{};
        // Valid JSON that is not an array gives no ids, but download_id still counts, so 4
        // remains.
        QTest::newRow("an object") << std::optional<QString>(QStringLiteral("{}")) << std::optional<qint64>(4)
                                   << QList<qint64>{4};
    }
    void linkedDownloadIdsAreDecodedLeniently()
    {
        QFETCH(std::optional<QString>, json);
        QFETCH(std::optional<qint64>, downloadId);
        QFETCH(QList<qint64>, expected);
        // Paused, because the ids are read back through the query for downloads held by paused
        // executions.
        t().addSession(QStringLiteral("e1"), QStringLiteral("active"), {{QStringLiteral("control_intent"), QStringLiteral("pause")}});
        t().addItem(QStringLiteral("e1"), QStringLiteral("v1"), 0, QStringLiteral("queued"),
                    {{QStringLiteral("download_ids_json"), json}});
        if (downloadId) {
            t().sql(QStringLiteral("PRAGMA foreign_keys = OFF"));
            t().sql(QStringLiteral("UPDATE playlist_execution_items SET download_id = ?"), {*downloadId});
        }
        const QSet<qint64> held = waitTask(repo().downloadIdsHeldByPausedExecutions());
        // Compared as sets, so the order in the expected column means nothing.
        QCOMPARE(held, QSet<qint64>(expected.cbegin(), expected.cend()));
    }

    // Sets three executions side by side: e1 with two linked downloads, e2 waiting for a stream,
    // and a paused one whose links must not show up as owned.
    void theSnapshotNamesWaitingStreamsAndOwnedDownloads()
    {
        t().addSession(QStringLiteral("e1"));
        t().addSession(QStringLiteral("e2"));
        t().addSession(QStringLiteral("paused"), QStringLiteral("active"), {{QStringLiteral("control_intent"), QStringLiteral("pause")}});
        const qint64 running = t().addDownload(QStringLiteral("downloading"));
        const qint64 listed = t().addDownload(QStringLiteral("queued"));
        // Linked only by the paused execution below, and through its id list, not its download_id.
        const qint64 stranger = t().addDownload(QStringLiteral("downloading"));
        const qint64 held = t().addDownload(QStringLiteral("paused"));
        t().addItem(QStringLiteral("e1"), QStringLiteral("v1"), 0, QStringLiteral("downloading"),
                    {{QStringLiteral("download_id"), running},
                     {QStringLiteral("download_ids_json"), QStringLiteral("[%1]").arg(listed)}});
        // A skeleton item under liveWatch with a probe time is what makes e2 the one waiting
        // execution; it is also one of the two active ones.
        t().addItem(QStringLiteral("e2"), QStringLiteral("w1"), 0, QStringLiteral("skeleton"),
                    {{QStringLiteral("trigger_kind"), QStringLiteral("liveWatch")},
                     {QStringLiteral("next_probe_at"), t().now()}});
        t().addItem(QStringLiteral("paused"), QStringLiteral("p1"), 0, QStringLiteral("downloading"),
                    {{QStringLiteral("download_id"), held}, {QStringLiteral("download_ids_json"), QStringLiteral("[%1, 0]").arg(stranger)}});
        // All three ids are passed in, but only those linked by an unpaused execution come back,
        // so stranger is left out.
        const SourceExecutionActivitySnapshot snapshot =
            waitTask(repo().getActivitySnapshot(QSet<qint64>{running, listed, stranger}));
        QCOMPARE(snapshot.activeExecutionCount, 2);
        QCOMPARE(snapshot.waitingLiveExecutionCount, 1);
        QCOMPARE(snapshot.ownedActiveDownloadIds, (QSet<qint64>{running, listed}));
        // Held ids come from both the single link and the list; the 0 in that list is ignored.
        QCOMPARE(waitTask(repo().downloadIdsHeldByPausedExecutions()), (QSet<qint64>{held, stranger}));

        // An execution that needs the user holds nothing, paused or not.
        t().sql(QStringLiteral("UPDATE playlist_execution_sessions SET state = 'needs_attention' WHERE id = 'paused'"));
        QVERIFY(waitTask(repo().downloadIdsHeldByPausedExecutions()).isEmpty());
    }

    void theActiveCountIsWatchedForChanges()
    {
        // Declared before the watch, whose callback writes to it by reference, so it is destroyed
        // after the watch.
        QList<qint64> counts;
        const auto watch = repo().watchActiveExecutionCount([&counts](const qint64& count) { counts << count; });
        // Waits for the first answer before anything is written; otherwise the initial 0 could be
        // overtaken by the change and never be seen.
        QTRY_COMPARE(counts, QList<qint64>{0});
        t().addSession(QStringLiteral("e1"));
        t().addItem(QStringLiteral("e1"), QStringLiteral("v1"), 0, QStringLiteral("skeleton"));
        QTRY_COMPARE(counts, (QList<qint64>{0, 1}));
        // Two changes that keep the count give nothing new.
        const int runs = watch->runCount();
        const QString sessions = QStringLiteral("playlist_execution_sessions");
        t().addItem(QStringLiteral("e1"), QStringLiteral("v2"), 1, QStringLiteral("skeleton"));
        t().write(sessions, QStringLiteral("UPDATE playlist_execution_sessions SET title = 'Renamed'"));
        // Shows that the query did run again after the writes, so the unchanged list below means
        // an equal count was held back, not that nothing had happened yet.
        QTRY_VERIFY(watch->runCount() > runs);
        QCOMPARE(counts, (QList<qint64>{0, 1}));
        // Pausing takes the only active execution out of the count, so a new value, 0, is
        // delivered.
        t().write(sessions, QStringLiteral("UPDATE playlist_execution_sessions SET control_intent = 'pause'"));
        QTRY_COMPARE(counts, (QList<qint64>{0, 1, 0}));
    }
};

KORVEL_TEST_CLASS(SourceExecutionControlTest);
#include "tst_source_execution_control.moc"
