/*
 * Tests SourcePickerModel from opening to closing: loading, tabs, selection, child playlists,
 * submission, failures, sign-in and the question asked on close. Apart from the construction test,
 * they drive the model as a view would, through calls such as begin, setRowSelected and primary,
 * and check its state and what the fixture recorded. Loads run as coroutines, so a check that
 * depends on one uses a QTRY macro, which spins the event loop until it holds or times out, while
 * effects checked with plain macros must already be in place. Swapping adapter->answer between
 * steps decides how the next probe ends.
 */
#include "features/source_browse/domain/source_browse_exception.h"
#include "picker_fixture.h"
#include "core/utils/url/platform_detector.h"
#include "support/missing_port.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kPickerChannel = u"https://www.youtube.com/@ada"_s;
const QString kPickerChild = u"https://www.youtube.com/playlist?list=PLchild"_s;

// A channel whose first row is a playlist; the playlist lists "pl-" ids.
Result<SourceBrowseResult> channelWithPlaylistRow(const SourceBrowseRequest& request)
{
    // Starts from the standard listing and rewrites it by address, so one callback serves both
    // levels of the picker. In the child, ids follow the position: row index 1 holds position 2
    // and becomes pl-2.
    SourceBrowseResult result = BrowseAdapterFake::listingResult(request);
    if (request.hint.rawInput == kPickerChild) {
        result.kind = SourceKind::fixedCollection;
        result.title = u"Coast road"_s;
        for (SourceBrowseEntry& entry : result.page.entries)
            entry.canonicalId = u"pl-"_s + QString::number(entry.position);
    } else {
        // entries[0] must exist, so the listing may not be empty for a request other than the
        // child one. The kind makes the row openable, and canonicalUrl is the address the picker
        // asks for next, which leads back into the branch above.
        SourceBrowseEntry& row = result.page.entries[0];
        row.kind = SourceEntryKind::collection;
        row.canonicalId = u"PLchild"_s;
        row.canonicalUrl = kPickerChild;
    }
    return Result<SourceBrowseResult>::success(result);
}

Result<SourceBrowseResult> creatorListing(const SourceBrowseRequest& request, VideoPlatform platform)
{
    SourceBrowseResult result = BrowseAdapterFake::listingResult(request);
    result.platform = platform;
    result.kind = SourceKind::author;
    for (SourceBrowseEntry& entry : result.page.entries)
        entry.platform = platform;
    return Result<SourceBrowseResult>::success(result);
}

SourcePickerRow rowNamed(const SourcePickerModel& picker, int index)
{
    return picker.rows().at(index);
}

} // namespace

class SourcePickerModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PickerFixture> m_fixture;

