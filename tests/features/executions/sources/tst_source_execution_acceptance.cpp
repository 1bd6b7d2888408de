/*
 * Drives the repository's acceptance of source executions, alone and in batches, and checks both
 * the answer and the rows left in the database. Tests start from a valid two-item acceptance,
 * change one aspect, and expect a fresh store, a replay of the stored execution, or a conflict
 * code. Row counts after a refusal show that nothing was partly written. Data-driven tests pass
 * the change as a function, which is applied to a new acceptance for each row.
 */
#include "execution_tables.h"
#include "features/executions/data/source_store/source_execution_repository.h"
#include "features/source_execution/domain/source_execution_acceptance_conflict.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <functional>

using namespace korvel;
using namespace korvel::test;

namespace {

using Change = std::function<void(SourceExecutionAcceptance&)>;

// The short and canonical URLs differ on purpose, so a test can tell which one landed in raw_url
// and which in canonical_url.
SourceExecutionAcceptedItem acceptedVideo(const QString& id, int position)
{
    SourceExecutionAcceptedItem item;
    item.platform = VideoPlatform::youtube;
    item.canonicalMediaId = id;
    item.url = QStringLiteral("https://youtu.be/") + id;
    item.canonicalUrl = QStringLiteral("https://www.youtube.com/watch?v=") + id;
    item.position = position;
    item.title = QStringLiteral("Video ") + id;
    return item;
}

// The valid starting point of the tests: items "a" and "b" at positions 0 and 1. The reported
// total of 40 differs from the two accepted items, so a mix-up of the totals would show.
SourceExecutionAcceptance channelAcceptance(const QString& executionId = QStringLiteral("e1"),
                                            const QString& submissionId = QStringLiteral("s1"))
{
    SourceExecutionAcceptance a;
    a.executionId = executionId;
    a.submissionId = submissionId;
    a.sourceKind = SourceKind::channel;
    a.sourcePlatform = VideoPlatform::youtube;
    a.canonicalSourceId = QStringLiteral("UC1");
    a.sourceUrl = QStringLiteral("https://www.youtube.com/@maker");
    a.title = QStringLiteral("Maker");
    a.thumbnail = QStringLiteral("https://example.com/a.jpg");
    a.reportedTotal = 40;
    a.defaultPresetJson = QStringLiteral("{\"id\":\"best\"}");
    a.organization.destinationPath = QStringLiteral("/media/videos");
    a.items = {acceptedVideo(QStringLiteral("a"), 0), acceptedVideo(QStringLiteral("b"), 1)};
    return a;
}

// Member "2" becomes execution "e2" with submission "s2". Members share the media ids "a" and "b",
// since an item identity has to be unique only within one execution.
SourceExecutionAcceptance batchMember(const QString& n, const QString& batchId = QStringLiteral("batch"))
{
    SourceExecutionAcceptance a = channelAcceptance(QStringLiteral("e") + n, QStringLiteral("s") + n);
    a.batchSubmissionId = batchId;
    return a;
}

// Waits for the task and returns the code of an acceptance conflict, or an empty string if the
// task succeeds. Any other exception passes through and fails the calling test.
template <class T>
QString conflictOf(QCoro::Task<T> task)
{
    try {
        waitTask(std::move(task));
    } catch (const SourceExecutionAcceptanceConflict& conflict) {
        return conflict.code();
    }
    return QString();
}

} // namespace

// Holds no state between tests: each one that needs a database makes its own ExecutionTables, so
// ids such as "e1" can be reused freely.
class SourceExecutionAcceptanceTest : public QObject {
    Q_OBJECT

