/*
 * Builds batch drafts from small helper entries, runs them through BatchAcceptancePlanner and
 * checks the resulting acceptances, item counts and refusal codes. Direct links gather under one
 * manual batch, and each picked source gets an acceptance of its own unless its pick is the very
 * video it was pasted with. The caller hands the planner an execution and submission id per key,
 * where the key is the manual batch constant or a source entry's id. A plan therefore succeeds
 * only if the keys passed cover the groups that the draft yields, which is why each test states
 * its entries and keys together.
 */
#include "features/executions/domain/batch_acceptance_planner.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

// Lets the entry list be a test data column, so that addColumn and QFETCH can store it and read it
// back.
Q_DECLARE_METATYPE(QList<BatchDraftEntry>)

namespace {

const QString kManual = BatchAcceptancePlanner::kManualBatchKey;

// The entry id goes into the raw URL, so two entries for one video differ in URL and share only
// the canonical media id. Merging duplicates thus has to rest on that id and not on the text of
// the link.
BatchDirectMediaEntry plannedMedia(const QString& id, const QString& mediaId)
{
    BatchDirectMediaEntry e;
    e.id = id;
    e.rawUrl = QStringLiteral("https://youtu.be/") + mediaId + QStringLiteral("?from=") + id;
    e.platform = VideoPlatform::youtube;
    e.canonicalMediaId = mediaId;
    e.title = QStringLiteral("Clip ") + mediaId;
    return e;
}

// Every pick keeps the default browse position of 9, which no test expects in a plan. Items that
// come out numbered 0, 1, 2 therefore show that the planner assigns its own positions and does not
// copy this one.
SourceSelectedEntry plannedPick(const QString& mediaId, int browsePosition = 9)
{
    SourceSelectedEntry e;
    e.key = {VideoPlatform::youtube, mediaId};
    e.url = QStringLiteral("https://www.youtube.com/watch?v=") + mediaId;
    e.title = mediaId;
    e.position = browsePosition;
    e.stableIdentity = true;
    return e;
}

// With no picks the entry is returned without a resolution, which is how the tests express a
// source that is still unresolved. A twin is the direct form of the same pasted link and is stored
// in either case.
BatchSourceEntry plannedPlaylist(const QString& id, const QStringList& picked,
                                 std::optional<BatchDirectMediaEntry> twin = {})
{
    BatchSourceEntry e;
    e.id = id;
    e.hint.rawInput = QStringLiteral("https://www.youtube.com/playlist?list=") + id;
    e.hint.inputKind = SourceInputKind::collection;
    e.hint.platform = VideoPlatform::youtube;
    e.directTwin = std::move(twin);
    if (picked.isEmpty())
        return e;
    BatchSourceResolution r;
    r.browseResult.platform = VideoPlatform::youtube;
    r.browseResult.kind = SourceKind::fixedCollection;
    r.browseResult.sourceUrl = e.hint.rawInput;
    r.browseResult.title = QStringLiteral("Playlist ") + id;
    for (const QString& m : picked)
        r.selection.append(plannedPick(m));
    // Preset, title, destination and collection name all carry the entry id, so a value that
    // reached the wrong acceptance would show up in the comparisons.
    r.defaultPresetJson = QStringLiteral("{\"id\":\"") + id + QStringLiteral("\"}");
    r.organization.destinationPath = QStringLiteral("/library/") + id;
    r.organization.requestedCollectionName = id;
    e.resolution = r;
    return e;
}

// Derives both ids from the key, so they differ between groups; key "p1" gives "exec-p1" and
// "sub-p1".
QList<std::pair<QString, BatchExecutionIdentity>> identitiesFor(const QStringList& keys)
{
    QList<std::pair<QString, BatchExecutionIdentity>> identities;
    for (const QString& key : keys)
        identities.append({key, {QStringLiteral("exec-") + key, QStringLiteral("sub-") + key}});
    return identities;
}

// Plans with a fixed batch id, batch preset and root destination, so a test varies only its
// entries and the keys that have identities. Exceptions pass through to the caller.
BatchAcceptancePlan planOf(const QList<BatchDraftEntry>& entries, const QStringList& keys)
{
    SourceExecutionOrganizationRequest direct;
    direct.destinationPath = QStringLiteral("/library/Root");
    return BatchAcceptancePlanner().plan(BatchDraft::seed(entries), QStringLiteral("batch-1"),
                                         QStringLiteral("{\"id\":\"batch\"}"), direct, identitiesFor(keys),
                                         QStringLiteral("Batch download"));
}

// Folds media id and position into one string, such as "x@0", so a single list comparison checks
// membership, order and numbering.
QStringList itemIds(const SourceExecutionAcceptance& acceptance)
{
    QStringList ids;
    for (const auto& item : acceptance.items)
        ids << item.canonicalMediaId + QLatin1Char('@') + QString::number(item.position);
    return ids;
}

// Turns the outcome into a string: the refusal code, the message of another standard exception, or
// an empty string if planning succeeds. A plan that wrongly succeeds therefore fails the
// comparison with an expected code.
QString planRefusal(const QList<BatchDraftEntry>& entries, const QStringList& keys)
{
    try {
        planOf(entries, keys);
    } catch (const SourceExecutionAcceptanceDraftException& e) {
        return e.code();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

class BatchAcceptancePlannerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void plans_the_manual_batch_first_then_each_source()
    {
        const BatchAcceptancePlan plan =
            planOf({plannedMedia("d1", "aaaaaaaaaaa"), plannedPlaylist("p1", {"x", "y", "z"}),
                    plannedMedia("d2", "bbbbbbbbbbb")},
                   {kManual, "p1"});
        QCOMPARE(plan.acceptances.size(), 2);
        QCOMPARE(plan.acceptedItemCount(), 5);
        // Counts are listed per entry in draft order, not grouped by acceptance: d2 comes after p1
        // although it shares the manual acceptance with d1. The sum 1 + 3 + 1 gives the 5 accepted
        // items.
        const auto pairs = QList<std::pair<QString, int>>{{"d1", 1}, {"p1", 3}, {"d2", 1}};
        QVERIFY(plan.acceptedItemCountByEntry == pairs);

        const SourceExecutionAcceptance& manual = plan.acceptances.at(0);
        QCOMPARE(manual.executionId, QStringLiteral("exec-__manual_batch__"));
        QCOMPARE(manual.submissionId, QStringLiteral("sub-__manual_batch__"));
        QCOMPARE(manual.batchSubmissionId, QStringLiteral("batch-1"));
        QCOMPARE(manual.canonicalSourceId, QStringLiteral("batch-1"));
        QCOMPARE(manual.title, QStringLiteral("Batch download"));
        QVERIFY(manual.sourceKind == SourceKind::invocationSnapshot);
        QVERIFY(manual.sourcePlatform == VideoPlatform::unknown);
        // The manual batch has no page of its own, so the raw URL of its first direct entry stands
        // as the source URL.
        QCOMPARE(manual.sourceUrl, plannedMedia("d1", "aaaaaaaaaaa").rawUrl);
        QCOMPARE(manual.reportedTotal, 2);
        QCOMPARE(manual.defaultPresetJson, QStringLiteral("{\"id\":\"batch\"}"));
        QCOMPARE(manual.organization.destinationPath, QStringLiteral("/library/Root"));
        QCOMPARE(itemIds(manual), (QStringList{"aaaaaaaaaaa@0", "bbbbbbbbbbb@1"}));
        // A direct link has no preset of its own, so the item names none and the batch preset
        // appears only as the acceptance's default.
        QVERIFY(!manual.items.at(0).requestedPresetJson);

        const SourceExecutionAcceptance& playlist = plan.acceptances.at(1);
        QCOMPARE(playlist.executionId, QStringLiteral("exec-p1"));
        QCOMPARE(playlist.title, QStringLiteral("Playlist p1"));
        QCOMPARE(playlist.defaultPresetJson, QStringLiteral("{\"id\":\"p1\"}"));
        QCOMPARE(playlist.organization.requestedCollectionName, QStringLiteral("p1"));
        QCOMPARE(itemIds(playlist), (QStringList{"x@0", "y@1", "z@2"}));
    }

    // When the one picked item is the source's own direct twin, no separate acceptance is made.
    // Passing only the manual key proves it, since a separate p1 or p2 would need its own
    // identity.
    void a_source_that_is_its_anchored_video_joins_the_manual_batch()
    {
        const BatchDirectMediaEntry twin = plannedMedia("p1", "ccccccccccc");
        BatchSourceEntry anchored = plannedPlaylist("p1", {"ccccccccccc"}, twin);
        // A preset set for the item wins over the source's default, so this one arrives as "item"
        // and not "p1". The second source has no item preset and falls back to its default, "p2".
        // Both must travel on the item, because the manual batch's own default is a different
        // preset.
        anchored.resolution->presetByItem = {{{VideoPlatform::youtube, "ccccccccccc"}, "{\"id\":\"item\"}"}};
        BatchSourceEntry plain = plannedPlaylist("p2", {"ddddddddddd"}, plannedMedia("p2", "ddddddddddd"));

        const BatchAcceptancePlan plan = planOf({plannedMedia("d1", "aaaaaaaaaaa"), anchored, plain}, {kManual});
        QCOMPARE(plan.acceptances.size(), 1);
        const SourceExecutionAcceptance& manual = plan.acceptances.first();
        QCOMPARE(itemIds(manual), (QStringList{"aaaaaaaaaaa@0", "ccccccccccc@1", "ddddddddddd@2"}));
        QVERIFY(!manual.items.at(0).requestedPresetJson);
        QCOMPARE(manual.items.at(1).requestedPresetJson, QStringLiteral("{\"id\":\"item\"}"));
        QCOMPARE(manual.items.at(2).requestedPresetJson, QStringLiteral("{\"id\":\"p2\"}"));
    }

    // The duplicate is dropped from the items, yet both entries count as accepted: one item, but a
    // count of 2. The accepted count can thus exceed the number of items.
    void one_video_twice_is_one_item_counted_for_both_entries()
    {
        const BatchAcceptancePlan plan =
            planOf({plannedMedia("d1", "aaaaaaaaaaa"), plannedMedia("d2", "aaaaaaaaaaa")}, {kManual});
        QCOMPARE(plan.acceptances.first().items.size(), 1);
        QCOMPARE(plan.acceptedItemCount(), 2);
    }

    // Positions number the manual items alone. The playlists between the links take up no numbers,
    // so the three clips get 0, 1 and 2 and not their places 0, 2 and 4 in the draft.
    void manual_positions_follow_the_draft_across_sources()
    {
        const BatchAcceptancePlan plan =
            planOf({plannedMedia("d1", "aaaaaaaaaaa"), plannedPlaylist("p1", {"x"}), plannedMedia("d2", "bbbbbbbbbbb"),
                    plannedPlaylist("p2", {"y", "z"}), plannedMedia("d3", "ccccccccccc")},
                   {kManual, "p1", "p2"});
        QCOMPARE(itemIds(plan.acceptances.first()), (QStringList{"aaaaaaaaaaa@0", "bbbbbbbbbbb@1", "ccccccccccc@2"}));
        QCOMPARE(plan.acceptances.size(), 3);
    }

    void unresolved_entries_are_left_out()
    {
        BatchDirectMediaEntry blank = plannedMedia("d0", "x");
        // An id of spaces only counts as unresolved, just like a missing one.
        blank.canonicalMediaId = QStringLiteral("  ");
        // Neither the blank link nor the unpicked playlist gets an acceptance or a zero entry in
        // the counts. No manual identity is passed either, so a manual group left with no resolved
        // link must not ask for one.
        const BatchAcceptancePlan plan = planOf({blank, plannedPlaylist("p0", {}), plannedPlaylist("p1", {"x"})}, {"p1"});
        QCOMPARE(plan.acceptances.size(), 1);
        const auto pairs = QList<std::pair<QString, int>>{{"p1", 1}};
        QVERIFY(plan.acceptedItemCountByEntry == pairs);
    }

    // Qt Test runs refusals() once for each row added here. Unresolved entries are skipped beside
    // usable ones, but a draft with nothing else is refused.
    void refusals_data()
    {
        QTest::addColumn<QList<BatchDraftEntry>>("entries");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("code");

        BatchDirectMediaEntry blank = plannedMedia("d0", "x");
        blank.canonicalMediaId.reset();
        QTest::newRow("only an unresolved link") << QList<BatchDraftEntry>{blank} << QStringList{kManual}
                                                 << "direct_media_requires_authoritative_identity";
        QTest::newRow("only an unpicked source") << QList<BatchDraftEntry>{plannedPlaylist("p0", {})}
                                                 << QStringList{"p0"} << "batch_contains_unresolved_or_empty_source";
        // The missing key is appended to the code after a colon, which tells which group had no
        // identity.
        QTest::newRow("no manual identity")
            << QList<BatchDraftEntry>{plannedMedia("d1", "aaaaaaaaaaa"), plannedPlaylist("p1", {"x"})}
            << QStringList{"p1"} << "missing_batch_execution_identity:__manual_batch__";
        QTest::newRow("no source identity") << QList<BatchDraftEntry>{plannedPlaylist("p1", {"x"})} << QStringList{}
                                            << "missing_batch_execution_identity:p1";
        BatchDirectMediaEntry privateClip = plannedMedia("d1", "aaaaaaaaaaa");
        // Padding and a capital letter check that availability is normalized before it is
        // compared.
        privateClip.availability = QStringLiteral(" Private ");
        QTest::newRow("the factory's refusal passes through")
            << QList<BatchDraftEntry>{privateClip} << QStringList{kManual} << "selected_media_unavailable";
    }
    void refusals()
    {
        QFETCH(QList<BatchDraftEntry>, entries);
        QFETCH(QStringList, keys);
        QFETCH(QString, code);
        QCOMPARE(planRefusal(entries, keys), code);
    }

    void shared_ids_and_a_blank_batch_id_are_refused()
    {
        const BatchDraft draft = BatchDraft::seed({plannedMedia("d1", "aaaaaaaaaaa"), plannedPlaylist("p1", {"x"})});
        // Only the execution id is shared; the submission ids differ. One repeated kind of id is
        // enough for a refusal.
        const QList<std::pair<QString, BatchExecutionIdentity>> shared{{kManual, {"exec", "sub-1"}},
                                                                        {"p1", {"exec", "sub-2"}}};
        QString code;
        try {
            BatchAcceptancePlanner().plan(draft, "batch-1", "{}", {}, shared, "Batch");
        } catch (const SourceExecutionAcceptanceDraftException& e) {
            code = e.code();
        }
        QCOMPARE(code, QStringLiteral("duplicate_batch_execution_or_submission_id"));
        // A blank batch id raises std::invalid_argument, not the draft exception with a code. The
        // identities are distinct here, so they cannot be the cause of the refusal.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 BatchAcceptancePlanner().plan(draft, " ", "{}", {}, identitiesFor({kManual, "p1"}),
                                                               "Batch"));
    }
};

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// at the end of that same file.
KORVEL_TEST_CLASS(BatchAcceptancePlannerTest);
#include "tst_batch_acceptance_planner.moc"
