/*
 * Checks how pasted lines become a batch draft of media and source entries, and which counts and
 * edits that draft then allows. The routing tests use the real URL classifier and compare entry
 * ids, kinds and dropped duplicates, or the exception for a bad line. The draft tests skip
 * routing: they seed a draft from hand-built entries, then read its counts, edit it, or misuse it
 * and compare the message. Seeding and routing leave the dirty flag unset, so it tells whether a
 * later edit took effect.
 */
#include "features/url_intake/domain/batch_draft_routing_service.h"
#include "features/download_model/domain/services/url_classifier_service.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

Q_DECLARE_METATYPE(QList<BatchDraftEntry>)

namespace {

const QString kWatch = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
const QString kPlaylist = QStringLiteral("https://www.youtube.com/playlist?list=PLabcdefghijk");

// The classifier is static, so the lambda can use it without a capture and the returned router may
// outlive this call.
BatchDraftRoutingService realRouter()
{
    static constexpr UrlClassifierService classifier;
    return BatchDraftRoutingService([](const QString& text) { return classifier.classifySource(text); });
}

// The entry id and the media id are separate: a draft looks entries up by the first, and the
// second may be left unset.
BatchDirectMediaEntry draftMedia(const QString& id, std::optional<QString> mediaId)
{
    BatchDirectMediaEntry e;
    e.id = id;
    e.rawUrl = QStringLiteral("https://www.youtube.com/watch?v=") + id;
    e.platform = VideoPlatform::youtube;
    e.canonicalMediaId = std::move(mediaId);
    return e;
}

SourceSelectedEntry draftPick(const QString& mediaId)
{
    SourceSelectedEntry e;
    e.key = {VideoPlatform::youtube, mediaId};
    e.url = QStringLiteral("https://www.youtube.com/watch?v=") + mediaId;
    return e;
}

// With nothing picked the resolution stays unset, instead of being set with an empty selection;
// the row with an unpicked source relies on that.
BatchSourceEntry draftSource(const QString& id, QStringList picked = {}, std::optional<BatchDirectMediaEntry> twin = {})
{
    BatchSourceEntry e;
    e.id = id;
    e.hint.rawInput = QStringLiteral("https://www.youtube.com/playlist?list=") + id;
    e.hint.inputKind = SourceInputKind::collection;
    e.hint.platform = VideoPlatform::youtube;
    e.directTwin = std::move(twin);
    if (!picked.isEmpty()) {
        BatchSourceResolution r;
        r.defaultPresetJson = QStringLiteral("{}");
        for (const QString& m : picked)
            r.selection.append(draftPick(m));
        e.resolution = r;
    }
    return e;
}

// Returns the message of the exception, or a null string when nothing was thrown. Since no
// expected message is empty, a misuse that goes through fails the comparison.
template <class F>
QString draftMisuse(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

class BatchDraftTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void routes_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QStringList>("excluded");
        // Per kept entry: its id and "media" or "source".
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("duplicates");

        QTest::newRow("media and sources") << QStringList{kWatch, kPlaylist, QStringLiteral("lofi mix")} << 0
                                           << QStringList{}
                                           << QStringList{"batch-entry-1 media", "batch-entry-2 source",
                                                          "batch-entry-3 source"}
                                           << 0;
        QTest::newRow("same url with a trailing blank")
            << QStringList{kWatch, kWatch + QStringLiteral("  ")} << 0 << QStringList{}
            << QStringList{"batch-entry-1 media"} << 1;
        QTest::newRow("offset numbering skips dropped lines")
            << QStringList{kWatch, QStringLiteral("https://example.com/a.mp4"), kPlaylist} << 3
            << QStringList{kWatch} << QStringList{"batch-entry-5 source", "batch-entry-6 source"} << 1;
        // The short link and the excluded watch link name the same video, so nothing is kept and
        // the drop counts as one duplicate.
        QTest::newRow("excluded inputs compare by normalised form")
            << QStringList{QStringLiteral("https://youtu.be/dQw4w9WgXcQ")} << 1 << QStringList{kWatch}
            << QStringList{} << 1;
    }
    void routes()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, offset);
        QFETCH(QStringList, excluded);
        QFETCH(QStringList, entries);
        QFETCH(int, duplicates);

        const BatchDraftRoutingResult routed = realRouter().route(lines, offset, excluded);
        QStringList got;
        for (const auto& entry : routed.draft.entries()) {
            got << BatchDraftRules::entryId(entry) +
                       (std::holds_alternative<BatchDirectMediaEntry>(entry) ? QStringLiteral(" media")
                                                                             : QStringLiteral(" source"));
        }
        QCOMPARE(got, entries);
        QCOMPARE(routed.skippedDuplicateCount, duplicates);
        QVERIFY(!routed.draft.dirty());
    }

    void routed_entries_carry_the_trimmed_line()
    {
        const BatchDraftRoutingResult routed = realRouter().route({QStringLiteral("  ") + kWatch, kPlaylist});
        const auto& media = std::get<BatchDirectMediaEntry>(routed.draft.entries().at(0));
        QCOMPARE(media.rawUrl, kWatch);
        QVERIFY(media.platform == VideoPlatform::youtube);
        // The link carries a video id, yet routing alone does not give the entry a stable media
        // id.
        QVERIFY(!media.hasStableCanonicalMediaId());
        const auto& source = std::get<BatchSourceEntry>(routed.draft.entries().at(1));
        QVERIFY(source.hint.inputKind == SourceInputKind::collection);
        QVERIFY(!source.browseResult && !source.resolution && !source.needsSelection);
    }

    void refuses_bad_lines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("message");

        // The number in the message is the offset plus the line's index from zero: 7 + 1 for the
        // second line here, 7 + 0 in the row below.
        QTest::newRow("a line of blanks") << QStringList{kWatch, QStringLiteral("   ")}
                                          << "BatchDraftRoutingException(empty_batch_entry, 8)";
        QTest::newRow("two links on one line")
            << QStringList{QStringLiteral("https://a.example.com/1, https://b.example.com/2")}
            << "BatchDraftRoutingException(nested_batch_entry_not_supported, 7)";
    }
    void refuses_bad_lines()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        QString caught;
        try {
            realRouter().route(lines, 7);
        } catch (const BatchDraftRoutingException& e) {
            caught = e.toString();
            // The bad line is the last one in each row, so its index is the size minus one: two
            // lines give 7 + 2 - 1 = 8.
            QCOMPARE(e.sourceIndexOffset(), 7 + lines.size() - 1);
        }
        QCOMPARE(caught, message);
    }

    void counts_data()
    {
        QTest::addColumn<QList<BatchDraftEntry>>("entries");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("executions");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<bool>("unresolved");

        QTest::newRow("empty") << QList<BatchDraftEntry>{} << 0 << 0 << 0 << false;
        // A direct twin makes an unresolved source count as one selected item; without the twin
        // the source would be skipped, as in the last row.
        QTest::newRow("twin without a resolution is one direct item")
            << QList<BatchDraftEntry>{draftSource("s1", {}, draftMedia("a", QStringLiteral("a")))} << 1 << 1 << 0
            << false;
        // The one picked key matches the twin's media id, and the counts stay the same as without
        // a resolution.
        QTest::newRow("twin resolved to itself stays direct")
            << QList<BatchDraftEntry>{draftSource("s1", {"a"}, draftMedia("a", QStringLiteral("a")))} << 1 << 1 << 0
            << false;
        // Items add up as 1 + 2 + 1 = 4, but run in two executions, so executions match neither
        // the items nor the three entries.
        QTest::newRow("two picked items and two direct items")
            << QList<BatchDraftEntry>{draftMedia("a", QStringLiteral("a")), draftSource("s1", {"x", "y"}),
                                      draftMedia("b", QStringLiteral("b"))}
            << 4 << 2 << 0 << false;
        // A blank media id counts as none. With that entry and the unpicked source skipped, only b
        // is selected, one item out of three entries.
        QTest::newRow("blank media id and an unpicked source are skipped")
            << QList<BatchDraftEntry>{draftMedia("a", QStringLiteral("  ")), draftSource("s1"),
                                      draftMedia("b", QStringLiteral("b"))}
            << 1 << 1 << 2 << true;
    }
    void counts()
    {
        QFETCH(QList<BatchDraftEntry>, entries);
        QFETCH(int, selected);
        QFETCH(int, executions);
        QFETCH(int, skipped);
        QFETCH(bool, unresolved);

        const BatchDraft draft = BatchDraft::seed(entries);
        QCOMPARE(draft.selectedItemCount(), selected);
        // Skipped entries do not block accepting: the last row still has one item selected and can
        // be accepted.
        QCOMPARE(draft.canAccept(), selected > 0);
        QCOMPARE(draft.projectedExecutionCount(), executions);
        QCOMPARE(draft.skippedEntryCount(), skipped);
        QCOMPARE(draft.hasUnresolvedDirectMedia(), unresolved);
    }

    void edits_keep_order_and_mark_dirty()
    {
        BatchDraft draft = BatchDraft::seed({draftMedia("a", {}), draftSource("s1"), draftMedia("b", {})});
        QVERIFY(!draft.dirty());

        BatchSourceResolution picked;
        picked.selection = {draftPick("x")};
        picked.browseResult.title = QStringLiteral("Listing");
        draft.resolveSource(QStringLiteral("s1"), picked);
        QVERIFY(draft.dirty());
        const auto& source = std::get<BatchSourceEntry>(draft.entries().at(1));
        QCOMPARE(source.browseResult->title, QStringLiteral("Listing"));
        QVERIFY(source.resolution && !source.needsSelection);

        // The new entry takes the old one's place, so a is still first, now with a media id.
        draft.replace(QStringLiteral("a"), draftMedia("a", QStringLiteral("a")));
        QCOMPARE(BatchDraftRules::entryId(draft.entries().first()), QStringLiteral("a"));
        QVERIFY(std::get<BatchDirectMediaEntry>(draft.entries().first()).hasStableCanonicalMediaId());

        QVERIFY(draft.remove(QStringLiteral("s1")));
        QVERIFY(!draft.remove(QStringLiteral("s1")));
        QCOMPARE(draft.entries().size(), 2);
    }

    void misuse_is_refused_data()
    {
        // The number selects the case in the switch below, so rows and cases must be kept in step.
        QTest::addColumn<int>("misuse");
        QTest::addColumn<QString>("message");

        QTest::newRow("blank id") << 0 << "Invalid argument (id): must not be blank";
        QTest::newRow("blank url") << 1 << "Invalid argument (rawUrl): must not be blank";
        QTest::newRow("blank source input") << 2 << "Invalid argument (rawInput): must not be blank";
        QTest::newRow("duplicate id") << 3 << "duplicate_batch_draft_entry:a";
        QTest::newRow("replace unknown") << 4 << "batch_draft_entry_not_found:zz";
        QTest::newRow("replace with another id") << 5 << "batch_draft_entry_id_mismatch:a";
        QTest::newRow("resolve a media entry") << 6 << "batch_source_entry_not_found:a";
    }
    void misuse_is_refused()
    {
        QFETCH(int, misuse);
        QFETCH(QString, message);
        BatchDraft draft = BatchDraft::seed({draftMedia("a", {})});
        BatchDirectMediaEntry blankUrl = draftMedia("c", {});
        // The id stays valid here and in the next entry, so the blank field alone can cause the
        // refusal.
        blankUrl.rawUrl = QStringLiteral(" ");
        BatchSourceEntry blankInput = draftSource("d");
        blankInput.hint.rawInput.clear();
        const QString got = draftMisuse([&] {
            switch (misuse) {
            case 0: draft.add(draftMedia(" ", {})); break;
            case 1: draft.add(blankUrl); break;
            case 2: draft.add(blankInput); break;
            case 3: draft.add(draftMedia("a", {})); break;
            case 4: draft.replace(QStringLiteral("zz"), draftMedia("zz", {})); break;
            // The id to replace exists, but the new entry carries another; the message names the
            // id that was looked up.
            case 5: draft.replace(QStringLiteral("a"), draftMedia("b", {})); break;
            case 6: draft.resolveSource(QStringLiteral("a"), {}); break;
            }
        });
        QCOMPARE(got, message);
        // A refused edit must leave the draft as seeded: one entry and not dirty.
        QCOMPARE(draft.entries().size(), 1);
        QVERIFY(!draft.dirty());
    }
};

KORVEL_TEST_CLASS(BatchDraftTest);
#include "tst_batch_draft.moc"