    qint64 count(ExecutionTables& t, const QString& table)
    {
        // The table name is joined into the text because it cannot be bound as an argument.
        return t.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }

private Q_SLOTS:
    void storesSessionAndItemsWaitingForPreparation()
    {
        ExecutionTables t;
        SourceExecutionAcceptance a = channelAcceptance();
        // Even a channel may come without a canonical id; the column must then be null, not an
        // empty text.
        a.canonicalSourceId.reset();
        // A name with content turns create_folder on and is stored with its blanks, while the
        // blank-only playlist name below leaves create_player_playlist at 0.
        a.organization.requestedCollectionName = QStringLiteral(" Maker ");
        a.organization.requestedPlayerPlaylistName = QStringLiteral("  ");
        a.requestedAction = SourceExecutionRequestedAction::watchLive;
        a.items[0].triggerKind = SourceExecutionTriggerKind::liveWatch;
        a.items[0].liveStatus = QStringLiteral("is_upcoming");
        a.items[0].scheduledStartAt = t.now().addSecs(3600);
        // Without a canonical URL, the item's plain URL must be stored in its place.
        a.items[1].canonicalUrl.reset();
        a.items[1].requestedPresetJson = QStringLiteral("{\"id\":\"audio\"}");

        // The temporary repository lives until the end of this full expression, and waitTask has
        // finished the task by then.
        const SourceExecutionAcceptanceResult result = waitTask(SourceExecutionRepository(t.db).acceptExplicit(a));
        // The second field tells whether the answer is a replay; false means the execution was
        // stored by this call.
        QCOMPARE(result, (SourceExecutionAcceptanceResult{QStringLiteral("e1"), false}));

        // Expected session columns by name. A default SqlValue stands for null, so columns that
        // must stay unset are checked as well.
        const QList<std::pair<QString, SqlValue>> session{
            {QStringLiteral("source_kind"), QStringLiteral("channel")},
            {QStringLiteral("source_platform"), QStringLiteral("youtube")},
            {QStringLiteral("canonical_source_id"), SqlValue()},
            {QStringLiteral("source_playlist_id"), SqlValue()},
            {QStringLiteral("canonical_source_url"), QStringLiteral("https://www.youtube.com/@maker")},
            {QStringLiteral("submission_id"), QStringLiteral("s1")},
            {QStringLiteral("batch_submission_id"), SqlValue()},
            {QStringLiteral("reported_total"), 40},
            {QStringLiteral("resolved_total"), 2},
            {QStringLiteral("accepted_item_count"), 2},
            {QStringLiteral("state"), QStringLiteral("preparing")},
            {QStringLiteral("selection_mode"), QStringLiteral("explicit")},
            {QStringLiteral("selected_video_ids_json"), QStringLiteral("[\"a\",\"b\"]")},
            {QStringLiteral("create_folder"), 1},
            {QStringLiteral("create_player_playlist"), 0},
            {QStringLiteral("requested_collection_name"), QStringLiteral(" Maker ")},
            {QStringLiteral("history_projection"), QStringLiteral("group")},
            {QStringLiteral("requested_action"), QStringLiteral("watch_live")},
            {QStringLiteral("control_intent"), QStringLiteral("run")},
            {QStringLiteral("organization_state"), QStringLiteral("pending")},
            {QStringLiteral("created_at"), t.now()},
        };
        // The column name is the failure message, because the loop would otherwise not show which
        // entry differed.
        for (const auto& [column, expected] : session)
            QVERIFY2(t.sessionValue(column) == expected, qPrintable(column));

        const qint64 now = t.now().toSecsSinceEpoch();
        QCOMPARE(t.item(QStringLiteral("state"), QStringLiteral("a")), QStringLiteral("skeleton"));
        QCOMPARE(t.item(QStringLiteral("trigger_kind"), QStringLiteral("a")), QStringLiteral("liveWatch"));
        // The first probe is due at acceptance, even though the stream is scheduled an hour later.
        QCOMPARE(t.itemValue(QStringLiteral("next_probe_at"), QStringLiteral("a")).toInt(), now);
        // The deadline is seven days of 86400 seconds after acceptance; it does not count from the
        // scheduled start.
        QCOMPARE(t.itemValue(QStringLiteral("watch_deadline_at"), QStringLiteral("a")).toInt(), now + 604800);
        QCOMPARE(t.itemValue(QStringLiteral("scheduled_start_at"), QStringLiteral("a")).toInt(), now + 3600);
        QCOMPARE(t.item(QStringLiteral("raw_url"), QStringLiteral("a")), QStringLiteral("https://youtu.be/a"));
        QCOMPARE(t.item(QStringLiteral("trigger_kind"), QStringLiteral("b")), QStringLiteral("immediate"));
        // An immediate item has nothing to watch for, so both probe times stay null.
        QVERIFY(t.itemValue(QStringLiteral("next_probe_at"), QStringLiteral("b")).isNull());
        QVERIFY(t.itemValue(QStringLiteral("watch_deadline_at"), QStringLiteral("b")).isNull());
        QCOMPARE(t.item(QStringLiteral("canonical_url"), QStringLiteral("b")), QStringLiteral("https://youtu.be/b"));
        QCOMPARE(t.item(QStringLiteral("requested_preset_json"), QStringLiteral("b")),
                 QStringLiteral("{\"id\":\"audio\"}"));
        QCOMPARE(t.item(QStringLiteral("canonical_media_id"), QStringLiteral("b")), QStringLiteral("b"));
        QCOMPARE(t.itemValue(QStringLiteral("position"), QStringLiteral("b")).toInt(), 1);
    }

