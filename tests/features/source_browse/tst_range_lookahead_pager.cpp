/*
 * Checks how the pager cuts a source into pages of 20 while loading one position more to learn
 * whether another page follows. A test passes a request and a scope to open, which gives the range
 * to load, then hands the loaded videos with that window to complete, which gives the page. The
 * cursor of a page leads the next open back to the carried item and the ledger, so both calls must
 * go to the same pager.
 */
#include "browse_fakes.h"
#include "features/source_browse/data/range_lookahead_pager.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

using Pager = RangeLookaheadPager<PlaylistVideo>;

// The identity complete uses to find repeated and blank items.
QString pagedVideoIdentity(const PlaylistVideo& video) {
    return video.id;
}

// Keeps the page's order, so comparing the result checks order as well as content.
QList<int> pagePositions(const RangePage<PlaylistVideo>& page) {
    QList<int> positions;
    for (const auto& entry : page.entries)
        positions << entry.position;
    return positions;
}

// Both ends are included: 1 and 20 give twenty positions. A first above last gives an empty list.
QList<int> positionsFromTo(int first, int last) {
    QList<int> positions;
    for (int p = first; p <= last; ++p)
        positions << p;
    return positions;
}

const QString kPagedChannel = u"https://www.youtube.com/@name"_s;

} // namespace

class RangeLookaheadPagerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One look-ahead position tells there is a next page; its cursor carries that item.
    void theLookaheadOpensTheNextPage() {
        Pager pager;
        const auto first = pager.open(browseRequest(kPagedChannel), u"scope"_s);
        QCOMPARE(first.loadStart, 1);
        // Page one shows positions 1 to 20; 21 is loaded only as the look-ahead.
        QCOMPARE(first.loadEnd, 21);
        const RangePage<PlaylistVideo> page1 = pager.complete(first, browseVideos(1, 21), pagedVideoIdentity);
        QCOMPARE(pagePositions(page1), positionsFromTo(1, 20));
        QCOMPARE(page1.hasMore, std::optional<bool>(true));
        QVERIFY(page1.nextCursor);

        const auto second = pager.open(browseRequest(kPagedChannel, 2, page1.nextCursor), u"scope"_s);
        // Position 21 came with page one and is carried over, so loading resumes at 22 although
        // the page begins at 21. The end, 41, is the look-ahead behind positions 21 to 40.
        QCOMPARE(second.loadStart, 22);
        QCOMPARE(second.loadEnd, 41);
        QCOMPARE(second.carried->value.id, u"v21"_s);
        // Nine loaded videos and the carried one make ten entries. Nothing came back for position
        // 41, so there is no further page and no cursor.
        const RangePage<PlaylistVideo> page2 = pager.complete(second, browseVideos(22, 30), pagedVideoIdentity);
        QCOMPARE(pagePositions(page2), positionsFromTo(21, 30));
        QCOMPARE(page2.hasMore, std::optional<bool>(false));
        QCOMPARE(page2.nextCursor, std::nullopt);
    }

    // An item that moved down a changing source is not shown twice; blank ids never show.
    void itemsAlreadyShownOrWithoutIdAreSkipped() {
        Pager pager;
        const auto first = pager.open(browseRequest(kPagedChannel), u"scope"_s);
        QList<PlaylistVideo> firstItems = browseVideos(1, 21);
        // An id of spaces alone counts as blank; this is the video at position 3.
        firstItems[2].id = u"  "_s;
        const RangePage<PlaylistVideo> page1 = pager.complete(first, firstItems, pagedVideoIdentity);
        // 21 loaded, less the look-ahead and the blank one, leave 19. The look-ahead isn't pulled
        // forward to fill the gap, and the other videos keep their positions.
        QCOMPARE(page1.entries.size(), 19);
        QVERIFY(!pagePositions(page1).contains(3));

        const auto second = pager.open(browseRequest(kPagedChannel, 2, page1.nextCursor), u"scope"_s);
        // A new upload pushed v20 down to position 22.
        QList<PlaylistVideo> secondItems = browseVideos(22, 41);
        secondItems[0] = browseVideo(u"v20"_s);
        const RangePage<PlaylistVideo> page2 = pager.complete(second, secondItems, pagedVideoIdentity);
        QCOMPARE(page2.entries.first().value.id, u"v21"_s);
        // v20 was shown on page one, so position 22 is passed over: the carried v21 comes at 21
        // and the next entry at 23.
        QCOMPARE(pagePositions(page2).mid(0, 2), (QList<int>{21, 23}));
    }

    // Without a look-ahead a source that may go on has an unknown next page.
    void aSourceThatMayContinueEndsUnknown() {
        Pager pager;
        const auto window = pager.open(browseRequest(kPagedChannel), u"scope"_s);
        // Fifteen videos don't reach the look-ahead position. The last argument says the source
        // may go on, so the answer is unknown instead of a plain no.
        const RangePage<PlaylistVideo> page =
            pager.complete(window, browseVideos(1, 15), pagedVideoIdentity, true);
        QCOMPARE(page.hasMore, std::nullopt);
        QCOMPARE(page.nextCursor, std::nullopt);
    }

    void aCursorOnlyMatchesItsScopeAndPage_data() {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same scope and page") << u"channel:videos"_s << 2 << true;
        QTest::newRow("another tab") << u"channel:shorts"_s << 2 << false;
        QTest::newRow("another page") << u"channel:videos"_s << 3 << false;
    }
    void aCursorOnlyMatchesItsScopeAndPage() {
        QFETCH(QString, scope);
        QFETCH(int, pageNumber);
        QFETCH(bool, matches);
        Pager pager;
        const auto first = pager.open(browseRequest(kPagedChannel), u"channel:videos"_s);
        const auto page1 = pager.complete(first, browseVideos(1, 21), pagedVideoIdentity);
        const auto next = pager.open(browseRequest(kPagedChannel, pageNumber, page1.nextCursor), scope);
        QCOMPARE(next.carried.has_value(), matches);
        // Only a matching cursor saves loading the first position of the page. Otherwise the
        // window opens as if no cursor was given and loads from the page's own start.
        QCOMPARE(next.loadStart, next.pageStart + (matches ? 1 : 0));
        // A match continues the ledger of the first window; a mismatch must not, or videos shown
        // under another scope would count as shown here.
        QCOMPARE(next.ledger == first.ledger, matches);
    }

    void onlyThe64NewestCursorsAreKept() {
        Pager pager;
        QStringList cursors;
        for (int i = 0; i < 65; ++i) {
            const auto window = pager.open(browseRequest(kPagedChannel), u"scope"_s);
            // The 21st video is needed here: without a look-ahead there is no cursor to
            // dereference.
            cursors << *pager.complete(window, browseVideos(1, 21), pagedVideoIdentity).nextCursor;
        }
        QCOMPARE(cursors.first(), u"range-1"_s);
        QCOMPARE(cursors.last(), u"range-65"_s);
        // The 65th cursor pushed out range-1, while range-2 is now the oldest one kept. A dropped
        // cursor isn't an error; its window just carries nothing.
        QVERIFY(!pager.open(browseRequest(kPagedChannel, 2, cursors.at(0)), u"scope"_s).carried);
        QVERIFY(pager.open(browseRequest(kPagedChannel, 2, cursors.at(1)), u"scope"_s).carried);
    }
};

KORVEL_TEST_CLASS(RangeLookaheadPagerTest);
#include "tst_range_lookahead_pager.moc"
