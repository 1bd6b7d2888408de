/*
 * Checks the MixedBatchRules functions against written-out tables and hand-built entries. A slot
 * ending in _data fills the rows that the slot of the same name then runs on, one row at a time.
 * Snapshots come from mixedSnapshotOf and go through leftBehindFor; those counts make the footer
 * line, while skippedInputs reads the same snapshot. Later slots take one source through its row,
 * the submission a picker opens with, and the names asked of the library.
 */
#include "features/command_bar/domain/mixed_batch_rules.h"
#include "key_translate.h"
#include "support/fake_batch_draft_session.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
namespace M = MixedBatchRules;

namespace {

using DraftStatus = BatchDraftEntryStatus;

BatchDraftSessionSnapshot mixedSnapshotOf(QList<std::pair<BatchDraftEntry, std::optional<DraftStatus>>> rows, int duplicates = 0)
{
    BatchDraftSessionSnapshot s;
    for (const auto& [entry, status] : rows) {
        s.entries.append(entry);
        // A row without a status gets no key in entryStates at all. That is a different input from
        // a status such as probing, and the last case of the table below needs it.
        if (status)
            s.entryStates.insert(BatchDraftRules::entryId(entry), {*status, {}});
    }
    s.skippedInputCount = duplicates;
    // Counted from the entries alone, so a status cannot raise it: a directReady row without a
    // media id still adds 0, and canAccept stays false when nothing else counts.
    s.selectedItemCount = BatchDraftRules::selectedItemCount(s.entries);
    s.canAccept = s.selectedItemCount > 0;
    return s;
}

// A link to one video inside a list. The entry is a list with nothing picked (0), and directTwin
// holds the single video, so it counts as one selected item without a pick. The twin's id is abc
// and the list's is w, which lets a test tell which of them was used.
BatchSourceEntry watchLinkInAList()
{
    BatchSourceEntry e = playlistSource(QStringLiteral("w"), QStringLiteral("Mix"), 0);
    e.directTwin = readyMedia(QStringLiteral("w"), QStringLiteral("https://www.youtube.com/watch?v=abc&list=w"),
                              QStringLiteral("abc"));
    return e;
}

SourceBrowseResult mixedBrowseOf(VideoPlatform platform, SourceKind kind, const QString& title)
{
    SourceBrowseResult r;
    r.platform = platform;
    r.kind = kind;
    r.title = title;
    r.sourceUrl = QStringLiteral("https://example.com/source");
    return r;
}

} // namespace

// These let QtTest carry both types through addColumn and QFETCH. The macro specialises a Qt
// template, so it stays outside the namespaces and ahead of the test class.
Q_DECLARE_METATYPE(korvel::BatchDraftSessionSnapshot)
Q_DECLARE_METATYPE(korvel::MixedBatchRules::LeftBehind)

class MixedBatchRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void leftBehindAndFooter_data()
    {
        QTest::addColumn<BatchDraftSessionSnapshot>("snapshot");
        // LeftBehind is written by position in the rows: failed, analysing, cannot download, needs
        // a selection. Reordering the struct's fields would change what these rows mean without a
        // compile error.
        QTest::addColumn<M::LeftBehind>("left");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QStringList>("skipped");
        QTest::newRow("empty draft") << mixedSnapshotOf({}) << M::LeftBehind{} << "mixedBatch.footerReady{count=0}"
                                     << QStringList{};
        // The duplicate reaches the footer but neither LeftBehind nor the skipped list, since the
        // snapshot holds just its number. Two entries are ready and the third failed, hence 2, 1
        // and 1.
        QTest::newRow("ready, failed and a duplicate")
            << mixedSnapshotOf({{readyMedia("a", "https://x.example/a"), DraftStatus::directReady},
                           {readyMedia("b", "https://x.example/b"), DraftStatus::directReady},
                           {readyMedia("c", "https://x.example/c", QString()), DraftStatus::failed}},
                          1)
            << M::LeftBehind{1, 0, 0, 0}
            << "mixedBatch.footerReady{count=2}  ·  mixedBatch.footerAnalysisFailed{count=1}  ·  "
               "mixedBatch.footerDuplicates{count=1}"
            << QStringList{"https://x.example/c"};
        // The first entry is directReady, yet without a media id it adds nothing to download, so
        // it is counted with the unsupported source: 1 + 1 = 2.
        QTest::newRow("analysed without a media id cannot download")
            << mixedSnapshotOf({{readyMedia("a", "https://x.example/a", QString()), DraftStatus::directReady},
                           {playlistSource("u", "Nope", 0), DraftStatus::unsupported}})
            << M::LeftBehind{0, 0, 2, 0}
            << "mixedBatch.footerReady{count=0}  ·  mixedBatch.footerCannotDownload{count=2}"
            << QStringList{"https://x.example/a", "https://www.youtube.com/playlist?list=u"};
        QTest::newRow("a source still to pick, and one picked")
            << mixedSnapshotOf({{playlistSource("p", "List", 0), DraftStatus::requiresSelection},
                           {playlistSource("q", "Picked", 3), DraftStatus::selected}})
            << M::LeftBehind{0, 0, 0, 1}
            << "mixedBatch.footerReady{count=3}  ·  mixedBatch.footerNeedsSelection{count=1}"
            << QStringList{"https://www.youtube.com/playlist?list=p"};
        // A missing state counts as analysing, just as probing does, so a and b make 2. The watch
        // link is ready in spite of requiresSelection, because its twin already gives it one item;
        // it is neither left behind nor listed as skipped.
        QTest::newRow("analysing, or no state at all")
            << mixedSnapshotOf({{readyMedia("a", "https://x.example/a", QString()), DraftStatus::probing},
                           {readyMedia("b", "https://x.example/b", QString()), std::nullopt},
                           {watchLinkInAList(), DraftStatus::requiresSelection}})
            << M::LeftBehind{0, 2, 0, 0} << "mixedBatch.footerReady{count=1}  ·  mixedBatch.footerAnalyzing{count=2}"
            << QStringList{"https://x.example/a", "https://x.example/b"};
    }
    void leftBehindAndFooter()
    {
        QFETCH(BatchDraftSessionSnapshot, snapshot);
        QFETCH(M::LeftBehind, left);
        QFETCH(QString, footer);
        QFETCH(QStringList, skipped);
        QCOMPARE(M::leftBehindFor(snapshot), left);
        // keyTranslate writes a key with its arguments, as in mixedBatch.footerReady{count=2}, so
        // the expected text shows which keys and numbers were used, independent of any language.
        QCOMPARE(M::footerSummaryFor(left, snapshot.skippedInputCount, snapshot.selectedItemCount, keyTranslate()),
                 footer);
        QCOMPARE(M::skippedInputs(snapshot), skipped);
    }

    void noSnapshotLeavesNothingBehind() { QCOMPARE(M::leftBehindFor(std::nullopt), M::LeftBehind{}); }

    // The rows pin which answer wins. A start under way gives no reason, and neither does an
    // acceptable draft, even while busy. With 3 entries and nothing acceptable, busy decides
    // between probing and nothing ready.
    void startBlockedReason_data()
    {
        QTest::addColumn<bool>("starting");
        QTest::addColumn<bool>("canAccept");
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("hasSnapshot");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no snapshot") << false << false << 0 << false << false << "mixedBatch.startBlockedEmpty";
        QTest::newRow("empty draft") << false << false << 0 << true << false << "mixedBatch.startBlockedEmpty";
        QTest::newRow("analysing") << false << false << 3 << true << true << "mixedBatch.startBlockedProbing";
        QTest::newRow("nothing ready") << false << false << 3 << true << false << "mixedBatch.startBlockedNothingReady";
        QTest::newRow("ready") << false << true << 3 << true << true << "";
        QTest::newRow("starting") << true << false << 3 << true << false << "";
    }
    void startBlockedReason()
    {
        QFETCH(bool, starting);
        QFETCH(bool, canAccept);
        QFETCH(int, entries);
        QFETCH(bool, hasSnapshot);
        QFETCH(bool, busy);
        QFETCH(QString, reason);
        QCOMPARE(M::startBlockedReasonFor(starting, canAccept, entries, hasSnapshot, busy).value_or(QString()), reason);
    }

    void inputMessage_data()
    {
        QTest::addColumn<int>("urls");
        QTest::addColumn<int>("invalid");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("count");
        QTest::newRow("only blanks") << 0 << 0 << "mixedBatch.inputEmpty" << -1;
        QTest::newRow("words, no link") << 0 << 2 << "mixedBatch.noSupportedLinks" << -1;
        // The count is the one invalid line, not the two links. Without a link, as in the row
        // above, the message carries no count, which the table writes as -1.
        QTest::newRow("two links, one invalid line") << 2 << 1 << "mixedBatch.invalidLinesSkipped" << 1;
        QTest::newRow("links only") << 2 << 0 << "" << -1;
    }
    void inputMessage()
    {
        QFETCH(int, urls);
        QFETCH(int, invalid);
        QFETCH(QString, key);
        QFETCH(int, count);
        const auto message = M::inputMessageFor(urls, invalid);
        QCOMPARE(message ? message->key : QString(), key);
        QCOMPARE(message && message->count ? *message->count : -1, count);
    }

    void rows()
    {
        const BatchSourceEntry twin = watchLinkInAList();
        const std::optional<BatchDraftEntryState> needs = BatchDraftEntryState{DraftStatus::requiresSelection, {}};
        QCOMPARE(M::sourceSelectionCount(twin), 1);
        QVERIFY(M::sourceCanBePicked(twin, needs));
        QVERIFY(!M::sourceCanBePicked(twin, std::nullopt));
        QCOMPARE(M::sourceRowMinimumHeight(M::sourceSelectionCount(twin)), 126.0);
        // Only its own video: no organisation rows even once stored.
        QVERIFY(!M::showsOrganizationRows(twin, SourceBrowseDownloadSubmission{}));
        const BatchSourceEntry picked = playlistSource("p", "  ", 2);
        QVERIFY(M::showsOrganizationRows(picked, SourceBrowseDownloadSubmission{}));
        // Two picked items are not enough; the rows also need a stored submission.
        QVERIFY(!M::showsOrganizationRows(picked, std::nullopt));
        QCOMPARE(M::sourceTitle(picked), picked.hint.rawInput);
        BatchDirectMediaEntry untitled = readyMedia("a", "https://x.example/a");
        untitled.title = QStringLiteral(" ");
        QCOMPARE(M::mediaTitle(untitled), QStringLiteral("https://x.example/a"));
        // The label keeps apart what the footer puts together: no state reads as waiting and
        // probing as analysing, while leftBehindFor counts both as analysing.
        QCOMPARE(M::stateLabelKey(std::nullopt), QStringLiteral("playlistExecution.waiting"));
        QCOMPARE(M::stateLabelKey(BatchDraftEntryState{DraftStatus::probing, {}}), QStringLiteral("mixedBatch.stateAnalyzing"));
        QVERIFY(M::canRetry(BatchDraftEntryState{DraftStatus::unsupported, {}}));
        QVERIFY(!M::canRetry(BatchDraftEntryState{DraftStatus::directReady, {}}));
    }

    void organization_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("playlist");
        QTest::addColumn<QString>("folderName");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expectedFolder");
        QTest::addColumn<QString>("expectedPlaylist");
        const int playlistKind = static_cast<int>(SourceKind::fixedCollection);
        QTest::newRow("both, named after the title") << true << true << "" << playlistKind << "Road trip" << "Road trip";
        QTest::newRow("a name with spaces is trimmed") << true << false << "  Mine  " << playlistKind << "Mine" << "-";
        QTest::newRow("neither") << false << false << "Mine" << playlistKind << "-" << "-";
        QTest::newRow("an author never gets a playlist")
            << true << true << "" << static_cast<int>(SourceKind::author) << "Road trip" << "-";
    }
    void organization()
    {
        QFETCH(bool, folder);
        QFETCH(bool, playlist);
        QFETCH(QString, folderName);
        QFETCH(int, kind);
        QFETCH(QString, expectedFolder);
        QFETCH(QString, expectedPlaylist);
        SourceBrowseDownloadSubmission s;
        s.result = mixedBrowseOf(VideoPlatform::tiktok, static_cast<SourceKind>(kind), QStringLiteral(" Road trip "));
        s.createFolder = folder;
        s.createPlayerPlaylist = playlist;
        s.folderName = folderName;
        const auto request = M::organizationRequest(QStringLiteral("/library"), s);
        QCOMPARE(request.destinationPath, std::optional<QString>(QStringLiteral("/library")));
        // A dash stands for no name, so a name that is present but empty fails the comparison
        // instead of passing as absent.
        QCOMPARE(request.requestedCollectionName.value_or(QStringLiteral("-")), expectedFolder);
        QCOMPARE(request.requestedPlayerPlaylistName.value_or(QStringLiteral("-")), expectedPlaylist);
    }

    // For a list, a computer folder already set turns the library folder off and leaves the
    // playlist on. For a TikTok author, createFolder takes the profile's createLibraryFolder and
    // the playlist stays off.
    void initialSubmission_data()
    {
        QTest::addColumn<int>("platform");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("computerFolder");
        QTest::addColumn<bool>("profileFolder");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("playlist");
        const int yt = static_cast<int>(VideoPlatform::youtube);
        const int tt = static_cast<int>(VideoPlatform::tiktok);
        const int list = static_cast<int>(SourceKind::fixedCollection);
        const int author = static_cast<int>(SourceKind::author);
        QTest::newRow("a new playlist") << yt << list << false << true << true << true;
        QTest::newRow("with a computer folder") << yt << list << true << true << false << true;
        QTest::newRow("a TikTok author follows the profile") << tt << author << false << false << false << false;
        QTest::newRow("a TikTok author with a folder") << tt << author << false << true << true << false;
    }
    void initialSubmission()
    {
        QFETCH(int, platform);
        QFETCH(int, kind);
        QFETCH(bool, computerFolder);
        QFETCH(bool, profileFolder);
        QFETCH(bool, folder);
        QFETCH(bool, playlist);
        const SourceBrowseResult browse =
            mixedBrowseOf(static_cast<VideoPlatform>(platform), static_cast<SourceKind>(kind), QStringLiteral("Road trip"));
        BatchSourceEntry entry = playlistSource(QStringLiteral("p"), QStringLiteral("Road trip"), 0);
        entry.browseResult = browse;
        M::PickerStart start;
        start.preset.maxResolution = 720;
        start.computerFolderSet = computerFolder;
        start.tiktokProfile.createLibraryFolder = profileFolder;
        start.tiktokProfile.saveLocation = QStringLiteral("/tiktok");
        const auto s = M::initialSubmission(entry, browse, start);
        QCOMPARE(s.createFolder, folder);
        QCOMPARE(s.createPlayerPlaylist, playlist);
        QCOMPARE(s.folderName, QStringLiteral("Road trip"));
        QCOMPARE(s.playerPlaylistName, QStringLiteral("Road trip"));
        QCOMPARE(s.preset.maxResolution, 720);
        QVERIFY(s.selection.isEmpty());
        if (browse.platform == VideoPlatform::tiktok)
            QCOMPARE(s.preset.saveLocation, std::optional<QString>(QStringLiteral("/tiktok")));
    }

    // A picked source reopens with what it stored; a twin opens selected.
    void initialSubmissionReadsTheResolution()
    {
        // The last argument is the stored destination, no folder name, and the playlist name
        // Drive. The flags checked below follow from which names are there: no folder name gives
        // createFolder false, Drive gives createPlayerPlaylist true.
        BatchSourceEntry picked = playlistSource(QStringLiteral("p"), QStringLiteral("Road trip"), 2,
                                                 {QStringLiteral("/lib"), std::nullopt, QStringLiteral("Drive")});
        // The first pick is now stored twice, 3 entries in all; the submission has to come back
        // with 2.
        picked.resolution->selection.append(picked.resolution->selection.first());
        FormatPresetExtended stored;
        stored.maxResolution = 480;
        // The preset is kept as JSON text, and 480 has to survive the way back through it while
        // the PickerStart passed below stays at its defaults.
        picked.resolution->defaultPresetJson = toQString(stored.toJson().dump());
        const auto s = M::initialSubmission(picked, picked.resolution->browseResult, {});
        QCOMPARE(s.selection.size(), 2);
        QCOMPARE(s.preset.maxResolution, 480);
        QVERIFY(!s.createFolder);
        QVERIFY(s.createPlayerPlaylist);
        QCOMPARE(s.playerPlaylistName, QStringLiteral("Drive"));
        QCOMPARE(s.folderName, QStringLiteral("Road trip"));

        const BatchSourceEntry twin = watchLinkInAList();
        const auto t = M::initialSubmission(twin, *twin.browseResult, {});
        QCOMPARE(t.selection.size(), 1);
        // The key is made from the twin's id abc, not from the list's w.
        QCOMPARE(t.selection.first().key, (SourceSelectionKey{VideoPlatform::youtube, QStringLiteral("abc")}));
    }

    void destinationLabel()
    {
        // The trailing slash would leave an empty last part; the label is still the last folder
        // that has a name.
        QCOMPARE(M::destinationLabel(QStringLiteral("/home/me/Clips/"), QStringLiteral("Library")), QStringLiteral("Clips"));
        QCOMPARE(M::destinationLabel(QStringLiteral("  "), QStringLiteral("Library")), QStringLiteral("Library"));
        QCOMPARE(M::destinationLabel(std::nullopt, QStringLiteral("Films")), QStringLiteral("Films"));
        QCOMPARE(M::organizationName(QStringLiteral("   "), QStringLiteral(" Title ")), QStringLiteral("Title"));
    }
};

// Q_OBJECT stands in a .cpp here, so the .moc file has to be included after the class for its
// meta-object code to be built.
KORVEL_TEST_CLASS(MixedBatchRulesTest);
#include "tst_mixed_batch_rules.moc"
