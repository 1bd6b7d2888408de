/*
 * Checks the execution repository's watched streams and the providers that hand them out, against
 * the tables of a database fixture. Tests put rows into a chosen state with fixture calls and
 * plain SQL, open a stream, and wait until its optional value is filled. Later writes must make
 * the same stream answer again, so these checks retry while the event loop runs. Reading a
 * stream's value before its first answer would dereference an empty optional, which is why the
 * wait comes first.
 */
#include "execution_tables_fixture.h"
#include "core/database/database_provider.h"
#include "core/providers/provider_container.h"
#include "features/executions/data/playlist_store/playlist_execution_streams.h"
#include "support/test_registry.h"

#include <QSignalSpy>

using namespace korvel;
using namespace korvel::test;

using State = PlaylistExecutionState;
using ItemState = PlaylistExecutionItemState;

class PlaylistExecutionStreamsTest : public QObject {
    Q_OBJECT

    ExecutionTablesFixture f;

    // Gives the session a submission id. The history summaries are expected only for sessions that
    // have one, so without this call the summary of "e1" would be missing.
    void fromSourceService(const QString& id)
    {
        f.sql(QStringLiteral("UPDATE playlist_execution_sessions SET submission_id = 'sub' WHERE id = ?"), {id});
    }
    // Needs a stream that has already answered. An unknown id yields a default-made summary
    // instead of a failure, so the keys are compared separately.
    static PlaylistExecutionHistorySummary summaryOf(PlaylistExecutionHistorySummaries& stream, const QString& id)
    {
        return stream.value()->value(id);
    }

private Q_SLOTS:
    // Qt Test runs init before and cleanup after each test function, even a failed one, so the
    // opening and closing of the shared fixture stay paired.
    void init() { f.open(); }
    void cleanup() { f.close(); }

    void sessionsAreReadByIdInOneCall()
    {
        f.accept(QStringLiteral("a"));
        f.accept(QStringLiteral("b"));
        // An empty id list must mean no sessions, not all of them, although two are stored by now.
        QVERIFY(waitTask(f.repo->getSessionsByIds({})).isEmpty());
        // The unknown id is left out of the result and gets no empty entry.
        const auto found = waitTask(f.repo->getSessionsByIds({QStringLiteral("a"), QStringLiteral("unknown")}));
        QCOMPARE(found.keys(), QStringList{QStringLiteral("a")});
        QCOMPARE(found.value(QStringLiteral("a")).title, QStringLiteral("Mix"));
    }

    void pendingItemSessionsFollowTheTable()
    {
        for (const QString& id : {QStringLiteral("group"), QStringLiteral("choosing"), QStringLiteral("queueing"),
                                  QStringLiteral("ended")})
            f.accept(id);
        // Only "group" keeps its projection, which is what keeps it out of the pending item
        // sessions below.
        f.sql(QStringLiteral("UPDATE playlist_execution_sessions SET history_projection = 'item' WHERE id <> 'group'"));
        f.setSessionState(State::awaitingChoice, QStringLiteral("choosing"));
        f.setSessionState(State::queueing, QStringLiteral("queueing"));
        f.setSessionState(State::completedWithErrors, QStringLiteral("ended"));
        // The later creation time puts "queueing" before "choosing" in the expected list, so
        // newest first is the order under test.
        f.sql(QStringLiteral("UPDATE playlist_execution_sessions SET created_at = created_at + 10 WHERE id = 'queueing'"));

        const std::shared_ptr<PendingItemExecutions> pending = f.repo->watchPendingItemSessions();
        // The spy is attached before the first answer is awaited, so that answer is counted too.
        QSignalSpy changed(pending.get(), &PlaylistExecutionStreamSignal::changed);
        QTRY_VERIFY(pending->value().has_value());
        // Dereferences the optional value, so it may be called only after the wait above has
        // succeeded.
        const auto ids = [&pending] {
            QStringList out;
            for (const PlaylistExecutionSession& session : *pending->value())
                out << session.id;
            return out;
        };
        QCOMPARE(ids(), (QStringList{QStringLiteral("queueing"), QStringLiteral("choosing")}));

        // A committed change answers again; an ended one drops out.
        f.setSessionState(State::cancelled, QStringLiteral("choosing"));
        QTRY_COMPARE(ids(), QStringList{QStringLiteral("queueing")});
        // One signal for the first answer and one for the cancelled session; an extra wake-up
        // without a new answer would break this count.
        QCOMPARE(changed.count(), 2);
    }

