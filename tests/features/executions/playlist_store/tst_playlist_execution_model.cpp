/*
 * Checks the value logic of playlist executions without a repository or stored rows: reading and
 * writing stored texts, deriving group ids, choosing what retry and cancel offer, and folding item
 * states into one. The table-driven tests come in pairs, where a `_data` slot fills named columns
 * and Qt Test then runs the slot of the same name once per row. Enums cross these tables as int
 * and are cast back in the test body. The class has no fields, so the order of the slots does not
 * matter.
 */
#include "features/executions/data/playlist_store/playlist_execution_rows.h"
#include "features/executions/data/playlist_store/playlist_execution_item_rows.h"
#include "features/executions/data/playlist_store/playlist_execution_store.h"
#include "features/playlists/domain/playlist_execution_cancel_question.h"
#include "../../playlists/playlist_test_metatypes.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

using State = PlaylistExecutionState;
using ItemState = PlaylistExecutionItemState;

class PlaylistExecutionModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An unrecognised text is not an error in these cases: both kinds of state fall back to
    // failed, the selection mode to explicitSelection and the control intent to run.
    void storedTextsReadBackExactly()
    {
        // Spelling is not uniform within one enum: awaitingChoice is stored in camel case,
        // completed_with_errors with underscores. The other form of either one reads as failed, so
        // converting enumerator names by a single rule would misread stored rows.
        QCOMPARE(playlistExecutionStateFromWire(QStringLiteral("awaitingChoice")), State::awaitingChoice);
        QCOMPARE(playlistExecutionStateFromWire(QStringLiteral("awaiting_choice")), State::failed);
        QCOMPARE(playlistExecutionStateFromWire(QStringLiteral("completed_with_errors")), State::completedWithErrors);
        QCOMPARE(playlistExecutionStateFromWire(QStringLiteral("completedWithErrors")), State::failed);
        QCOMPARE(toWireName(State::awaitingChoice), QStringLiteral("awaitingChoice"));
        QCOMPARE(playlistExecutionItemStateFromWire(QStringLiteral("awaitingChoice")), ItemState::awaitingChoice);
        QCOMPARE(playlistExecutionItemStateFromWire(QStringLiteral("awaiting_choice")), ItemState::failed);
        QCOMPARE(playlistExecutionItemStateFromWire(QStringLiteral("post_processing")), ItemState::postProcessing);
        QCOMPARE(toWireName(ItemState::postProcessing), QStringLiteral("post_processing"));
        QCOMPARE(playlistExecutionSelectionModeFromWire(QStringLiteral("entire_playlist")),
                 PlaylistExecutionSelectionMode::entirePlaylist);
        QCOMPARE(playlistExecutionSelectionModeFromWire(QStringLiteral("entirePlaylist")),
                 PlaylistExecutionSelectionMode::explicitSelection);
        // Matching is case-sensitive, so "Pause" does not pause.
        QCOMPARE(playlistExecutionControlIntentFromWire(QStringLiteral("Pause")), PlaylistExecutionControlIntent::run);
    }

    void downloadGroupIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<std::optional<QString>>("playlist");
        QTest::addColumn<QString>("group");
        // The id is lowercased, loses its hyphen and is padded with zeros on the right to 16
        // digits: 0A1b-2c becomes 0a1b2c and then 0a1b2c0000000000. The spaces around the playlist
        // id are trimmed.
        QTest::newRow("selection") << "0A1b-2c" << "fixed_collection" << std::optional(QStringLiteral(" PL1 "))
                                   << "PL1__sel_0a1b2c0000000000";
        // Without a playlist the id is used as it is, with its capital and its hyphen.
        QTest::newRow("no playlist") << "0A1b-2c" << "fixed_collection" << std::optional<QString>() << "batch_0A1b-2c";
        // The source kind goes before the playlist: PL1 is set here but does not appear in the
        // group.
        QTest::newRow("hero") << "hero-7" << "single_media" << std::optional(QStringLiteral("PL1")) << "single_hero-7";
        // Only ASCII digits are hexadecimal, whatever else counts as a digit.
        QTest::newRow("other digits") << QStringLiteral("\u0663ab") << "fixed_collection"
                                      << std::optional(QStringLiteral("PL"))
                                      << "PL__sel_ab00000000000000";
    }
    void downloadGroupIds()
    {
        QFETCH(QString, id);
        QFETCH(QString, kind);
        QFETCH(std::optional<QString>, playlist);
        PlaylistExecutionSession s;
        s.id = id;
        s.sourceKind = kind;
        s.sourcePlaylistId = playlist;
        QTEST(s.downloadGroupId(), "group");
    }

    void controlFailureText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("valid");
        // The lowest accepted counts: succeeded may be 0, but failed must be at least 1.
        QTest::newRow("least") << R"({"localizationKey":"batchOps.partialFailure","succeeded":0,"failed":1})" << true;
        // An explicit null reads like an absent previous summary, while a number in its place
        // makes the whole text invalid.
        QTest::newRow("null previous")
            << R"({"localizationKey":"batchOps.partialFailure","succeeded":0,"failed":1,"previousErrorSummary":null})"
            << true;
        QTest::newRow("failed 0") << R"({"localizationKey":"batchOps.partialFailure","succeeded":0,"failed":0})" << false;
        QTest::newRow("succeeded -1") << R"({"localizationKey":"batchOps.partialFailure","succeeded":-1,"failed":1})"
                                      << false;
        // Counts are not converted from text, so "2" is refused although it looks like a valid
        // number.
        QTest::newRow("failed as text") << R"({"localizationKey":"batchOps.partialFailure","succeeded":0,"failed":"2"})"
                                        << false;
        QTest::newRow("numeric previous")
            << R"({"localizationKey":"batchOps.partialFailure","succeeded":0,"failed":1,"previousErrorSummary":5})"
            << false;
        QTest::newRow("other key") << R"({"localizationKey":"x","succeeded":0,"failed":1})" << false;
        // The stored summary can also be a plain error text, so input that is not JSON must give
        // an empty result instead of an error.
        QTest::newRow("plain text") << "network_error" << false;
    }
    void controlFailureText()
    {
        QFETCH(QString, stored);
        QFETCH(bool, valid);
        QCOMPARE(PlaylistExecutionControlFailure::fromStoredSummary(stored).has_value(), valid);
    }

    void controlFailureRoundTrip()
    {
        // The field order is succeeded, failed, previous summary: {2, 3} is written as succeeded 2
        // and failed 3.
        const PlaylistExecutionControlFailure bare{2, 3, std::nullopt};
        QVERIFY(!bare.toStoredSummary().contains(QStringLiteral("previousErrorSummary")));
        // Comparing the whole text makes the order of the keys and the compact form part of the
        // stored format.
        QCOMPARE(bare.toStoredSummary(),
                 QStringLiteral(R"({"localizationKey":"batchOps.partialFailure","succeeded":2,"failed":3})"));
        const PlaylistExecutionControlFailure withPrevious{0, 1, QStringLiteral("boom")};
        // The left side is an optional, and an empty one differs from any value, so this also
        // fails when the text cannot be parsed.
        QCOMPARE(PlaylistExecutionControlFailure::fromStoredSummary(withPrevious.toStoredSummary()), withPrevious);

        PlaylistExecutionSession cancelled;
        cancelled.state = State::cancelled;
        cancelled.errorSummary = withPrevious.toStoredSummary();
        // The state is looked at as well as the text: the same summary is hidden while the session
        // is cancelled and readable again once it is active.
        QVERIFY(!cancelled.controlFailure());
        cancelled.state = State::active;
        QCOMPARE(cancelled.controlFailure(), withPrevious);
    }

    void retryOffers_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("organization");
        QTest::addColumn<bool>("retryable");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<int>("target");
        using T = PlaylistExecutionRetryTarget;
        // For a completed execution the retryable flag decides; the next row differs in that flag
        // alone.
        QTest::newRow("completed") << int(State::completed) << "ready" << false << false << int(T::failedItems);
        QTest::newRow("completed with failed items") << int(State::completed) << "ready" << true << true << int(T::failedItems);
        // Errors are reason enough for an offer, so it is made even with the flag false. The
        // cancelled row behaves alike but aims at the cancelled items.
        QTest::newRow("with errors") << int(State::completedWithErrors) << "ready" << false << true << int(T::failedItems);
        QTest::newRow("running") << int(State::active) << "ready" << true << false << int(T::failedItems);
        QTest::newRow("cancelled") << int(State::cancelled) << "ready" << false << true << int(T::cancelledItems);
        // An organisation problem goes before the active state, which gives no offer in the
        // "running" row, and it also switches the target.
        QTest::newRow("organisation") << int(State::active) << "needs_attention" << false << true << int(T::organization);
    }
    void retryOffers()
    {
        QFETCH(int, state);
        QFETCH(QString, organization);
        QFETCH(bool, retryable);
        PlaylistExecutionSession s;
        s.state = State(state);
        s.organizationState = organization;
        QTEST(s.shouldOfferRetry(retryable), "offered");
        QTEST(int(s.retryTarget()), "target");
    }

    void listsReadLeniently()
    {
        // The direct id 5 comes first, then 3 is taken once; -1 is not positive, "x" is not a
        // number and the last 5 is already in the list.
        QCOMPARE(PlaylistExecutionItemRows::linkedDownloadIds(5, QStringLiteral(R"([3, 3, -1, "x", 5])")),
                 (QList<qint64>{5, 3}));
        // Broken JSON is dropped as a whole, including the readable 6, and the direct id remains.
        QCOMPARE(PlaylistExecutionItemRows::linkedDownloadIds(5, QStringLiteral("[6, oops")), (QList<qint64>{5}));
        // A direct id of 0 stands for no download and is left out of the list.
        QCOMPARE(PlaylistExecutionItemRows::linkedDownloadIds(0, QStringLiteral("[6]")), (QList<qint64>{6}));
        QCOMPARE(PlaylistExecutionRows::decodeIdList(QStringLiteral(R"(["a", 1, "b"])")),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(PlaylistExecutionRows::decodeIdList(QStringLiteral(R"({"a": 1})")), QStringList());
        // An empty list is encoded as no value, not as "[]".
        QCOMPARE(PlaylistExecutionRows::encodeIdList({}), std::optional<QString>());
    }

    void cancelQuestions_data()
    {
        using Opt = std::optional<qint64>;
        QTest::addColumn<QList<qint64>>("counts"); // items, completed, cancellable
        QTest::addColumn<int>("mode");
        QTest::addColumn<Opt>("reported");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<Opt>("remaining");
        QTest::addColumn<Opt>("total");
        const int entire = int(PlaylistExecutionSelectionMode::entirePlaylist);
        const int picked = int(PlaylistExecutionSelectionMode::explicitSelection);
        QTest::newRow("items left") << QList<qint64>{5, 2, 3} << entire << Opt() << true << Opt(3) << Opt(5);
        // Items exist but none can be cancelled, so there is nothing to ask, whatever total was
        // reported.
        QTest::newRow("all finished") << QList<qint64>{4, 4, 0} << entire << Opt(9) << false << Opt() << Opt();
        // Before any item is written, the reported total serves as both the remaining and the
        // total count.
        QTest::newRow("not listed yet") << QList<qint64>{0, 0, 0} << entire << Opt(12) << true << Opt(12) << Opt(12);
        // A missing total leaves the numbers empty but does not suppress the question.
        QTest::newRow("no totals") << QList<qint64>{0, 0, 0} << entire << Opt() << true << Opt() << Opt();
        // The two ids set in the test body give 2 and override the reported 40. The other rows
        // carry the same ids but use the entire playlist, where they have no effect.
        QTest::newRow("picked videos") << QList<qint64>{0, 0, 0} << picked << Opt(40) << true << Opt(2) << Opt(2);
    }
    void cancelQuestions()
    {
        QFETCH(QList<qint64>, counts);
        QFETCH(int, mode);
        QFETCH(std::optional<qint64>, reported);
        QFETCH(bool, asked);
        PlaylistExecutionSession s;
        s.selectionMode = PlaylistExecutionSelectionMode(mode);
        s.selectedVideoIds = {QStringLiteral("a"), QStringLiteral("b")};
        s.reportedTotal = reported;
        const auto question = playlistExecutionCancelQuestion(s, {counts[0], counts[1], counts[2]});
        QCOMPARE(question.has_value(), asked);
        // A row without a question has no numbers to compare; whether one was due is already
        // checked above.
        if (question) {
            QTEST(question->remaining, "remaining");
            QTEST(question->total, "total");
            QCOMPARE(question->completed, counts[1]);
        }
    }

    void stateAggregates_data()
    {
        QTest::addColumn<QList<int>>("items");
        QTest::addColumn<int>("downloads");
        QTest::addColumn<int>("execution");
        using I = ItemState;
        const auto list = [](std::initializer_list<I> states) {
            QList<int> out;
            for (const I s : states)
                out << int(s);
            return out;
        };
        // Skipped items count as done, so they neither spoil a completed result nor, on their own,
        // turn it into a failure.
        QTest::newRow("completed and skipped") << list({I::completed, I::skipped}) << int(I::completed) << int(State::completed);
        QTest::newRow("all skipped") << list({I::skipped, I::skipped}) << int(I::completed) << int(State::completed);
        QTest::newRow("completed and cancelled") << list({I::completed, I::cancelled}) << int(I::cancelled)
                                                 << int(State::completedWithErrors);
        // With no completed item beside it, a cancelled one makes the execution failed instead of
        // completedWithErrors.
        QTest::newRow("only cancelled") << list({I::cancelled}) << int(I::cancelled) << int(State::failed);
        QTest::newRow("one needs attention") << list({I::completed, I::needsAttention, I::failed})
                                             << int(I::needsAttention) << int(State::needsAttention);
        QTest::newRow("missed with completed") << list({I::missed, I::completed}) << int(I::missed)
                                               << int(State::completedWithErrors);
        // The two expectations see different lists: downloads are folded from all three states,
        // the execution from completed and failed, because the unfinished one is filtered out
        // first.
        QTest::newRow("downloading wins") << list({I::completed, I::failed, I::downloading}) << int(I::downloading)
                                          << int(State::completedWithErrors);
        QTest::newRow("choice among finished") << list({I::awaitingChoice, I::completed}) << int(I::awaitingChoice)
                                               << int(State::completed);
    }
    void stateAggregates()
    {
        QFETCH(QList<int>, items);
        QList<ItemState> states;
        for (const int s : items)
            states << ItemState(s);
        QTEST(int(aggregateDownloadState(states)), "downloads");
        // deriveTerminalExecutionState is given finished items alone, so an item still awaiting a
        // choice must be removed before the call.
        QList<ItemState> finished;
        for (const ItemState s : states)
            if (isTerminal(s))
                finished << s;
        QTEST(int(PlaylistExecutionStore::deriveTerminalExecutionState(finished)), "execution");
    }
};

// Q_OBJECT in a .cpp file needs the generated moc source included in that same file, after the
// class definition.
KORVEL_TEST_CLASS(PlaylistExecutionModelTest);
#include "tst_playlist_execution_model.moc"