    // One media id on two platforms is two items: both are stored, the later
    // keyed by its platform, and a second delivery still matches them.
    void oneMediaIdOnTwoPlatformsKeepsBothItems()
    {
        ExecutionTables t;
        SourceExecutionAcceptance a = channelAcceptance();
        // Same media id as the first item but another platform, at the free position 2 so that the
        // position check passes.
        SourceExecutionAcceptedItem other = acceptedVideo(QStringLiteral("a"), 2);
        other.platform = VideoPlatform::tiktok;
        other.url = QStringLiteral("https://www.tiktok.com/@maker/video/a");
        other.canonicalUrl.reset();
        a.items.append(other);

        QCOMPARE(waitTask(SourceExecutionRepository(t.db).acceptExplicit(a)),
                 (SourceExecutionAcceptanceResult{QStringLiteral("e1"), false}));
        QCOMPARE(count(t, QStringLiteral("playlist_execution_items")), qint64(3));
        // The first item keeps the plain id as its key. The second is stored as "tiktok:a", while
        // its canonical_media_id column still holds "a".
        QCOMPARE(t.item(QStringLiteral("source_platform"), QStringLiteral("a")), QStringLiteral("youtube"));
        QCOMPARE(t.item(QStringLiteral("source_platform"), QStringLiteral("tiktok:a")), QStringLiteral("tiktok"));
        QCOMPARE(t.item(QStringLiteral("canonical_media_id"), QStringLiteral("tiktok:a")), QStringLiteral("a"));
        QCOMPARE(t.item(QStringLiteral("raw_url"), QStringLiteral("tiktok:a")), other.url);
        // The replay has to derive the same platform key again; comparing plain media ids alone
        // would not match the third row.
        QCOMPARE(waitTask(SourceExecutionRepository(t.db).acceptExplicit(a)),
                 (SourceExecutionAcceptanceResult{QStringLiteral("e1"), true}));
    }

    void sameSubmissionAgainReturnsTheStoredExecution()
    {
        ExecutionTables t;
        SourceExecutionRepository repository(t.db);
        SourceExecutionAcceptance a = channelAcceptance();
        // A live watch gets probe times derived from the acceptance time, which makes the replay
        // below depend on the clock.
        a.items[0].triggerKind = SourceExecutionTriggerKind::liveWatch;
        a.items[0].scheduledStartAt = t.now().addSecs(90);
        QCOMPARE(waitTask(repository.acceptExplicit(a)).replayed, false);
        // Replayed later: the stored probe times are compared with the row's own acceptance time.
        t.clock->advance(std::chrono::minutes(5));
        // Title, thumbnail and reported total may change between deliveries without making it
        // another payload. The stored values win, so the title stays "Maker".
        a.title = QStringLiteral("Renamed");
        a.thumbnail.reset();
        a.reportedTotal = 41;
        QCOMPARE(waitTask(repository.acceptExplicit(a)), (SourceExecutionAcceptanceResult{QStringLiteral("e1"), true}));
        QCOMPARE(count(t, QStringLiteral("playlist_execution_sessions")), 1);
        QCOMPARE(count(t, QStringLiteral("playlist_execution_items")), 2);
        QCOMPARE(t.session(QStringLiteral("title")), QStringLiteral("Maker"));
    }