private Q_SLOTS:
    // Qt Test runs init before each test function and again for each data row, so counters,
    // submissions and the adapter's answer start fresh. Pickers are locals of the test and are
    // gone before the fixture they borrow is replaced.
    void init() { m_fixture = std::make_unique<PickerFixture>(); }

    void channelOpensOnItsTabs()
    {
        auto picker = m_fixture->picker(kPickerChannel, SourcePickerSurface::channel);
        QCOMPARE(picker->view(), u"loading"_s);
        picker->begin();
        QTRY_COMPARE(picker->view(), u"ready"_s);
        QCOMPARE(picker->title(), u"sourcePicker.titleDownloadFromChannel"_s);
        QCOMPARE(picker->rows().size(), 20);
        // A bare channel address opens its videos tab.
        QStringList tabs;
        // This order fixes the indices used by the other tests: 0 videos, 1 shorts, 2 streams, 3
        // playlists.
        for (const SourcePickerTab& tab : picker->tabs())
            tabs.append(tab.key);
        QVERIFY(picker->tabs().at(0).selected);
        QVERIFY(!picker->tabs().at(1).selected);
        QCOMPARE(tabs, (QStringList{u"channel-tab-videos"_s, u"channel-tab-shorts"_s, u"channel-tab-streams"_s,
                                    u"channel-tab-playlists"_s}));
        // The names follow the source's title while blank.
        QCOMPARE(picker->options().folderName, u"Ada on the road"_s);
        QCOMPARE(picker->options().key, u"channel-download-options"_s);
        QCOMPARE(picker->header().loadedLine,
                 u"sourcePicker.loadedVideos#20  \u00b7  sourcePicker.moreAvailable"_s);
        QVERIFY(!picker->footer().previousEnabled);
        QVERIFY(picker->footer().nextEnabled);
        QVERIFY(!picker->footer().primaryEnabled);

        // A tab selected elsewhere counts its selections.
        picker->setRowSelected(3, true);
        picker->switchTab(u"shorts"_s);
        QTRY_COMPARE(picker->tabs().at(1).selected, true);
        QCOMPARE(picker->tabs().at(0).count, 1);
        QCOMPARE(picker->tabs().at(1).count, 0);
        QCOMPARE(picker->summary().selectedText, u"youtubeChannel.selectedCount(count=1)"_s);
        // Rows count from 0 and ids from 1 with the scope in front, so row 3 of the videos tab is
        // videos-4. It is still in the combined selection although shorts is now shown.
        QCOMPARE(selectionIdsOf(picker->combinedSelection()), QStringList{u"videos-4"_s});
    }

    void eachTabReturnsToItsOffset()
    {
        auto picker = m_fixture->picker(kPickerChannel, SourcePickerSurface::channel);
        picker->begin();
        QTRY_COMPARE(picker->view(), u"ready"_s);
        // Attached after the first page is ready, so signals sent before that point are left out.
        // The signal's argument is the offset that the view is to scroll to.
        QSignalSpy restored(picker.get(), &SourcePickerModel::scrollRestored);
        picker->setScrollOffset(240.0);
        picker->switchTab(u"shorts"_s);
        QTRY_VERIFY(!picker->busy());
        QCOMPARE(restored.last().at(0).toDouble(), 0.0);
        picker->setScrollOffset(35.0);
        picker->switchTab(u"videos"_s);
        QTRY_VERIFY(!picker->busy());
        QCOMPARE(restored.last().at(0).toDouble(), 240.0);
        // Back on shorts, served from memory without asking again.
        const qsizetype asked = m_fixture->adapter->requests.size();
        picker->switchTab(u"shorts"_s);
        QTRY_VERIFY(!picker->busy());
        QCOMPARE(restored.last().at(0).toDouble(), 35.0);
        // The count was taken after both tabs had loaded, so an equal number means that this
        // switch sent no request.
        QCOMPARE(m_fixture->adapter->requests.size(), asked);
    }

    void childSelectionsAreKeptPerRow()
    {
        m_fixture->adapter->answer = &channelWithPlaylistRow;
        auto picker = m_fixture->picker(kPickerChannel, SourcePickerSurface::channel);
        picker->begin();
        QTRY_COMPARE(picker->view(), u"ready"_s);
        // An open action marks a row that leads to a child listing, so activateRow(0) enters it;
        // on the plain rows of the child the same call toggles the selection.
        QCOMPARE(rowNamed(*picker, 0).action, u"open"_s);

        picker->activateRow(0);
        QTRY_VERIFY(picker->isChild());
        QTRY_COMPARE(picker->view(), u"ready"_s);
        QCOMPARE(picker->title(), u"sourcePicker.titleSelectMedia"_s);
        for (int index : {1, 2, 3})
            picker->activateRow(index);
        // In a child, primary saves to the parent rather than submitting, so its label counts the
        // child's selection: rows 1, 2 and 3 give 3.
        QCOMPARE(picker->footer().primaryKey, u"source-add-child"_s);
        QCOMPARE(picker->footer().primaryLabel, u"sourcePicker.addItems#3"_s);
        picker->primary();
        QVERIFY(!picker->isChild());
        QCOMPARE(selectionIdsOf(picker->combinedSelection()), (QStringList{u"pl-2"_s, u"pl-3"_s, u"pl-4"_s}));
        QVERIFY(picker->selectionChanged());

        // Opening the row again shows its selection; back without saving drops a change.
        picker->openRow(0);
        QTRY_COMPARE(picker->view(), u"ready"_s);
        QTRY_VERIFY(picker->isChild());
        QVERIFY(rowNamed(*picker, 1).selected);
        picker->setRowSelected(1, false);
        // back() leaves the child with the deselection of pl-2 unsaved, so the parent still holds
        // the three saved entries.
        picker->back();
        QCOMPARE(selectionIdsOf(picker->combinedSelection()).size(), 3);

        // Cleared inside the child, the primary action removes the saved selection.
        picker->openRow(0);
        QTRY_VERIFY(picker->isChild());
        QTRY_COMPARE(picker->view(), u"ready"_s);
        for (int index : {1, 2, 3})
            picker->setRowSelected(index, false);
        // An empty child selection can be saved here, since there is a saved one to remove; that
        // is why primary stays enabled with nothing selected.
        QCOMPARE(picker->footer().primaryLabel, u"sourcePicker.removePlaylistSelection"_s);
        QVERIFY(picker->footer().primaryEnabled);
        picker->primary();
        QVERIFY(picker->combinedSelection().entries().isEmpty());
    }

    void clearAllUndoAndReviewRemoval()
    {
        m_fixture->adapter->answer = &channelWithPlaylistRow;
        auto picker = m_fixture->picker(kPickerChannel, SourcePickerSurface::channel);
        picker->begin();
        QTRY_COMPARE(picker->view(), u"ready"_s);
        picker->setRowSelected(5, true);
        picker->openRow(0);
        QTRY_VERIFY(picker->isChild());
        QTRY_COMPARE(picker->view(), u"ready"_s);
        picker->setRowSelected(1, true);
        picker->setRowSelected(2, true);
        picker->primary();
        QCOMPARE(picker->combinedSelection().entries().size(), 3);

        picker->clearAll();
        QVERIFY(picker->combinedSelection().entries().isEmpty());
        QVERIFY(picker->summary().canUndo);
        picker->undoClear();
        // Undo brings back both levels, the channel's entry first and the child's after it; the
        // review indices below rest on this order.
        QCOMPARE(selectionIdsOf(picker->combinedSelection()),
                 (QStringList{u"videos-6"_s, u"pl-2"_s, u"pl-3"_s}));

        // A removal in the review list reaches the saved child selections.
        picker->toggleReview();
        QVERIFY(picker->reviewing());
        QCOMPARE(picker->reviewRows().size(), 3);
        picker->removeReviewed(1);
        // Index 1 was pl-2. The list closes up after a removal, so the second removeReviewed(1)
        // takes pl-3 and leaves only videos-6.
        QCOMPARE(selectionIdsOf(picker->combinedSelection()), (QStringList{u"videos-6"_s, u"pl-3"_s}));
        picker->removeReviewed(1);
        picker->openRow(0);
        QTRY_VERIFY(picker->isChild());
        QTRY_COMPARE(picker->view(), u"ready"_s);
        // Row 2 holds pl-3, so finding it unselected shows that the child reads the trimmed
        // selection, not the one it was saved with.
        QVERIFY(!rowNamed(*picker, 2).selected);
        picker->back();

        // Toggling a row after a clear drops the undo.
        picker->clearAll();
        picker->setRowSelected(7, true);
        QVERIFY(!picker->summary().canUndo);
        picker->undoClear();
        // undoClear() does nothing once the undo is gone; otherwise videos-6 would come back
        // beside videos-8.
        QCOMPARE(selectionIdsOf(picker->combinedSelection()), QStringList{u"videos-8"_s});
    }

    void pageCheckAndSingleDownloads()
    {
        auto picker = m_fixture->picker(kPickerChannel, SourcePickerSurface::search);
        picker->begin();
        QTRY_COMPARE(picker->view(), u"ready"_s);
        // The single download is offered here while nothing is selected, and the action is empty
        // once the page is, when the footer submits the selection instead.
        QCOMPARE(rowNamed(*picker, 0).action, u"download"_s);
        picker->togglePage();
        QCOMPARE(picker->summary().pageCheck, int(SourcePageSelectionState::all));
        QCOMPARE(rowNamed(*picker, 0).action, QString());
        QCOMPARE(picker->footer().primaryLabel,
                 u"sourcePicker.downloadSelectedCount(count=20)"_s);
        // A full page stays selected.
        picker->togglePage();
        QCOMPARE(picker->combinedSelection().entries().size(), 20);
        picker->setRowSelected(0, false);
        QCOMPARE(picker->summary().pageCheck, int(SourcePageSelectionState::partial));
        // The outcome depends on the state before: none selects the 20 rows, all leaves them, and
        // partial, here 19 of 20, clears them.
        picker->togglePage();
        QVERIFY(picker->combinedSelection().entries().isEmpty());

        // One row downloads alone.
        m_fixture->accept = true;
        // The selection is empty at this point, so the submission holds just the row asked for:
        // index 4, videos-5. With accept set, the picker then finishes.
        picker->downloadRow(4);
        QTRY_VERIFY(picker->isFinished());
        QCOMPARE(m_fixture->submissions.size(), 1);
        QCOMPARE(selectionIdsOf(SourceExplicitSelection(m_fixture->submissions.first().selection)), QStringList{u"videos-5"_s});

        // A batch draft never offers it.
        auto draft = m_fixture->picker(kPickerChannel, SourcePickerSurface::search, SourcePickerMode::batchDraft);
        draft->begin();
        QTRY_COMPARE(draft->view(), u"ready"_s);
        QCOMPARE(rowNamed(*draft, 0).action, QString());
        QCOMPARE(draft->title(), u"sourcePicker.titleSelectSourceMedia"_s);
    }

    void submissionCarriesTheChoices()
    {
        m_fixture->adapter->answer = [](const SourceBrowseRequest& request) {
            return creatorListing(request, VideoPlatform::tiktok);
        };
        TikTokDownloadOptions profile;
        profile.hdVideo = false;
        profile.photos = true;
        profile.saveLocation = u"/media/tt"_s;
        profile.createLibraryFolder = false;
        SourcePickerModel::Opening opening;
        opening.input = u"https://www.tiktok.com/@ada"_s;
        opening.surface = SourcePickerSurface::author;
        opening.initialTikTokOptions = profile;
        auto picker = m_fixture->picker(opening);
        // The profile passed in the opening fills the preset's save location and the folder switch
        // before begin(), so neither depends on a load.
        QCOMPARE(picker->preset().saveLocation, std::optional<QString>(u"/media/tt"_s));
        QVERIFY(!picker->createFolder());
        picker->begin();
        QTRY_COMPARE(picker->view(), u"ready"_s);
        QVERIFY(picker->options().tiktok);
        QCOMPARE(picker->options().key, u"author-download-options"_s);

        // Photos are the only output: they stay on until another one is chosen.
        picker->setTikTokOutput(u"photos"_s, false);
        QVERIFY(picker->tiktokOptions().photos);
        // Refusing to turn off the last output leaves the options equal to the opening ones, so
        // they don't count as changed.
        QVERIFY(!picker->optionsChanged());
        picker->setTikTokOutput(u"mp3-audio"_s, true);
        // mp3-audio goes on first; with it chosen, photos is no longer the last output and can be
        // turned off.
        picker->setTikTokOutput(u"photos"_s, false);
        QVERIFY(!picker->tiktokOptions().photos);
        QVERIFY(picker->optionsChanged());

        // Submitted names are trimmed: the outer spaces go and the inner one stays, giving Ada's
        // posts, while a name of only spaces becomes empty.
        picker->setFolderName(u"  Ada's posts  "_s);
        picker->setPlayerPlaylistName(u"   "_s);
        picker->setRowSelected(0, true);
        picker->setRowSelected(2, true);
        m_fixture->accept = false;
        picker->primary();
        QTRY_COMPARE(m_fixture->submissions.size(), 1);
        QTRY_VERIFY(!picker->submitting());
        // A reference into the fixture's list, read only before the second primary(), since that
        // appends again and may move the elements.
        const SourceBrowseDownloadSubmission& submitted = m_fixture->submissions.first();
        QVERIFY(!submitted.createPlayerPlaylist);
        QCOMPARE(submitted.folderName, u"Ada's posts"_s);
        QCOMPARE(submitted.playerPlaylistName, QString());
        QCOMPARE(toString(submitted.result.platform), toString(VideoPlatform::tiktok));
        QVERIFY(submitted.tiktokOptions.mp3Audio);
        QCOMPARE(toString(submitted.scope), toString(SourceInputScope::defaultScope));
        QCOMPARE(selectionIdsOf(SourceExplicitSelection(submitted.selection)), (QStringList{u"defaultScope-1"_s, u"defaultScope-3"_s}));
        // Refused: the picker stays with every choice.
        QVERIFY(!picker->isFinished());
        QCOMPARE(picker->combinedSelection().entries().size(), 2);

        m_fixture->accept = true;
        picker->primary();
        QTRY_VERIFY(picker->isFinished());
    }

    void earlierPickReopensAsItWas()
    {
        // Built by calling listingResult directly, which leaves the adapter's list of requests
        // empty, so the check below can prove that the picker reopens from the saved result.
        SourceBrowseResult result = BrowseAdapterFake::listingResult(
            SourceBrowseRequest{m_fixture->browseFactory->classify(kPickerChannel + u"/shorts"_s), 20, 1, {}, {}});
        SourceBrowseDownloadSubmission earlier;
        earlier.result = result;
        earlier.selection = {SourceSelectedEntry::fromEntry(result.page.entries[2], SourceInputScope::shorts)};
        // best differs from the preset that active() returns, hd, so finding it later shows that
        // the submission's preset wins over the active one.
        earlier.preset = m_fixture->presets.first();
        earlier.createFolder = false;
        earlier.createPlayerPlaylist = true;
        earlier.folderName = u"Kept"_s;
        earlier.playerPlaylistName = u"Mine"_s;
        earlier.scope = SourceInputScope::shorts;
        SourcePickerModel::Opening opening;
        opening.input = kPickerChannel;
        opening.surface = SourcePickerSurface::channel;
        opening.mode = SourcePickerMode::batchDraft;
        opening.initialSubmission = earlier;
        auto picker = m_fixture->picker(opening);
        picker->begin();
        QTRY_COMPARE(picker->view(), u"ready"_s);
        QVERIFY(m_fixture->adapter->requests.isEmpty());
        QCOMPARE(picker->preset().id, u"best"_s);
        QCOMPARE(picker->options().presetIndex, 0);
        // Kept and Mine stay as saved and are not replaced by the source's title, which fills only
        // blank names.
        QCOMPARE(picker->options().folderName, u"Kept"_s);
        QCOMPARE(picker->options().playerPlaylistName, u"Mine"_s);
        QVERIFY(!picker->createFolder());
        // The address in the opening is the bare channel, so the tab shown, index 1, comes from
        // the earlier submission.
        QVERIFY(picker->tabs().at(1).selected);
        QVERIFY(rowNamed(*picker, 2).selected);
        QCOMPARE(picker->title(), u"sourcePicker.titleSelectFromChannel"_s);
        QCOMPARE(picker->footer().primaryLabel, u"sourcePicker.addToBatch(count=1)"_s);
    }

    void failureViews_data()
    {
        // Enums travel as plain ints and are cast back in the test. An empty title marks a row
        // whose texts are not compared.
        QTest::addColumn<int>("surface");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        const int unavailable = int(SourceBrowseFailureKind::sourceUnavailable);
        const int signIn = int(SourceBrowseFailureKind::authenticationRequired);
        QTest::newRow("channel refused") << int(SourcePickerSurface::channel) << kPickerChannel << unavailable
                                         << u"failure"_s << u"sourcePicker.channelLoadFailed"_s
                                         << u"sourcePicker.channelUnavailable"_s;
        QTest::newRow("search needs sign-in") << int(SourcePickerSurface::search) << kPickerChannel << signIn
                                              << u"failure"_s << u"sourcePicker.signInRequired"_s
                                              << u"sourcePicker.signInToLoad(platform=YouTube)"_s;
        // The failure kind is the same as in the row above, but a TikTok creator gets the recovery
        // view instead of a failure with texts.
        QTest::newRow("creator needs sign-in") << int(SourcePickerSurface::author) << u"https://www.tiktok.com/@ada"_s
                                               << signIn << u"recovery"_s << QString() << QString();
        // -1 marks the row that expects no particular failure kind; the test clamps it to 0 before
        // the cast to the enum.
        QTest::newRow("unsupported") << int(SourcePickerSurface::search) << QString() << -1 << u"failure"_s
                                     << u"sourcePicker.searchLoadFailed"_s << u"sourcePicker.unsupportedSource"_s;
    }
    void failureViews()
    {
        QFETCH(int, surface);
        QFETCH(QString, input);
        QFETCH(int, kind);
        QFETCH(QString, view);
        QFETCH(QString, title);
        QFETCH(QString, message);
        m_fixture->adapter->answer = [kind](const SourceBrowseRequest&) {
            return Result<SourceBrowseResult>::failure(
                SourceBrowseException(SourceBrowseFailureKind(std::max(kind, 0)), u"refused"_s));
        };
        auto picker = m_fixture->picker(input, SourcePickerSurface(surface));
        picker->begin();
        QTRY_COMPARE(picker->view(), view);
        if (!title.isEmpty()) {
            QCOMPARE(picker->failure().title, title);
            QCOMPARE(picker->failure().message, message);
        }
    }

    void signInRecovery()
    {
        m_fixture->adapter->answer = [](const SourceBrowseRequest&) {
            return Result<SourceBrowseResult>::failure(
                SourceBrowseException(SourceBrowseFailureKind::authenticationRequired, u"Sign in"_s));
        };
        auto tiktok = m_fixture->picker(u"https://www.tiktok.com/@ada"_s, SourcePickerSurface::author);
        tiktok->begin();
        QTRY_COMPARE(tiktok->view(), u"recovery"_s);
        // TikTok offers browser cookies here, with one entry from the fixture's browsers(), while
        // Instagram below has a sign-in of its own.
        QVERIFY(!tiktok->recovery().signIn);
        QCOMPARE(tiktok->recovery().browsers.size(), 1);

        auto instagram = m_fixture->picker(u"https://www.instagram.com/ada/"_s, SourcePickerSurface::author);
        instagram->begin();
        QTRY_COMPARE(instagram->view(), u"recovery"_s);
        QVERIFY(instagram->recovery().signIn);
        QCOMPARE(instagram->recovery().body,
                 u"sourcePicker.signInBodyProfile(platform=Instagram)"_s);

        // Choosing a browser stores it, takes a new factory and probes again.
        const int reads = m_fixture->factoryReads;
        // Swapped before the retry, so the new probe succeeds. Both pickers share the adapter, but
        // only tiktok asks again, hence one more factory read than the count taken above.
        m_fixture->adapter->answer = [](const SourceBrowseRequest& request) {
            return creatorListing(request, VideoPlatform::tiktok);
        };
        tiktok->selectBrowserAndRetry(u"firefox"_s);
        QTRY_COMPARE(tiktok->view(), u"ready"_s);
        QTRY_VERIFY(!tiktok->recovering());
        QCOMPARE(m_fixture->chosenBrowsers, QStringList{u"firefox"_s});
        QCOMPARE(m_fixture->factoryInvalidations, 1);
        QCOMPARE(m_fixture->factoryReads, reads + 1);
    }

    // Instagram's sign-in opens at its login page; once signed in the picker
    // drops the address's cookie file and probes again, else it stays put.
    void instagramSignInProbesAgainOnceSignedIn_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed in") << true;
        QTest::newRow("closed without signing in") << false;
    }
    void instagramSignInProbesAgainOnceSignedIn()
    {
        QFETCH(bool, signedIn);
        m_fixture->adapter->answer = [](const SourceBrowseRequest&) {
            return Result<SourceBrowseResult>::failure(
                SourceBrowseException(SourceBrowseFailureKind::authenticationRequired, u"Sign in"_s));
        };
        const QString profile = u"https://www.instagram.com/ada/"_s;
        auto instagram = m_fixture->picker(profile, SourcePickerSurface::author);
        instagram->begin();
        QTRY_COMPARE(instagram->view(), u"recovery"_s);
        const int reads = m_fixture->factoryReads;
        // The adapter would now answer with a listing, so a picker that stays in recovery after a
        // closed sign-in shows that no probe was sent, not that one failed again.
        m_fixture->adapter->answer = [](const SourceBrowseRequest& request) {
            return creatorListing(request, VideoPlatform::instagram);
        };
        m_fixture->signIn->signedIn = signedIn;
        instagram->signInAndRetry();
        QTRY_VERIFY(!instagram->recovering());
        QCOMPARE(m_fixture->signIn->shown.size(), 1);
        QVERIFY(m_fixture->signIn->shown.first().first == VideoPlatform::instagram);
        QCOMPARE(std::optional(m_fixture->signIn->shown.first().second),
                 PlatformDetector::getLoginUrl(VideoPlatform::instagram));
        QCOMPARE(instagram->view(), signedIn ? u"ready"_s : u"recovery"_s);
        // The lease is dropped under the address the picker was opened with, and a closed sign-in
        // touches neither leases nor factory.
        QCOMPARE(m_fixture->invalidatedLeases, signedIn ? QStringList{profile} : QStringList());
        QCOMPARE(m_fixture->factoryReads, reads + (signedIn ? 1 : 0));
    }

    // The picker cannot open with a collaborator left out; the failure names it.
    void aPortLeftOutIsNamedAtConstruction_data()
    {
        QTest::addColumn<QString>("port");
        // The row text is both the switch in the test and the name expected in the message, so
        // renaming a port in the model means changing the row and its branch together.
        QTest::newRow("probe factory") << u"probe factory"_s;
        QTest::newRow("preset list") << u"preset list"_s;
        QTest::newRow("cookie source") << u"cookie source"_s;
        QTest::newRow("dialog opener") << u"dialog opener"_s;
        QTest::newRow("site sign-in") << u"site sign-in"_s;
        QTest::newRow("text lookup") << u"text lookup"_s;
        QTest::newRow("submission") << u"submission"_s;
    }
    void aPortLeftOutIsNamedAtConstruction()
    {
        QFETCH(QString, port);
        SourcePickerModel::Ports ports = m_fixture->ports();
        SourcePickerModel::Submit submit = m_fixture->submit();
        // A row without its own branch falls to the last else and empties the submission instead,
        // so a new port needs a branch too.
        if (port == u"probe factory"_s)
            ports.probes.reset();
        else if (port == u"preset list"_s)
            ports.presets.reset();
        else if (port == u"cookie source"_s)
            ports.cookies.reset();
        else if (port == u"dialog opener"_s)
            ports.dialogs.reset();
        else if (port == u"site sign-in"_s)
            ports.signIn.reset();
        else if (port == u"text lookup"_s)
            ports.text.reset();
        else
            submit = nullptr;
        SourcePickerModel::Opening opening;
        opening.input = kPickerChannel;
        // The model is built inside the lambda and begin() isn't called, so the failure must come
        // from the constructor.
        QVERIFY(namesMissingPort(missingPortMessage([&] { SourcePickerModel picker(opening, ports, submit); }), port));
    }

    void profileStaysUsableWhenALaterLoadFails()
    {
        auto channel = m_fixture->picker(kPickerChannel, SourcePickerSurface::channel);
        channel->begin();
        QTRY_COMPARE(channel->view(), u"ready"_s);
        channel->setRowSelected(0, true);
        // From here the adapter fails with a plain std::runtime_error, not a
        // SourceBrowseException, so it carries no failure kind and the picker offers no recovery.
        m_fixture->adapter->answer = [](const SourceBrowseRequest&) {
            return Result<SourceBrowseResult>::failure(std::make_exception_ptr(std::runtime_error("offline")));
        };
        channel->switchTab(u"streams"_s);
        // The channel had loaded once, so the failed tab keeps tabs and header available; primary
        // stays on because row 0 of videos is still selected.
        QTRY_COMPARE(channel->view(), u"profileFailure"_s);
        QCOMPARE(channel->tabs().size(), 4);
        QCOMPARE(channel->header().title, u"Ada on the road"_s);
        QVERIFY(channel->footer().primaryEnabled);
        QVERIFY(!channel->failure().recovery);

        // A creator asked again after a sign-in went stale keeps its profile and offers the recovery.
        m_fixture->adapter->answer = [](const SourceBrowseRequest& request) {
            return creatorListing(request, VideoPlatform::tiktok);
        };
        auto creator = m_fixture->picker(u"https://www.tiktok.com/@ada"_s, SourcePickerSurface::author);
        creator->begin();
        QTRY_COMPARE(creator->view(), u"ready"_s);
        m_fixture->adapter->answer = [](const SourceBrowseRequest&) {
            return Result<SourceBrowseResult>::failure(
                SourceBrowseException(SourceBrowseFailureKind::authenticationRequired, u"Sign in"_s));
        };
        // The creator's first load succeeded, which is what separates profileFailure here from the
        // full recovery view in signInRecovery, where the first probe was refused.
        creator->retryAuthentication();
        QTRY_COMPARE(creator->view(), u"profileFailure"_s);
        QTRY_VERIFY(!creator->recovering());
        QVERIFY(creator->failure().recovery);
    }

    void retainedPageFailureKeepsThePage()
    {
        auto picker = m_fixture->picker(kPickerChannel, SourcePickerSurface::channel);
        picker->begin();
        QTRY_COMPARE(picker->view(), u"ready"_s);
        m_fixture->adapter->answer = [](const SourceBrowseRequest&) {
            return Result<SourceBrowseResult>::failure(std::make_exception_ptr(std::runtime_error("offline")));
        };
        // Turning the page differs from switching a tab: on failure the view stays ready on page 1
        // and the error is reported through pageFailure().
        picker->nextPage();
        QTRY_VERIFY(picker->pageFailure().shown);
        QCOMPARE(picker->view(), u"ready"_s);
        QCOMPARE(picker->pageFailure().text, u"sourcePicker.pageLoadFailed(current=1,failed=2)"_s);
        // Next is off while the failure is shown, so retry() is the way to page 2: it repeats the
        // failed load, not the one for page 1.
        QVERIFY(!picker->footer().nextEnabled);
        m_fixture->adapter->answer = &BrowseAdapterFake::listing;
        picker->retry();
        QTRY_VERIFY(!picker->pageFailure().shown);
        QCOMPARE(picker->footer().pageLabel, u"libraryExplorer.page(page=2)"_s);
        QVERIFY(picker->footer().previousEnabled);
    }

    void closingAsksOnlyAfterChanges()
    {
        auto untouched = m_fixture->picker(kPickerChannel, SourcePickerSurface::search);
        untouched->begin();
        QTRY_COMPARE(untouched->view(), u"ready"_s);
        untouched->requestClose(nullptr);
        QTRY_VERIFY(untouched->isFinished());
        QCOMPARE(m_fixture->discardQuestions, 0);

        auto touched = m_fixture->picker(kPickerChannel, SourcePickerSurface::search);
        touched->begin();
        QTRY_COMPARE(touched->view(), u"ready"_s);
        touched->setRowSelected(0, true);
        touched->requestClose(nullptr);
        QTRY_COMPARE(m_fixture->discardQuestions, 1);
        // discard is false, so the answer to the question keeps the picker open; asking again with
        // discard set to true closes it.
        QVERIFY(!touched->isFinished());
        m_fixture->discard = true;
        touched->requestClose(nullptr);
        QTRY_VERIFY(touched->isFinished());
    }

    void closingWaitsForASubmission()
    {
        // The gate is shared by the test and the submit callback: the callback waits on it, so the
        // submission stays pending until open() is called.
        auto gate = std::make_shared<BrowseProbeGate>();
        auto picker = [&] {
            auto submit = [gate](SourceBrowseDownloadSubmission) -> QCoro::Task<bool> {
                co_await qCoro(gate.get(), &BrowseProbeGate::opened);
                co_return false;
            };
            SourcePickerModel::Opening opening;
            opening.input = kPickerChannel;
            return DialogModelPtr<SourcePickerModel>(new SourcePickerModel(opening, m_fixture->ports(), submit));
        }();
        picker->begin();
        QTRY_COMPARE(picker->view(), u"ready"_s);
        picker->setRowSelected(0, true);
        picker->primary();
        QVERIFY(picker->submitting());
        QVERIFY(picker->busy());
        picker->requestClose(nullptr);
        picker->setRowSelected(1, true);
        // The change to row 1 was ignored: the selection is frozen while it is being submitted.
        QCOMPARE(picker->combinedSelection().entries().size(), 1);
        gate->open();
        QTRY_VERIFY(!picker->submitting());
        // The close asked for during the submission was dropped, not queued, and the callback
        // answers false, so the picker stays open.
        QVERIFY(!picker->isFinished());
    }
};

// The .moc include below must follow the class: Q_OBJECT is used in a .cpp file, so its
// meta-object code has to be compiled in this same unit.
KORVEL_TEST_CLASS(SourcePickerModelTest);
#include "tst_source_picker_model.moc"
