/*
 * Runs the execution repository against database tables and checks both what a call returns and
 * which rows it leaves behind. A test starts from accept() or prepared(), often forces single
 * columns by direct SQL to reach a certain situation, waits for the repository's task and reads
 * the columns back. Most tests work on one execution, e1, whose items are named v0, v1 and so on
 * in list order. The expected results separate three outcomes: a change, a refusal that returns
 * false or nothing, and an exception. Refusals are usually followed by a check that the stored
 * state did not move.
 */
#include "execution_tables_fixture.h"
#include "support/test_registry.h"

using namespace korvel;
using namespace korvel::test;

using State = PlaylistExecutionState;
using ItemState = PlaylistExecutionItemState;

// QObject has to be the first base for moc. The private fixture base makes `repo` and the SQL
// helpers directly usable in the slots.
class PlaylistExecutionRepositoryTest : public QObject, private ExecutionTablesFixture {
    Q_OBJECT

    // Downloads 1 to `count`, for links that name ids directly.
    void downloads(int count)
    {
        // Tests that call this name ids such as 7 or 11 as literals, so it has to run before any
        // other download is added in the same test.
        for (int i = 0; i < count; ++i)
            download(QStringLiteral("queued"));
    }

private Q_SLOTS:
    // Qt Test calls init and cleanup around each test function and around each data row, which is
    // why the tests can all reuse the same ids.
    void init() { open(); }
    void cleanup() { close(); }

    void anAcceptedExecutionStartsEnumeratingWithTheSchemaDefaults()
    {
        accept();
        const auto session = waitTask(repo->getSession(QStringLiteral("e1")));
        QVERIFY(session);
        QCOMPARE(session->state, State::enumerating);
        QCOMPARE(session->controlIntent, PlaylistExecutionControlIntent::run);
        QCOMPARE(session->organizationState, QStringLiteral("pending"));
        QCOMPARE(session->historyProjection, QStringLiteral("group"));
        QCOMPARE(session->sourceKind, QStringLiteral("fixed_collection"));
        QCOMPARE(session->selectedVideoIds, (QStringList{QStringLiteral("v0"), QStringLiteral("v1")}));
        QVERIFY(session->excludedVideoIds.isEmpty());
        // An empty exclusion list is stored as NULL and still reads back as an empty list.
        QVERIFY(scalar(QStringLiteral("SELECT excluded_video_ids_json FROM playlist_execution_sessions")).isNull());
        // An unknown id gives an empty result, in contrast to accepting a known id again, which
        // throws.
        QVERIFY(!waitTask(repo->getSession(QStringLiteral("missing"))));
        // The same id twice is the database's constraint error.
        QVERIFY(failureOf(repo->accept(PlaylistExecutionCommand{QStringLiteral("e1")})));
    }

    void materializingWritesEveryBatchOnce()
    {
        accept();
        QList<PlaylistExecutionItemSeed> many = seeds(600);
        // An unavailable entry is not dropped: it is written as skipped and still counts in the
        // resolved total of 600.
        many[3].unavailable = true;
        QVERIFY(waitTask(repo->materializeItems(QStringLiteral("e1"), many, 2)));
        QCOMPARE(waitTask(repo->countItems(QStringLiteral("e1"))), 600);
        QCOMPARE(itemState(QStringLiteral("v3")), QStringLiteral("skipped"));
        QCOMPARE(sessionColumn(QStringLiteral("state")), QStringLiteral("preparing"));
        QCOMPARE(sessionColumn(QStringLiteral("resolved_total")), QStringLiteral("600"));
        QCOMPARE(sessionColumn(QStringLiteral("enumeration_warning_count")), QStringLiteral("2"));
        // The arguments are page size, then offset. Offset 599 is the last of 600 items, which
        // also shows that the positions run on without a gap to the end; offset 600 lies past the
        // end and gives an empty page, not an error.
        const auto page = waitTask(repo->getItemsPage(QStringLiteral("e1"), 1, 599));
        QCOMPARE(page.size(), 1);
        QCOMPARE(page.first().videoId, QStringLiteral("v599"));
        QVERIFY(waitTask(repo->getItemsPage(QStringLiteral("e1"), 10, 600)).isEmpty());
    }