    void differentPayloadUnderKnownSubmissionIsRefused_data()
    {
        QTest::addColumn<Change>("change");
        // The lambda is wrapped in Change because a data row's value must have exactly the type
        // declared for its column.
        QTest::newRow("one more item") << Change([](SourceExecutionAcceptance& a) {
            // Position 2 is free and "c" is new, so the item is valid in itself and only the
            // comparison with the stored rows can refuse it.
            a.items << acceptedVideo(QStringLiteral("c"), 2);
        });
        QTest::newRow("another preset")
            << Change([](SourceExecutionAcceptance& a) { a.defaultPresetJson = QStringLiteral("{}"); });
        QTest::newRow("another destination")
            << Change([](SourceExecutionAcceptance& a) { a.organization.destinationPath = QStringLiteral("/other"); });
        // A known submission is bound to its execution id; sending "s1" with "e2" is a conflict,
        // not a second execution.
        QTest::newRow("another execution id")
            << Change([](SourceExecutionAcceptance& a) { a.executionId = QStringLiteral("e2"); });
        QTest::newRow("items reordered") << Change([](SourceExecutionAcceptance& a) {
            // Only the media ids trade places. Positions and URLs stay, and no identity occurs
            // twice, so the refusal must come from comparing items position by position.
            a.items[0].canonicalMediaId = QStringLiteral("b");
            a.items[1].canonicalMediaId = QStringLiteral("a");
        });
        QTest::newRow("item preset") << Change([](SourceExecutionAcceptance& a) {
            a.items[1].requestedPresetJson = QStringLiteral("{}");
        });
    }
    void differentPayloadUnderKnownSubmissionIsRefused()
    {
        QFETCH(Change, change);
        ExecutionTables t;
        SourceExecutionRepository repository(t.db);
        // Stores the unchanged acceptance first; the changed one below reuses its submission id
        // "s1".
        waitTask(repository.acceptExplicit(channelAcceptance()));
        SourceExecutionAcceptance changed = channelAcceptance();
        change(changed);
        QCOMPARE(conflictOf(repository.acceptExplicit(changed)),
                 QStringLiteral("submission_id_reused_with_different_payload"));
        // The refused delivery must leave the stored session and its two items as the only rows.
        QCOMPARE(count(t, QStringLiteral("playlist_execution_sessions")), 1);
        QCOMPARE(count(t, QStringLiteral("playlist_execution_items")), 2);
    }

    void laterWorkOnAnItemEndsTheReplay()
    {
        ExecutionTables t;
        SourceExecutionRepository repository(t.db);
        waitTask(repository.acceptExplicit(channelAcceptance()));
        // Simulates later work on the item. The same payload is then refused, because a replay
        // needs the rows to look as they did right after acceptance.
        t.sql(QStringLiteral("UPDATE playlist_execution_items SET flat_metadata_json = '{}' WHERE video_id = 'b'"));
        QCOMPARE(conflictOf(repository.acceptExplicit(channelAcceptance())),
                 QStringLiteral("submission_id_reused_with_different_payload"));
    }

