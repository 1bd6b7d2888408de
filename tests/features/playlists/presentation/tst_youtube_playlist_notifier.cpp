/*
 * Drives the playlist notifier against a table-driven YouTube and checks its public state after
 * each action. A test first fills the fake's listing function, videos or previews, then runs a
 * load to its end and compares both the state and the ranges the fake recorded. Tests about timing
 * set held instead, start loads without waiting for them, act while the answers hang, then release
 * the fake and finish the tasks. A new fake and notifier are built around each test row, so call
 * counts start from zero.
 */
#include "features/playlists/presentation/youtube_playlist_notifier.h"
#include "support/test_registry.h"
#include "youtube_listing_fake.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// Carries no v= parameter, so a load from it has no current video and starts with nothing
// selected.
const QString kPlaylistLink = QStringLiteral("https://www.youtube.com/playlist?list=PL1");

QStringList listedIds(const YouTubePlaylistState& state)
{
    QStringList ids;
    for (const PlaylistVideo& video : state.videos)
        ids.append(video.id);
    return ids;
}

} // namespace

// The listing state over a YouTube answering from tables: which ranges are
// asked for, how the answers land, and that late answers change nothing.
class YouTubePlaylistNotifierTest : public QObject {
    Q_OBJECT

    std::unique_ptr<YouTubeListingFake> m_youtube;
    // Declared after the fake so that it is also destroyed first: the source inside the notifier
    // holds a plain reference to the fake.
    std::unique_ptr<YouTubePlaylistNotifier> m_notifier;

    const YouTubePlaylistState& state() const { return m_notifier->state(); }
    // Spins an event loop until the task has finished, so the state can be checked on the next
    // line. Tasks that a test kept in a variable have to be moved in.
    void run(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }

private Q_SLOTS:
    // Qt Test calls init and cleanup around each test function and each of its data rows, so no
    // row sees the calls or the selection of the one before.
    void init()
    {
        m_youtube = std::make_unique<YouTubeListingFake>();
        m_notifier = std::make_unique<YouTubePlaylistNotifier>(m_youtube->source());
    }
    void cleanup()
    {
        // The notifier goes first because its source refers to the fake; the reverse order would
        // leave that reference dangling for a moment.
        m_notifier.reset();
        m_youtube.reset();
    }