    void materializingIsRefusedOutsideARunningEnumeration()
    {
        accept();
        // The session is still enumerating, so the refusal comes from the pause alone.
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET control_intent = 'pause'"));
        QVERIFY(!waitTask(repo->materializeItems(QStringLiteral("e1"), seeds(2), 0)));
        QCOMPARE(sessionColumn(QStringLiteral("state")), QStringLiteral("enumerating"));

        // Items already written: a state error, and nothing of the second list stays.
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET control_intent = 'run'"));
        QVERIFY(waitTask(repo->materializeItems(QStringLiteral("e1"), seeds(2), 0)));
        // The successful call moved the session to preparing. Setting it back gets the next call
        // past the check of the state and on to the items that already exist.
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET state = 'enumerating'"));
        const std::exception_ptr error = failureOf(repo->materializeItems(QStringLiteral("e1"), seeds(5), 0));
        QVERIFY(error);
        // Rethrowing checks the type as well as the text, because an exception that is not a
        // std::logic_error would escape this handler.
        try {
            std::rethrow_exception(error);
        } catch (const std::logic_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("playlist_execution_already_materialized"));
        }
        // Still 2 items and not 5 or 7, and the state is unchanged: the failing call leaves
        // nothing half done.
        QCOMPARE(waitTask(repo->countItems(QStringLiteral("e1"))), 2);
        QCOMPARE(sessionColumn(QStringLiteral("state")), QStringLiteral("enumerating"));
    }

    void anEmptyListingEndsAsFailed()
    {
        accept();
        // An empty list is accepted with a total of 0. The execution fails later, when
        // finalizePreparation finds no items.
        QVERIFY(waitTask(repo->materializeItems(QStringLiteral("e1"), {}, 0)));
        QCOMPARE(sessionColumn(QStringLiteral("resolved_total")), QStringLiteral("0"));
        waitTask(repo->finalizePreparation(QStringLiteral("e1")));
        QCOMPARE(sessionColumn(QStringLiteral("state")), QStringLiteral("failed"));
        QCOMPARE(sessionColumn(QStringLiteral("error_summary")), QStringLiteral("playlist_contains_no_downloadable_items"));
        QVERIFY(!scalar(QStringLiteral("SELECT terminal_at FROM playlist_execution_sessions")).isNull());
    }

    void enumerationFailsOnlyWhileRunning()
    {
        accept();
        accept(QStringLiteral("e2"));
        // Both executions are enumerating and differ in the intent alone, so the refusal for e2 is
        // due to the pause.
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET control_intent = 'pause' WHERE id = 'e2'"));
        QVERIFY(waitTask(repo->failEnumeration(QStringLiteral("e1"), QStringLiteral("Playlist fetch failed: 403"))));
        QVERIFY(!waitTask(repo->failEnumeration(QStringLiteral("e2"), QStringLiteral("x"))));
        QCOMPARE(sessionColumn(QStringLiteral("error_summary")), QStringLiteral("Playlist fetch failed: 403"));
        QCOMPARE(sessionColumn(QStringLiteral("state"), QStringLiteral("e2")), QStringLiteral("enumerating"));
    }

    void claimsTakeOneItemAtATimeInPositionOrder()
    {
        prepared({ItemState::skeleton, ItemState::skeleton, ItemState::skeleton, ItemState::skeleton});
        // v0 belongs to the live watch and v1 already has another owner. Claims pass over both, so
        // the first free item is v2.
        sql(QStringLiteral("UPDATE playlist_execution_items SET trigger_kind = 'liveWatch' WHERE video_id = 'v0'"));
        sql(QStringLiteral("UPDATE playlist_execution_items SET runtime_owner_id = 'other' WHERE video_id = 'v1'"));
        // A blank attempt id is an error and not an empty result, since later writes have to name
        // the attempt to prove their claim.
        QVERIFY(failureOf(repo->claimNextForPreparation(QStringLiteral("e1"), QStringLiteral(" "), QStringLiteral("o"))));

        // Two claims at once never get the same item.
        auto first = repo->claimNextForPreparation(QStringLiteral("e1"), QStringLiteral("a1"), QStringLiteral("playlist-1"));
        auto second = repo->claimNextForPreparation(QStringLiteral("e1"), QStringLiteral("a2"), QStringLiteral("playlist-2"));
        // Both tasks are created before either is waited for, so the two claims can overlap; a
        // gets v2 and b gets v3.
        const auto a = waitTask(std::move(first));
        const auto b = waitTask(std::move(second));
        QVERIFY(a && b);
        QCOMPARE(a->videoId, QStringLiteral("v2"));
        QCOMPARE(b->videoId, QStringLiteral("v3"));
        QCOMPARE(a->state, ItemState::enriching);
        QCOMPARE(a->runtimeAttemptId, std::optional(QStringLiteral("a1")));
        // Claiming already counts as an attempt, before any work on the item has succeeded.
        QCOMPARE(scalar(QStringLiteral("SELECT attempt_count FROM playlist_execution_items WHERE video_id = 'v2'")).toInt(), 1);
        // v2 and v3 are now owned, and v0 and v1 still do not qualify, so there is nothing left to
        // claim.
        QVERIFY(!waitTask(repo->claimNextForPreparation(QStringLiteral("e1"), QStringLiteral("a3"), QStringLiteral("o"))));

        // Writes of a released claim change nothing; a state-less write only releases.
        QVERIFY(waitTask(repo->updatePreview(QStringLiteral("e1"), QStringLiteral("v2"), QStringLiteral("T"), std::nullopt,
                                               std::nullopt, QStringLiteral("playlist-1"), QStringLiteral("a1"))));
        // The preview moves the item from enriching to extracting but keeps the claim; the next
        // write with the same owner and attempt still succeeds.
        QCOMPARE(itemState(QStringLiteral("v2")), QStringLiteral("extracting"));
        // A marker text, so that a write without a state and message would be noticed if it
        // cleared the old message.
        sql(QStringLiteral("UPDATE playlist_execution_items SET error_message = 'kept' WHERE video_id = 'v2'"));
        QVERIFY(waitTask(repo->updateItemState(QStringLiteral("e1"), QStringLiteral("v2"), std::nullopt, std::nullopt,
                                                 QStringLiteral("playlist-1"), QStringLiteral("a1"))));
        QCOMPARE(itemState(QStringLiteral("v2")), QStringLiteral("extracting"));
        QCOMPARE(scalar(QStringLiteral("SELECT error_message FROM playlist_execution_items WHERE video_id = 'v2'")).toText(),
                 QStringLiteral("kept"));
        // The owner and attempt are the same as before, but the previous call gave up the claim,
        // so this late failure must not reach the item.
        QVERIFY(!waitTask(repo->updateItemState(QStringLiteral("e1"), QStringLiteral("v2"), ItemState::failed,
                                                  QStringLiteral("x"), QStringLiteral("playlist-1"), QStringLiteral("a1"))));
        QCOMPARE(itemState(QStringLiteral("v2")), QStringLiteral("extracting"));
    }

    void claimsWaitWhileTheExecutionMayNotRun_data()
    {
        // Each text is a SET clause put straight into the UPDATE. A row changes one column, which
        // shows that each condition blocks claims by itself.
        QTest::addColumn<QString>("change");
        QTest::newRow("paused") << "control_intent = 'pause'";
        QTest::newRow("organisation needs the user") << "organization_state = 'needs_attention'";
        QTest::newRow("ended") << "state = 'cancelled'";
    }
    void claimsWaitWhileTheExecutionMayNotRun()
    {
        QFETCH(QString, change);
        prepared({ItemState::skeleton});
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET ") + change);
        // Waiting is an empty result, not an error, and the item stays a skeleton that can be
        // claimed later.
        QVERIFY(!waitTask(repo->claimNextForPreparation(QStringLiteral("e1"), QStringLiteral("a"), QStringLiteral("o"))));
        QCOMPARE(itemState(QStringLiteral("v0")), QStringLiteral("skeleton"));
    }

    void aPausedPreparationGoesBackToItsTurn()
    {
        prepared({ItemState::skeleton, ItemState::skeleton});
        const auto item = waitTask(repo->claimNextForPreparation(QStringLiteral("e1"), QStringLiteral("a"), QStringLiteral("o")));
        QVERIFY(item);
        // The claimed item is handed back whole, so it carries the owner and attempt it was
        // claimed with.
        QVERIFY(waitTask(repo->deferPausedPreparation(*item)));
        QCOMPARE(itemState(QStringLiteral("v0")), QStringLiteral("skeleton"));
        QVERIFY(scalar(QStringLiteral("SELECT runtime_owner_id FROM playlist_execution_items WHERE video_id = 'v0'")).isNull());
        // The item kept its position: a new attempt gets v0 again and not the untouched v1 behind
        // it.
        const auto again = waitTask(repo->claimNextForPreparation(QStringLiteral("e1"), QStringLiteral("b"), QStringLiteral("o")));
        QCOMPARE(again->videoId, QStringLiteral("v0"));
    }

    void finalizingFollowsTheItems_data()
    {
        QTest::addColumn<QList<int>>("items");
        QTest::addColumn<QString>("state");
        using I = ItemState;
        // The stored texts are spelled out instead of being derived from the enum, so a changed
        // spelling would show here.
        QTest::newRow("completed and skipped") << QList<int>{int(I::completed), int(I::skipped)} << "completed";
        QTest::newRow("completed and cancelled") << QList<int>{int(I::completed), int(I::cancelled)} << "completed_with_errors";
        QTest::newRow("only cancelled") << QList<int>{int(I::cancelled)} << "failed";
        QTest::newRow("needs attention") << QList<int>{int(I::completed), int(I::needsAttention)} << "needs_attention";
        // One unfinished item is enough to keep the execution active, whatever the others ended
        // as.
        QTest::newRow("one left") << QList<int>{int(I::completed), int(I::skeleton)} << "active";
        // An item awaiting a choice goes before the failed one beside it, so the execution waits
        // instead of ending.
        QTest::newRow("awaiting a choice") << QList<int>{int(I::failed), int(I::awaitingChoice)} << "awaitingChoice";
    }
    void finalizingFollowsTheItems()
    {
        QFETCH(QList<int>, items);
        QList<ItemState> states;
        for (const int s : items)
            states << ItemState(s);
        prepared(states);
        waitTask(repo->finalizePreparation(QStringLiteral("e1")));
        QTEST(sessionColumn(QStringLiteral("state")), "state");
        // terminal_at must be set exactly when the stored state is terminal. Reading an unknown
        // text would give failed, so the exact text is compared first.
        const bool terminal = isTerminal(playlistExecutionStateFromWire(sessionColumn(QStringLiteral("state"))));
        QCOMPARE(!scalar(QStringLiteral("SELECT terminal_at FROM playlist_execution_sessions")).isNull(), terminal);
    }

    void aCancelledExecutionIsNotFinalizedAgain()
    {
        prepared({ItemState::completed});
        // By its items this execution would become completed; finalizing must not overwrite a
        // cancellation.
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET state = 'cancelled'"));
        waitTask(repo->finalizePreparation(QStringLiteral("e1")));
        QCOMPARE(sessionColumn(QStringLiteral("state")), QStringLiteral("cancelled"));
    }

    void reopeningKeepsOnlyAControlFailure()
    {
        prepared({ItemState::skeleton});
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET error_summary = 'boom'"));
        // A plain error text is cleared when the execution returns to preparing, because it
        // described the earlier run.
        waitTask(repo->updateSessionState(QStringLiteral("e1"), State::preparing));
        QVERIFY(scalar(QStringLiteral("SELECT error_summary FROM playlist_execution_sessions")).isNull());
        // The same update keeps this summary, even though it wraps the same "boom": the stored
        // form decides, not the message inside.
        const QString failure = PlaylistExecutionControlFailure{1, 2, QStringLiteral("boom")}.toStoredSummary();
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET error_summary = ?"), {failure});
        waitTask(repo->updateSessionState(QStringLiteral("e1"), State::preparing));
        QCOMPARE(sessionColumn(QStringLiteral("error_summary")), failure);
    }

    void aChoiceReleasesItsItems()
    {
        prepared({ItemState::awaitingChoice, ItemState::completed});
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET state = 'awaitingChoice', control_intent = 'pause'"));
        // An item is waiting and the state fits, so the pause alone causes the refusal.
        QVERIFY(!waitTask(repo->resumeAwaitingChoice(QStringLiteral("e1"))));
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET control_intent = 'run'"));
        QVERIFY(waitTask(repo->resumeAwaitingChoice(QStringLiteral("e1"))));
        // The item goes back to skeleton, the state from which claimNextForPreparation takes
        // items.
        QCOMPARE(itemState(QStringLiteral("v0")), QStringLiteral("skeleton"));
        QCOMPARE(sessionColumn(QStringLiteral("state")), QStringLiteral("preparing"));
        // Nothing left waiting: refused, and the session stays as it is.
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET state = 'awaitingChoice'"));
        QVERIFY(!waitTask(repo->resumeAwaitingChoice(QStringLiteral("e1"))));
        QCOMPARE(sessionColumn(QStringLiteral("state")), QStringLiteral("awaitingChoice"));
    }

    void pauseAndResumeApplyOnce()
    {
        prepared({ItemState::skeleton});
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET state = 'awaitingChoice'"));
        // An execution that waits for a choice can be paused and resumed too. The second resume
        // returns false because the intent is already run.
        QVERIFY(waitTask(repo->pauseExecution(QStringLiteral("e1"))));
        QVERIFY(waitTask(repo->resumeExecution(QStringLiteral("e1"))));
        QVERIFY(!waitTask(repo->resumeExecution(QStringLiteral("e1"))));
        // After the end there is nothing to pause, so the call is refused.
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET state = 'completed'"));
        QVERIFY(!waitTask(repo->pauseExecution(QStringLiteral("e1"))));
    }

    void controlOutcomesKeepTheFirstSummary()
    {
        prepared({ItemState::skeleton});
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET error_summary = 'plain'"));
        // Zero failures leave an ordinary summary as it is.
        waitTask(repo->recordControlOutcome(QStringLiteral("e1"), 0, 3));
        QCOMPARE(sessionColumn(QStringLiteral("error_summary")), QStringLiteral("plain"));
        // Not paused: a refusal is not recorded.
        waitTask(repo->recordControlOutcome(QStringLiteral("e1"), 2, 5));
        QCOMPARE(sessionColumn(QStringLiteral("error_summary")), QStringLiteral("plain"));

        sql(QStringLiteral("UPDATE playlist_execution_sessions SET control_intent = 'pause'"));
        // The call takes failed before succeeded, the struct the other way round: (2, 5) is stored
        // as {5, 2}. The plain text moves into the previous summary.
        waitTask(repo->recordControlOutcome(QStringLiteral("e1"), 2, 5));
        QCOMPARE(sessionColumn(QStringLiteral("error_summary")),
                 (PlaylistExecutionControlFailure{5, 2, QStringLiteral("plain")}.toStoredSummary()));
        // A second failure replaces the counts but keeps "plain" as the previous summary, instead
        // of nesting the first failure inside the new one.
        waitTask(repo->recordControlOutcome(QStringLiteral("e1"), 1, 6));
        QCOMPARE(sessionColumn(QStringLiteral("error_summary")),
                 (PlaylistExecutionControlFailure{6, 1, QStringLiteral("plain")}.toStoredSummary()));
        // An outcome without failures unwraps the record and puts the original text back.
        waitTask(repo->recordControlOutcome(QStringLiteral("e1"), 0, 7));
        QCOMPARE(sessionColumn(QStringLiteral("error_summary")), QStringLiteral("plain"));
    }

    void refusalsCountOnlyLinkedDownloadsThatStillContradict_data()
    {
        QTest::addColumn<QString>("intent");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("recorded");
        // A refusal matters while the download still goes against the intent. A queued download
        // does not contradict a pause, and a completed one can no longer be paused.
        QTest::newRow("pause, queued") << "pause" << "queued" << false;
        QTest::newRow("pause, waiting for network") << "pause" << "waitingForNetwork" << true;
        QTest::newRow("pause, completed") << "pause" << "completed" << false;
        // For a resume the test is reversed: a download still paused contradicts it, one already
        // downloading does not.
        QTest::newRow("resume, paused") << "run" << "paused" << true;
        QTest::newRow("resume, downloading") << "run" << "downloading" << false;
    }
    void refusalsCountOnlyLinkedDownloadsThatStillContradict()
    {
        QFETCH(QString, intent);
        QFETCH(QString, status);
        QFETCH(bool, recorded);
        prepared({ItemState::skeleton});
        const qint64 linked = download(status);
        // Has the same status as the linked download but belongs to no item, so it must not count.
        const qint64 stranger = download(status);
        QVERIFY(waitTask(repo->linkDownloads({linked}, QStringLiteral("e1"), std::nullopt, std::nullopt, QStringLiteral("v0"))));
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET control_intent = ?"), {intent});
        // Three refused ids are passed, but the repeated one counts once and the stranger not at
        // all, which gives the single failure expected below.
        const bool stored = waitTask(repo->recordLinkedControlRefusals(
            QStringLiteral("e1"), playlistExecutionControlIntentFromWire(intent), {linked, linked, stranger}, 4));
        QCOMPARE(stored, recorded);
        if (recorded) {
            // In the resume row the intent started as run, so this shows that a refused resume
            // turns the execution back to paused.
            QCOMPARE(sessionColumn(QStringLiteral("control_intent")), QStringLiteral("pause"));
            QCOMPARE(sessionColumn(QStringLiteral("error_summary")),
                     (PlaylistExecutionControlFailure{4, 1, std::nullopt}.toStoredSummary()));
        }
    }

    void cancellingStopsWhatIsNotLinked()
    {
        prepared({ItemState::skeleton, ItemState::awaitingChoice, ItemState::skipped, ItemState::downloading});
        const qint64 running = download(QStringLiteral("downloading"));
        QVERIFY(waitTask(repo->linkDownloads({running}, QStringLiteral("e1"), std::nullopt, std::nullopt, QStringLiteral("v3"))));
        // Linking sets an item to queued, so the state is forced back to downloading to match its
        // download.
        sql(QStringLiteral("UPDATE playlist_execution_items SET state = 'downloading' WHERE video_id = 'v3'"));
        // Four items, none completed, three cancellable: the skeleton, the one awaiting a choice
        // and the downloading one. The skipped item has already ended.
        QCOMPARE(waitTask(repo->getCancellationSummary(QStringLiteral("e1"))),
                 (PlaylistExecutionCancellationSummary{4, 0, 3}));
        waitTask(repo->cancelExecution(QStringLiteral("e1")));
        // Items without a download are cancelled at once. v3 keeps its state because it has a
        // download that is still running, and v2 because it had already ended.
        QCOMPARE(itemState(QStringLiteral("v0")), QStringLiteral("cancelled"));
        QCOMPARE(itemState(QStringLiteral("v1")), QStringLiteral("cancelled"));
        QCOMPARE(itemState(QStringLiteral("v2")), QStringLiteral("skipped"));
        QCOMPARE(itemState(QStringLiteral("v3")), QStringLiteral("downloading"));
        QCOMPARE(sessionColumn(QStringLiteral("state")), QStringLiteral("cancelled"));
        QCOMPARE(sessionColumn(QStringLiteral("control_intent")), QStringLiteral("cancel"));

        // The download that went on running reopens the execution, paused.
        QVERIFY(waitTask(repo->retainRefusedCancellation(QStringLiteral("e1"), {running}, 2)));
        QCOMPARE(sessionColumn(QStringLiteral("state")), QStringLiteral("active"));
        QCOMPARE(sessionColumn(QStringLiteral("control_intent")), QStringLiteral("pause"));
        QVERIFY(scalar(QStringLiteral("SELECT terminal_at FROM playlist_execution_sessions")).isNull());
        // An unknown execution gives a summary of zeros and no error.
        QCOMPARE(waitTask(repo->getCancellationSummary(QStringLiteral("nothing"))), PlaylistExecutionCancellationSummary{});
    }

    void aCancellationWhoseDownloadsEndedStaysCancelled()
    {
        prepared({ItemState::queued});
        const qint64 done = download(QStringLiteral("completed"));
        QVERIFY(waitTask(repo->linkDownloads({done}, QStringLiteral("e1"), std::nullopt, std::nullopt, QStringLiteral("v0"))));
        waitTask(repo->cancelExecution(QStringLiteral("e1")));
        // The linked download had completed before the cancellation, so nothing goes on running
        // and the execution is not reopened.
        QVERIFY(!waitTask(repo->retainRefusedCancellation(QStringLiteral("e1"), {done}, 0)));
        QCOMPARE(sessionColumn(QStringLiteral("state")), QStringLiteral("cancelled"));
    }

    void linksKeepTheirOrderWithoutRepeats()
    {
        // Creates rows up to the highest id that is linked below.
        downloads(11);
        prepared({ItemState::extracting, ItemState::skeleton});
        // Ids have to be positive. With none left after filtering, the call is refused and the
        // item is not set to queued.
        QVERIFY(!waitTask(repo->linkDownloads({0, -3}, QStringLiteral("e1"), std::nullopt, std::nullopt, QStringLiteral("v0"))));
        QCOMPARE(itemState(QStringLiteral("v0")), QStringLiteral("extracting"));
        sql(QStringLiteral("UPDATE playlist_execution_items SET runtime_owner_id = 'o', runtime_attempt_id = 'a' WHERE video_id = 'v0'"));
        // The owner matches but the attempt does not; both are needed, so a late result of an
        // earlier attempt cannot link its downloads.
        QVERIFY(!waitTask(repo->linkDownloads({7}, QStringLiteral("e1"), QStringLiteral("stale"), QStringLiteral("o"), QStringLiteral("v0"))));
        // The 0 and the second 7 are dropped, leaving [7,9]. The first id also goes into
        // download_id, and the item is queued with its claim released.
        QVERIFY(waitTask(repo->linkDownloads({7, 0, 7, 9}, QStringLiteral("e1"), QStringLiteral("a"), QStringLiteral("o"), QStringLiteral("v0"))));
        QCOMPARE(scalar(QStringLiteral("SELECT download_id FROM playlist_execution_items WHERE video_id = 'v0'")).toInt(), 7);
        QCOMPARE(scalar(QStringLiteral("SELECT download_ids_json FROM playlist_execution_items WHERE video_id = 'v0'")).toText(),
                 QStringLiteral("[7,9]"));
        QCOMPARE(itemState(QStringLiteral("v0")), QStringLiteral("queued"));
        QVERIFY(scalar(QStringLiteral("SELECT runtime_owner_id FROM playlist_execution_items WHERE video_id = 'v0'")).isNull());
        QVERIFY(waitTask(repo->linkDownloads({9, 11}, QStringLiteral("e1"), std::nullopt, std::nullopt, QStringLiteral("v1"))));
        // Download 9 is linked to both items but listed once, at its first place: 7 and 9 from v0,
        // then 11 from v1.
        QCOMPARE(waitTask(repo->getLinkedDownloadIds(QStringLiteral("e1"))), (QList<qint64>{7, 9, 11}));
    }

    void reconcilingFollowsEveryDownloadOfAnItem()
    {
        downloads(4);
        prepared({ItemState::queued, ItemState::queued, ItemState::skeleton});
        QVERIFY(waitTask(repo->linkDownloads({1, 2}, QStringLiteral("e1"), std::nullopt, std::nullopt, QStringLiteral("v0"))));
        QVERIFY(waitTask(repo->linkDownloads({3}, QStringLiteral("e1"), std::nullopt, std::nullopt, QStringLiteral("v1"))));
        // Sets the link by SQL on a live watch item. Its download is reported as completed below,
        // yet the item has to stay a skeleton.
        sql(QStringLiteral("UPDATE playlist_execution_items SET download_id = 4, trigger_kind = 'liveWatch' WHERE video_id = 'v2'"));

        waitTask(repo->reconcileDownloadStates({{1, ItemState::completed}, {2, ItemState::downloading},
                                                  {3, ItemState::failed}, {4, ItemState::completed}}));
        // v0 has two downloads, completed and downloading, and the unfinished one decides.
        QCOMPARE(itemState(QStringLiteral("v0")), QStringLiteral("downloading"));
        QCOMPARE(itemState(QStringLiteral("v1")), QStringLiteral("failed"));
        QCOMPARE(itemState(QStringLiteral("v2")), QStringLiteral("skeleton"));
        // A download the map does not name keeps the item's own state in the count.
        waitTask(repo->reconcileDownloadStates({{1, ItemState::completed}}));
        QCOMPARE(itemState(QStringLiteral("v0")), QStringLiteral("downloading"));

        // As a skeleton, v2 would keep the execution open; skipped lets it end.
        sql(QStringLiteral("UPDATE playlist_execution_items SET state = 'skipped' WHERE video_id = 'v2'"));
        waitTask(repo->reconcileDownloadStates({{1, ItemState::completed}, {2, ItemState::completed}}));
        QCOMPARE(itemState(QStringLiteral("v0")), QStringLiteral("completed"));
        // v0 is completed, v1 is still failed from the first call and v2 is skipped, which
        // together make an end with errors.
        QCOMPARE(sessionColumn(QStringLiteral("state")), QStringLiteral("completed_with_errors"));
        QVERIFY(!scalar(QStringLiteral("SELECT terminal_at FROM playlist_execution_sessions")).isNull());
    }

    void reconcilingLeavesACancelledExecutionAlone()
    {
        downloads(1);
        prepared({ItemState::queued});
        QVERIFY(waitTask(repo->linkDownloads({1}, QStringLiteral("e1"), std::nullopt, std::nullopt, QStringLiteral("v0"))));
        sql(QStringLiteral("UPDATE playlist_execution_sessions SET state = 'cancelled'"));
        waitTask(repo->reconcileDownloadStates({{1, ItemState::completed}}));
        // The item still follows its download, but a cancelled session is not recalculated from
        // its items.
        QCOMPARE(itemState(QStringLiteral("v0")), QStringLiteral("completed"));
        QCOMPARE(sessionColumn(QStringLiteral("state")), QStringLiteral("cancelled"));
        // An empty map has to be accepted without an error.
        waitTask(repo->reconcileDownloadStates({}));
    }

    void deletingTakesTheItemsAlong()
    {
        prepared({ItemState::skeleton, ItemState::skeleton});
        waitTask(repo->deleteExecution(QStringLiteral("e1")));
        // Counts the whole table, so rows left without their execution would show as well.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM playlist_execution_items")).toInt(), 0);
        // Deleting an execution that is already gone has to finish without an error.
        waitTask(repo->deleteExecution(QStringLiteral("e1")));
    }
};

KORVEL_TEST_CLASS(PlaylistExecutionRepositoryTest);
#include "tst_playlist_execution_repository.moc"