    void validation_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("code");
        // An id made only of spaces counts as blank, just like an empty one.
        QTest::newRow("blank execution id")
            << Change([](SourceExecutionAcceptance& a) { a.executionId = QStringLiteral("   "); })
            << QStringLiteral("execution_and_submission_ids_are_required");
        QTest::newRow("blank submission id")
            << Change([](SourceExecutionAcceptance& a) { a.submissionId = QString(); })
            << QStringLiteral("execution_and_submission_ids_are_required");
        QTest::newRow("no items") << Change([](SourceExecutionAcceptance& a) { a.items.clear(); })
                                  << QStringLiteral("empty_selection");
        QTest::newRow("blank url") << Change([](SourceExecutionAcceptance& a) { a.items[1].url = QStringLiteral(" "); })
                                   << QStringLiteral("item_identity_and_url_are_required");
        // Both items are on the same platform here, so the shared media id is a true duplicate.
        QTest::newRow("same identity twice") << Change([](SourceExecutionAcceptance& a) {
            a.items[1].canonicalMediaId = QStringLiteral("a");
        }) << QStringLiteral("duplicate_item_identity");
        QTest::newRow("same position twice") << Change([](SourceExecutionAcceptance& a) { a.items[1].position = 0; })
                                             << QStringLiteral("invalid_or_duplicate_item_position");
        QTest::newRow("negative position") << Change([](SourceExecutionAcceptance& a) { a.items[0].position = -1; })
                                           << QStringLiteral("invalid_or_duplicate_item_position");
        // Positions 0 and 7 are accepted: they must be unique and not negative, but need not be
        // consecutive. The empty code marks a row that expects success.
        QTest::newRow("gaps in positions") << Change([](SourceExecutionAcceptance& a) { a.items[1].position = 7; })
                                           << QString();
        // "a" and "a " are two identities, since the trailing blank is not removed before
        // comparing.
        QTest::newRow("identity compared untrimmed") << Change([](SourceExecutionAcceptance& a) {
            a.items[1].canonicalMediaId = QStringLiteral("a ");
        }) << QString();
    }
    void validation()
    {
        QFETCH(Change, change);
        QFETCH(QString, code);
        ExecutionTables t;
        SourceExecutionAcceptance a = channelAcceptance();
        change(a);
        QCOMPARE(conflictOf(SourceExecutionRepository(t.db).acceptExplicit(a)), code);
        // An accepted row stores one session; a refused one must leave none behind.
        QCOMPARE(count(t, QStringLiteral("playlist_execution_sessions")), code.isEmpty() ? 1 : 0);
    }

    void batchRefusals_data()
    {
        QTest::addColumn<QList<SourceExecutionAcceptance>>("batch");
        QTest::addColumn<QString>("code");
        QTest::newRow("empty") << QList<SourceExecutionAcceptance>{} << QStringLiteral("empty_batch");
        SourceExecutionAcceptance unbatched = batchMember(QStringLiteral("2"));
        unbatched.batchSubmissionId.reset();
        QTest::newRow("one without batch id") << QList{batchMember(QStringLiteral("1")), unbatched}
                                              << QStringLiteral("batch_submission_id_must_be_shared");
        QTest::newRow("two batch ids") << QList{batchMember(QStringLiteral("1")),
                                                batchMember(QStringLiteral("2"), QStringLiteral("other"))}
                                       << QStringLiteral("batch_submission_id_must_be_shared");
        // Execution "e1" occurs twice while the submissions "s1" and "s2" differ, so one shared id
        // is enough for the refusal.
        SourceExecutionAcceptance sameExecution = batchMember(QStringLiteral("2"));
        sameExecution.executionId = QStringLiteral("e1");
        QTest::newRow("shared execution id") << QList{batchMember(QStringLiteral("1")), sameExecution}
                                             << QStringLiteral("duplicate_batch_execution_or_submission_id");
        // The first member is valid and comes before the invalid one, yet the test expects no
        // session: one bad member refuses the whole batch.
        SourceExecutionAcceptance invalid = batchMember(QStringLiteral("2"));
        invalid.items.clear();
        QTest::newRow("a member fails validation") << QList{batchMember(QStringLiteral("1")), invalid}
                                                   << QStringLiteral("empty_selection");
    }
    void batchRefusals()
    {
        QFETCH(QList<SourceExecutionAcceptance>, batch);
        QFETCH(QString, code);
        ExecutionTables t;
        QCOMPARE(conflictOf(SourceExecutionRepository(t.db).acceptExplicitBatch(batch)), code);
        QCOMPARE(count(t, QStringLiteral("playlist_execution_sessions")), 0);
    }

    void batchStoresAllWithTrimmedSharedId()
    {
        ExecutionTables t;
        SourceExecutionRepository repository(t.db);
        // "batch" and "batch " count as the same shared id once trimmed, but each session keeps
        // the text it was sent with.
        const QList<SourceExecutionAcceptance> batch{batchMember(QStringLiteral("1")),
                                                     batchMember(QStringLiteral("2"), QStringLiteral("batch "))};
        const QList<SourceExecutionAcceptanceResult> results = waitTask(repository.acceptExplicitBatch(batch));
        QCOMPARE(results, (QList<SourceExecutionAcceptanceResult>{{QStringLiteral("e1"), false},
                                                                   {QStringLiteral("e2"), false}}));
        QCOMPARE(t.session(QStringLiteral("batch_submission_id"), QStringLiteral("e2")), QStringLiteral("batch "));
        // Two members with two items each. The same media ids in both executions do not collide.
        QCOMPARE(count(t, QStringLiteral("playlist_execution_items")), 4);
    }

    void batchReplaysStoredMembersAndInsertsTheRest()
    {
        ExecutionTables t;
        SourceExecutionRepository repository(t.db);
        // Stores member 1 alone, so the next batch mixes one known and one new submission.
        waitTask(repository.acceptExplicitBatch({batchMember(QStringLiteral("1"))}));
        const QList<SourceExecutionAcceptanceResult> results = waitTask(
            repository.acceptExplicitBatch({batchMember(QStringLiteral("2")), batchMember(QStringLiteral("1"))}));
        // Results follow the order of the request, not of storage: new "e2" comes first, then the
        // replayed "e1".
        QCOMPARE(results, (QList<SourceExecutionAcceptanceResult>{{QStringLiteral("e2"), false},
                                                                   {QStringLiteral("e1"), true}}));
        QCOMPARE(count(t, QStringLiteral("playlist_execution_sessions")), 2);
    }

    void batchConflictStoresNothingOfTheBatch_data()
    {
        QTest::addColumn<bool>("reusedSubmission");
        QTest::newRow("submission reused with another payload") << true;
        QTest::newRow("execution id taken by another submission") << false;
    }
    void batchConflictStoresNothingOfTheBatch()
    {
        QFETCH(bool, reusedSubmission);
        ExecutionTables t;
        SourceExecutionRepository repository(t.db);
        // Takes submission "s3" under the execution id "stored", so each data row can collide with
        // one of the two.
        waitTask(repository.acceptExplicit(channelAcceptance(QStringLiteral("stored"), QStringLiteral("s3"))));
        // As built, this is "e3" with "s3": a known submission with another payload. The other row
        // swaps in the taken execution id and an unused submission, so the lookup by submission
        // finds nothing.
        SourceExecutionAcceptance third = batchMember(QStringLiteral("3"));
        if (!reusedSubmission) {
            third.executionId = QStringLiteral("stored");
            third.submissionId = QStringLiteral("fresh");
        }
        // The colliding member comes last, after two valid ones, so rows already written for "e1"
        // and "e2" would show up in the counts below.
        const std::exception_ptr failure = failureOf(
            repository.acceptExplicitBatch({batchMember(QStringLiteral("1")), batchMember(QStringLiteral("2")), third}));
        QVERIFY(failure);
        // Only a reused submission has its conflict code checked. For a taken execution id the
        // test requires a failure but does not fix its kind.
        if (reusedSubmission)
            QCOMPARE(conflictOf(repository.acceptExplicitBatch({third})),
                     QStringLiteral("submission_id_reused_with_different_payload"));
        // The one session and two items left are those of "stored"; the refused batches added
        // nothing.
        QCOMPARE(count(t, QStringLiteral("playlist_execution_sessions")), 1);
        QCOMPARE(count(t, QStringLiteral("playlist_execution_items")), 2);
    }
};

KORVEL_TEST_CLASS(SourceExecutionAcceptanceTest);
#include "tst_source_execution_acceptance.moc"