    void historySummariesCountLiveWatchItemsByTheirProbeState()
    {
        f.prepared({ItemState::skeleton, ItemState::skeleton, ItemState::skeleton, ItemState::failed, ItemState::missed,
                    ItemState::downloading});
        fromSourceService(QStringLiteral("e1"));
        // Positions 0, 1 and 2 become live watches starting at 900, 901 and 902. The two updates
        // that follow leave v0 waiting, make v1 checking through its lease, and make v2 recovering
        // through its fallback state.
        f.sql(QStringLiteral("UPDATE playlist_execution_items SET trigger_kind = 'liveWatch', scheduled_start_at = 900 + position"
                             " WHERE position < 3"));
        f.sql(QStringLiteral("UPDATE playlist_execution_items SET probe_lease_owner_id = 'probe' WHERE video_id = 'v1'"));
        f.sql(QStringLiteral("UPDATE playlist_execution_items SET archive_fallback_state = 'startup_grace_retry'"
                             " WHERE video_id = 'v2'"));
        // Positions 0 and 3 both get an error text, but only position 3 is in the failed state at
        // this point.
        f.sql(QStringLiteral("UPDATE playlist_execution_items SET error_message = 'gone', title = 'First' WHERE position IN (0, 3)"));
        // Made from the playlist sheet: no submission, so no summary.
        f.prepared({ItemState::failed}, QStringLiteral("sheet"));

        const std::shared_ptr<PlaylistExecutionHistorySummaries> summaries = f.repo->watchHistorySummaries();
        QTRY_VERIFY(summaries->value().has_value());
        QCOMPARE(summaries->value()->keys(), QStringList{QStringLiteral("e1")});
        PlaylistExecutionHistorySummary s = summaryOf(*summaries, QStringLiteral("e1"));
        QCOMPARE(s.itemCount, 6);
        QCOMPARE(s.waitingLiveCount, 1);
        QCOMPARE(s.checkingLiveCount, 1);
        QCOMPARE(s.recoveringCount, 1);
        QCOMPARE(s.failedCount, 1);
        QCOMPARE(s.missedCount, 1);
        // Only the downloading item is active here; the three live watches are counted by their
        // probe state instead.
        QCOMPARE(s.activeCount, 1);
        QCOMPARE(s.completedCount, 0);
        QCOMPARE(s.firstTitle, QStringLiteral("First"));
        QCOMPARE(s.firstUrl, QStringLiteral("https://www.youtube.com/watch?v=v0"));
        // The first item is waiting, so its error is no failure message.
        QVERIFY(!s.firstFailureMessage);
        QVERIFY(s.nextStartAt);
        // The earliest of 900, 901 and 902, which belongs to the waiting item v0.
        QCOMPARE(toSecondsSinceEpoch(*s.nextStartAt), 900);

        // A lease taken moves the waiting item to checking; a failed first item shows its error.
        f.sql(QStringLiteral("UPDATE playlist_execution_items SET probe_lease_owner_id = 'probe', state = 'failed'"
                             " WHERE video_id = 'v0'"));
        // The retry waits for the stream to answer after the update; the copy taken next then
        // holds the new counts together.
        QTRY_COMPARE(summaryOf(*summaries, QStringLiteral("e1")).checkingLiveCount, 2);
        s = summaryOf(*summaries, QStringLiteral("e1"));
        QCOMPARE(s.waitingLiveCount, 0);
        // The counts may overlap: v0 is now both failed and checking, so v0 and v3 make two failed
        // while v0 and v1 make two checking.
        QCOMPARE(s.failedCount, 2);
        QCOMPARE(s.firstFailureMessage, QStringLiteral("gone"));
    }

    void providersFollowTheDatabase()
    {
        f.accept();
        f.sql(QStringLiteral("UPDATE playlist_execution_sessions SET history_projection = 'item'"));
        // Overriding the database provider makes the container's streams read the rows written
        // through the fixture.
        ProviderContainer container({databaseProvider.overrideWithShared(f.db)});
        const auto pending = container.readShared(pendingItemExecutionsProvider);
        QTRY_VERIFY(pending->value().has_value());
        QCOMPARE(pending->value()->size(), 1);
        QVERIFY(container.readShared(playlistExecutionHistorySummariesProvider));

        const auto open = container.readShared(pendingPlaylistExecutionOpenProvider);
        QVERIFY(!open->state());
        open->set(QStringLiteral("e1"));
        // Reading the provider again must show the id set through the earlier handle, which proves
        // that both reads reach the same state.
        QCOMPARE(container.read(pendingPlaylistExecutionOpenProvider).state(), QStringLiteral("e1"));
        // An empty optional clears the request, and a new read must see that as well.
        open->set(std::nullopt);
        QVERIFY(!container.read(pendingPlaylistExecutionOpenProvider).state());
    }
};

KORVEL_TEST_CLASS(PlaylistExecutionStreamsTest);
#include "tst_playlist_execution_streams.moc"