    void aMissingSourceStopsConstructionNamingIt()
    {
        try {
            YouTubePlaylistNotifier notifier(nullptr);
            // Reached only when the constructor did not throw. QFAIL returns from the test, so the
            // catch block below is the one way to pass.
            QFAIL("built without a source");
        } catch (const std::invalid_argument& error) {
            QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("PlaylistListingSource")));
        }
    }

    // Index 25 with pages of 20 lies on page 2, which covers positions 21 to 40. The fake names
    // entries by position, so p25 is what the listing has at 25. The second row's p30 is inside
    // the same window but at another position, which is not enough to confirm the index.
    void anAnchoredIndexOpensItsPageWhenTheListingConfirmsIt_data()
    {
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<bool>("pageWindow");
        QTest::newRow("the video is at its position") << "p25" << true;
        QTest::newRow("another video is there") << "p30" << false;
    }
    void anAnchoredIndexOpensItsPageWhenTheListingConfirmsIt()
    {
        QFETCH(QString, anchor);
        QFETCH(bool, pageWindow);
        m_youtube->listing = [](const YouTubeListingFake::Call& call) {
            // A start of 0 means the request named no first position; the fake then answers from
            // entry 1.
            return YouTubeListingFake::range(QStringLiteral("PL1"), 200, call.start == 0 ? 1 : call.start, call.end);
        };
        const QString url = QStringLiteral("https://www.youtube.com/watch?v=") + anchor + QStringLiteral("&list=PL1&index=25");
        run(m_notifier->loadPlaylist(url));
        // Both rows ask for the window first; whether the index is right can only be told from
        // that answer.
        QCOMPARE(m_youtube->calls.first().start, 21);
        QCOMPARE(m_youtube->calls.first().end, 40);
        QCOMPARE(state().isPageWindow, pageWindow);
        QVERIFY(state().hasMore);
        QCOMPARE(state().currentVideoId, anchor);
        QCOMPARE(state().selectedVideoIds, QStringList{anchor});
        // The anchor is in the list in both cases, p25 in the window and p30 among the first
        // hundred, so nothing needs to be pinned beside it.
        QVERIFY(!state().pinnedCurrentVideo);
        if (pageWindow) {
            QCOMPARE(m_youtube->calls.size(), 1);
            QCOMPARE(state().currentPage, 2);
            QCOMPARE(state().pageStartIndex, 21);
        } else {
            // The window is dropped and a second request takes the first hundred from the top.
            // With 200 entries in total, 100 loaded still leaves more to fetch.
            QCOMPARE(m_youtube->calls.size(), 2);
            QCOMPARE(m_youtube->calls.last().start, 0);
            QCOMPARE(m_youtube->calls.last().end, 100);
            QCOMPARE(state().currentPage, 1);
            QCOMPARE(state().pageStartIndex, 1);
            QCOMPARE(state().videos.size(), 100);
        }
    }

    void aMixListsTwentyAndGrowsByLoadingMore()
    {
        m_youtube->listing = [](const YouTubeListingFake::Call& call) {
            // The site answers more than asked; only 20 count.
            return YouTubeListingFake::range(QStringLiteral("RDx"), 500, call.start == 0 ? 1 : call.start, call.end + 5);
        };
        // The link has index=25 just like the anchored test, yet a mix opens no page window: the
        // first request ends at 20.
        run(m_notifier->loadPlaylist(QStringLiteral("https://www.youtube.com/watch?v=x&list=RDx&index=25")));
        QCOMPARE(m_youtube->calls.first().end, 20);
        // For a mix hasMore stays false although loading more is possible. The next position is
        // kept in nextMixIndex, here 21 after the first batch of 20.
        QVERIFY(!state().hasMore);
        QCOMPARE(state().nextMixIndex, 21);
        // The fake reports 500 entries, but a mix shows no total, neither now nor after growing.
        QVERIFY(!state().playlist->videoCount);
        // Without the argument loadMore respects hasMore and sends nothing, so the call count
        // stays at 1. Passing true is what makes a mix grow.
        run(m_notifier->loadMore());
        QCOMPARE(m_youtube->calls.size(), 1);
        run(m_notifier->loadMore(true));
        QCOMPARE(m_youtube->calls.last().start, 21);
        QCOMPARE(m_youtube->calls.last().end, 40);
        // Entries 1..25, then 21..40 of the 25 sent: the repeats count once.
        QCOMPARE(state().videos.size(), 40);
        // The index moves on by the 20 asked for, from 21 to 41, and not by the 25 entries the
        // site sent.
        QCOMPARE(state().nextMixIndex, 41);
        QVERIFY(!state().playlist->videoCount);
    }

    // The playlist holds only p1 to p3, so the video "far" has to be extracted separately. It is
    // pinned in all three rows; what differs is its availability and whether it ends up selected.
    void aMissingAnchorIsPinned_data()
    {
        QTest::addColumn<QString>("availability");
        QTest::addColumn<bool>("extractable");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("pinnedAvailability");
        QTest::newRow("resolved") << "" << true << true << "";
        QTest::newRow("restricted") << "private" << true << false << "private";
        // A failed extraction still pins the video, marked "unavailable", and does not select it.
        QTest::newRow("cannot be extracted") << "" << false << false << "unavailable";
    }
    void aMissingAnchorIsPinned()
    {
        QFETCH(QString, availability);
        QFETCH(bool, extractable);
        QFETCH(bool, selected);
        QFETCH(QString, pinnedAvailability);
        m_youtube->listing = [](const YouTubeListingFake::Call& call) {
            return YouTubeListingFake::range(QStringLiteral("PL1"), 3, call.start, call.end);
        };
        // Leaving the video out of the table makes the fake throw when it is extracted.
        if (extractable)
            m_youtube->videos.insert(QStringLiteral("far"), YouTubeListingFake::video(QStringLiteral("far"), availability));
        run(m_notifier->loadPlaylist(QStringLiteral("https://www.youtube.com/watch?v=far&list=PL1")));
        QVERIFY(state().pinnedCurrentVideo);
        QCOMPARE(state().pinnedCurrentVideo->availability.value_or(QString()), pinnedAvailability);
        QCOMPARE(state().currentVideoId, QStringLiteral("far"));
        QCOMPARE(state().isSelected(QStringLiteral("far")), selected);
        // The pinned video is not among the listed ones, so a size of 1 shows that selectedVideos
        // looks at the pinned video too.
        QCOMPARE(state().selectedVideos().size(), selected ? 1 : 0);
        QVERIFY(!state().hasMore);
    }

    void repeatedEntriesCountOnce()
    {
        m_youtube->listing = [](const YouTubeListingFake::Call&) {
            // Sends 100 entries of which 99 are distinct, with no total. If the raw number were
            // counted, this would look like a full batch and hasMore would be true.
            PlaylistListing listing = YouTubeListingFake::range(QStringLiteral("PL1"), std::nullopt, 1, 99);
            listing.second.append(listing.second.first());
            return listing;
        };
        run(m_notifier->loadPlaylist(kPlaylistLink));
        QCOMPARE(state().videos.size(), 99);
        // Unknown total: more only after a full batch of 100 distinct entries.
        QVERIFY(!state().hasMore);
        QVERIFY(state().selectedVideoIds.isEmpty());
    }

    void aListingFailureShowsItsCause()
    {
        // No listing function is set, which the fake answers with its failure text. That text has
        // to reach the state unchanged, with loading switched off.
        run(m_notifier->loadPlaylist(kPlaylistLink));
        QVERIFY(!state().isLoading);
        QCOMPARE(state().error, QStringLiteral("Playlist fetch failed: HTTP Error 404"));
        QVERIFY(state().videos.isEmpty());
    }

    void onlyTheLastLoadLands()
    {
        m_youtube->held = true;
        m_youtube->listing = [](const YouTubeListingFake::Call& call) -> std::optional<PlaylistListing> {
            // The old load fails rather than returning a list, so if it landed it would show up as
            // an error even after the new playlist had arrived.
            if (call.url.contains(QStringLiteral("OLD")))
                return std::nullopt;
            return YouTubeListingFake::range(QStringLiteral("NEW"), 3, 1, 3);
        };
        auto first = m_notifier->loadPlaylist(QStringLiteral("https://www.youtube.com/playlist?list=OLD"));
        auto second = m_notifier->loadPlaylist(QStringLiteral("https://www.youtube.com/playlist?list=NEW"));
        // Both requests must be waiting before the release, since the signal only wakes calls that
        // are already suspended on it.
        QTRY_COMPARE(m_youtube->waiting, 2);
        m_youtube->release();
        // The outdated load is still run to its end; its answer arrives and has to be dropped by
        // the notifier.
        run(std::move(first));
        run(std::move(second));
        QCOMPARE(state().playlist->id, QStringLiteral("NEW"));
        QVERIFY(!state().error);
    }

    void aLoadTheSheetLetGoOfChangesNothing()
    {
        m_youtube->held = true;
        m_youtube->listing = [](const YouTubeListingFake::Call&) {
            return YouTubeListingFake::range(QStringLiteral("PL1"), 3, 1, 3);
        };
        auto loading = m_notifier->loadPlaylist(kPlaylistLink);
        QTRY_COMPARE(m_youtube->waiting, 1);
        // Comes after the request is waiting and before its answer, so the answer arrives for a
        // load that no longer counts.
        m_notifier->invalidatePendingRequests();
        m_youtube->release();
        run(std::move(loading));
        // The loading flag stays set because a dropped answer writes nothing at all, not even the
        // end of loading.
        QVERIFY(state().isLoading);
        QVERIFY(state().videos.isEmpty());
    }

    void aDeferredVideoShowsAtOnceAndTakesItsPreview_data()
    {
        QTest::addColumn<bool>("previewed");
        QTest::addColumn<QString>("title");
        QTest::newRow("preview with a title") << true << "Sunrise";
        // When the preview fails the title stays at the video id, which is what stood there from
        // the start.
        QTest::newRow("preview fails") << false << "abc";
    }
    void aDeferredVideoShowsAtOnceAndTakesItsPreview()
    {
        QFETCH(bool, previewed);
        QFETCH(QString, title);
        if (previewed) {
            VideoPreview preview;
            preview.title = title;
            preview.uploader = QStringLiteral("Ada");
            m_youtube->previews.insert(QStringLiteral("abc"), preview);
        }
        m_youtube->held = true;
        // The spaces around the link must be trimmed. The task is kept and not awaited, so the
        // checks below see the state while the preview is still held.
        auto loading = m_notifier->loadInitial(QStringLiteral(" https://www.youtube.com/watch?v=abc&list=PL1 "), true);
        QCOMPARE(state().videos.size(), 1);
        // Before any answer the entry is built from the link alone: the id serves as title and the
        // thumbnail address is formed from the id.
        QCOMPARE(state().videos.first().title, QStringLiteral("abc"));
        QCOMPARE(state().videos.first().thumbnail, QStringLiteral("https://i.ytimg.com/vi/abc/hqdefault.jpg"));
        QVERIFY(state().playlistDeferred);
        QVERIFY(!state().isLoading);
        QVERIFY(!state().hasMore);
        QCOMPARE(state().selectedVideoIds, QStringList{QStringLiteral("abc")});
        m_youtube->release();
        run(std::move(loading));
        QCOMPARE(state().videos.first().title, title);
        // The selected video has to show the new title as well, so a preview may not update just
        // the listed copy.
        QCOMPARE(state().selectedVideos().first().title, title);
        // Deferring means that no listing is requested, even though the link names a playlist.
        QVERIFY(m_youtube->calls.isEmpty());
    }

    void aFullStartExtractsTheVideo_data()
    {
        QTest::addColumn<QString>("returnedId");
        QTest::addColumn<QString>("availability");
        QTest::addColumn<QString>("error");
        QTest::newRow("found") << "abc" << "" << "";
        // The table is looked up by the requested id but returns a video with the id zzz, which
        // the notifier must reject by comparing ids.
        QTest::newRow("another video came back") << "zzz" << "" << "Requested video was not returned";
        QTest::newRow("gone") << "abc" << "removed" << "Requested video is unavailable";
        QTest::newRow("needs an account") << "abc" << "needs_auth" << "Requested video is unavailable";
    }
    void aFullStartExtractsTheVideo()
    {
        QFETCH(QString, returnedId);
        QFETCH(QString, availability);
        QFETCH(QString, error);
        m_youtube->videos.insert(QStringLiteral("abc"), YouTubeListingFake::video(returnedId, availability));
        run(m_notifier->loadInitial(QStringLiteral("https://youtu.be/abc?list=PL1"), false));
        QVERIFY(!state().isLoading);
        QVERIFY(state().playlistDeferred);
        QCOMPARE(state().error.value_or(QString()), error);
        QCOMPARE(state().videos.size(), error.isEmpty() ? 1 : 0);
        // The fake takes all text after "v=" as the id. Getting exactly "abc" shows that the short
        // link was turned into a watch link without the list parameter.
        QCOMPARE(m_youtube->extracted, QStringList{QStringLiteral("abc")});
    }

    void blankLinksResetTheListing()
    {
        m_youtube->listing = [](const YouTubeListingFake::Call&) {
            return YouTubeListingFake::range(QStringLiteral("PL1"), 3, 1, 3);
        };
        run(m_notifier->loadPlaylist(kPlaylistLink));
        QCOMPARE(state().videos.size(), 3);
        run(m_notifier->loadPlaylist(QStringLiteral("   ")));
        // A blank link gives back the whole default state, so a field added later must be cleared
        // on this path too. The call count of 1 shows nothing was requested for it.
        QCOMPARE(state(), YouTubePlaylistState{});
        QCOMPARE(m_youtube->calls.size(), 1);
    }

    void pagesOfAWindowLoadByHundreds()
    {
        m_youtube->listing = [](const YouTubeListingFake::Call& call) {
            return YouTubeListingFake::range(QStringLiteral("PL1"), 61, call.start == 0 ? 1 : call.start, call.end);
        };
        // Index 5 falls on page 1 and p5 is really there, so the list opens as a window of 20 out
        // of 61.
        run(m_notifier->loadPlaylist(QStringLiteral("https://www.youtube.com/watch?v=p5&list=PL1&index=5")));
        QVERIFY(state().isPageWindow);
        QCOMPARE(state().videos.size(), 20);
        // 61 entries in pages of 20 make 4 pages, the last holding only p61. Page 4 is not loaded
        // yet, so the whole hundred containing it, 1 to 100, is requested.
        run(m_notifier->loadPage(4));
        QCOMPARE(m_youtube->calls.last().start, 1);
        QCOMPARE(m_youtube->calls.last().end, 100);
        QCOMPARE(state().videos.size(), 61);
        QCOMPARE(state().currentPage, 4);
        QVERIFY(!state().hasMore);
        const int asked = int(m_youtube->calls.size());
        // Page 2 lies in the entries already loaded and costs no request. hasMore turns true again
        // because in a window it tells whether pages follow the current one.
        run(m_notifier->loadPage(2));
        QCOMPARE(m_youtube->calls.size(), asked);
        QCOMPARE(state().currentPage, 2);
        QVERIFY(state().hasMore);
        // Page 5 is past the last page and is ignored, so the current page stays 2.
        run(m_notifier->loadPage(5));
        QCOMPARE(state().currentPage, 2);
    }

    void growingListsAskForTheNextHundred()
    {
        m_youtube->listing = [](const YouTubeListingFake::Call& call) {
            return YouTubeListingFake::range(QStringLiteral("PL1"), 150, call.start == 0 ? 1 : call.start, call.end);
        };
        run(m_notifier->loadPlaylist(kPlaylistLink));
        QVERIFY(state().hasMore);
        run(m_notifier->loadMore());
        // The next request starts right after the 100 loaded entries. Only 50 of its positions
        // exist, giving 150 in all, and the last loadMore then sends nothing.
        QCOMPARE(m_youtube->calls.last().start, 101);
        QCOMPARE(m_youtube->calls.last().end, 200);
        QCOMPARE(state().videos.size(), 150);
        QVERIFY(!state().hasMore);
        run(m_notifier->loadMore());
        QCOMPARE(m_youtube->calls.size(), 2);
    }

    void restrictedEntriesAreNeverSelected()
    {
        m_youtube->listing = [](const YouTubeListingFake::Call&) {
            PlaylistListing listing = YouTubeListingFake::range(QStringLiteral("PL1"), 3, 1, 3);
            // Mixed case and spaces are deliberate: the availability must be recognised as private
            // all the same.
            listing.second[1].availability = QStringLiteral(" Private ");
            return listing;
        };
        run(m_notifier->loadPlaylist(kPlaylistLink));
        m_notifier->toggleSelection(QStringLiteral("p2"));
        QVERIFY(state().selectedVideoIds.isEmpty());
        // Selecting in bulk skips p2 silently and still takes the others.
        m_notifier->setSelectionForVideos(state().videos, true);
        QCOMPARE(state().selectedVideoIds, (QStringList{QStringLiteral("p1"), QStringLiteral("p3")}));
        m_notifier->toggleSelection(QStringLiteral("p1"));
        QCOMPARE(state().selectedVideoIds, QStringList{QStringLiteral("p3")});
        QCOMPARE(state().selectedVideos().size(), 1);
        // Restricted entries stay in the list; they are only kept out of the selection.
        QCOMPARE(listedIds(state()).size(), 3);
    }
};

KORVEL_TEST_CLASS(YouTubePlaylistNotifierTest);
#include "tst_youtube_playlist_notifier.moc"
