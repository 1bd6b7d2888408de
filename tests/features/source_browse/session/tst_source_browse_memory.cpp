/*
 * Exercises SourceBrowseMemory on its own, with no session, adapter or coroutine in between. Small
 * builders make entries and pages whose ids follow from their position, so an expected id list can
 * be worked out by hand. Pages, recorded cursors and viewports are checked per tab, while the
 * selection is one set shared by the tabs, with a tab noted on each entry. Each test, or block
 * inside one, starts from an empty memory, so the order of calls within it is the whole history
 * behind the values it expects.
 */
#include "browse_adapter_fake.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/source_browse/domain/session/source_browse_memory.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The default arguments describe an entry that can be selected; a test that needs a refused one
// passes another kind or availability.
SourceBrowseEntry memoryEntry(const QString& id, int position,
                              SourceEntryKind kind = SourceEntryKind::media,
                              SourceEntryAvailability availability = SourceEntryAvailability::available)
{
    SourceBrowseEntry entry;
    entry.platform = VideoPlatform::youtube;
    entry.kind = kind;
    entry.canonicalId = id;
    entry.url = u"https://www.youtube.com/watch?v="_s + id;
    entry.canonicalUrl = entry.url;
    entry.title = u"Video "_s + id;
    entry.position = position;
    entry.availability = availability;
    return entry;
}

// Page n of a listing of 20 per page whose ids are "v" + position.
SourcePage memoryPage(int number, int count = 20)
{
    SourcePage page;
    page.pageNumber = number;
    page.pageSize = 20;
    for (int i = 0; i < count; ++i) {
        // Positions run on across pages with a fixed stride of 20: page 2 with i = 0 gives (2 - 1)
        // * 20 + 0 + 1 = 21, so its first id is "v21". A smaller count shortens the page but not
        // the stride, so two built pages share no id unless a test appends one.
        const int position = (number - 1) * 20 + i + 1;
        page.entries.append(memoryEntry(u"v"_s + QString::number(position), position));
    }
    return page;
}

// The numbers come back in ascending order whatever the order of use, so a result tells which
// pages are held and not which one goes next.
QList<int> cachedPages(SourceBrowseMemory& memory, SourceInputScope scope, int upTo)
{
    // Reading a page touches it; read into a copy so the order is kept.
    QList<int> numbers;
    for (int n = 1; n <= upTo; ++n) {
        SourceBrowseMemory probe = memory;
        if (probe.page(scope, n))
            numbers.append(n);
    }
    return numbers;
}

SourceSelectionKey memoryKey(const QString& id)
{
    return SourceSelectionKey{VideoPlatform::youtube, id};
}

} // namespace

class SourceBrowseMemoryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageCacheKeepsFiveRecentlyUsed()
    {
        const SourceInputScope videos = SourceInputScope::videos;
        SourceBrowseMemory memory;
        // Six pages go into room for five, so storing page 6 pushes out page 1. Page 1 is stored
        // without a cursor and the others with "range-n", which lets the checks below tell a page
        // asked without a cursor from one never asked.
        for (int n = 1; n <= 6; ++n)
            memory.putPage(memoryPage(n), n == 1 ? std::nullopt : std::optional<QString>(u"range-"_s + QString::number(n)),
                           videos);
        // Asking up to 7 also covers a page that has not been stored yet.
        QCOMPARE(cachedPages(memory, videos, 7), (QList<int>{2, 3, 4, 5, 6}));

        // Reading page 2 makes page 3 the oldest.
        QVERIFY(memory.page(videos, 2));
        // From oldest to newest the pages now stand 3, 4, 5, 6, 2, so the seventh page costs page
        // 3 its place although page 2 has the lower number.
        memory.putPage(memoryPage(7), u"range-7"_s, videos);
        QCOMPARE(cachedPages(memory, videos, 7), (QList<int>{2, 4, 5, 6, 7}));

        // Evicted pages keep their recorded request, with or without a cursor.
        QVERIFY(!memory.page(videos, 1));
        QVERIFY(memory.hasRecordedRequest(videos, 1));
        // An empty cursor alone says nothing about whether the page was ever asked;
        // hasRecordedRequest makes that distinction.
        QCOMPARE(memory.requestCursor(videos, 1), std::nullopt);
        QVERIFY(memory.hasRecordedRequest(videos, 3));
        QCOMPARE(memory.requestCursor(videos, 3), std::optional<QString>(u"range-3"_s));
        QVERIFY(!memory.hasRecordedRequest(videos, 8));
        // Requests are recorded per tab: page 1 is known for videos and unknown for shorts.
        QVERIFY(!memory.hasRecordedRequest(SourceInputScope::shorts, 1));

        // Every key stays counted although pages went.
        QCOMPARE(memory.loadedEntryCountForTab(videos), 140);
        // The 140 above is seven pages of 20 distinct ids, "v1" to "v140", while the five pages
        // still held carry 100.
        QCOMPARE(memory.loadedEntryCountForTab(SourceInputScope::shorts), 0);
    }

    // An id listed on two pages of a tab is shown on the lower-numbered one, whichever page was
    // stored first. The first two blocks store the pages in both orders to prove it.
    void repeatedEntriesShowWhereFirstSeen()
    {
        const SourceInputScope videos = SourceInputScope::videos;
        {
            SourceBrowseMemory memory;
            SourcePage first = memoryPage(1, 5);
            SourcePage second = memoryPage(2, 3);
            // The repeat carries position 25 where the first "v5" has 5, so it is recognised by
            // its id and not by its position.
            second.entries.append(memoryEntry(u"v5"_s, 25));
            memory.putPage(first, std::nullopt, videos);
            memory.putPage(second, u"c2"_s, videos);
            QCOMPARE(pageIdsOf(*memory.page(videos, 1)), (QStringList{u"v1"_s, u"v2"_s, u"v3"_s, u"v4"_s, u"v5"_s}));
            QCOMPARE(pageIdsOf(*memory.page(videos, 2)), (QStringList{u"v21"_s, u"v22"_s, u"v23"_s}));
            // Five ids from page 1 and three new ones from page 2; the repeated "v5" is not
            // counted again.
            QCOMPARE(memory.loadedEntryCountForTab(videos), 8);
        }
        {
            // Seen on page 2 first; page 1 arriving later takes it over.
            SourceBrowseMemory memory;
            SourcePage second = memoryPage(2, 2);
            second.entries.append(memoryEntry(u"v5"_s, 25));
            memory.putPage(second, u"c2"_s, videos);
            QCOMPARE(pageIdsOf(*memory.page(videos, 2)), (QStringList{u"v21"_s, u"v22"_s, u"v5"_s}));
            memory.putPage(memoryPage(1, 5), std::nullopt, videos);
            // Storing page 1 also changed the cached page 2, which held three entries a moment
            // ago. A page read from the memory can therefore shrink later without being stored
            // again.
            QCOMPARE(pageIdsOf(*memory.page(videos, 2)), (QStringList{u"v21"_s, u"v22"_s}));
            QVERIFY(pageIdsOf(*memory.page(videos, 1)).contains(u"v5"_s));
        }
        {
            // Listed twice on one page: once.
            SourceBrowseMemory memory;
            SourcePage page = memoryPage(1, 2);
            page.entries.append(memoryEntry(u"v1"_s, 1));
            memory.putPage(page, std::nullopt, videos);
            QCOMPARE(pageIdsOf(*memory.page(videos, 1)), (QStringList{u"v1"_s, u"v2"_s}));
        }
    }

    // Storing a page also moves the tab's viewport to it. The offset survives when the page is the
    // one the viewport already stands on, as in a reload, and falls back to 0 when the page is
    // another one.
    void storedPageKeepsOrResetsTheOffset()
    {
        const SourceInputScope videos = SourceInputScope::videos;
        SourceBrowseMemory memory;
        // A tab nobody has touched reads as page 1 at the top, not as an error.
        QCOMPARE(memory.viewport(videos), (SourceTabViewport{1, 0.0}));
        memory.putPage(memoryPage(1), std::nullopt, videos);
        memory.updateViewport(1, videos, 300.0);
        memory.putPage(memoryPage(1), std::nullopt, videos);
        QCOMPARE(memory.viewport(videos), (SourceTabViewport{1, 300.0}));
        memory.putPage(memoryPage(2), u"c"_s, videos);
        QCOMPARE(memory.viewport(videos), (SourceTabViewport{2, 0.0}));
    }

    void viewportRefusesBadValues_data()
    {
        // Each row breaks one argument and keeps the other valid, so the expected name shows which
        // check refused it.
        QTest::addColumn<int>("pageNumber");
        QTest::addColumn<double>("offset");
        QTest::addColumn<QString>("name");
        QTest::newRow("page 0") << 0 << 0.0 << u"pageNumber"_s;
        QTest::newRow("negative offset") << 2 << -1.0 << u"scrollOffset"_s;
    }
    void viewportRefusesBadValues()
    {
        QFETCH(int, pageNumber);
        QFETCH(double, offset);
        QFETCH(QString, name);
        SourceBrowseMemory memory;
        // A valid viewport goes in first. Without it the last check could not tell a viewport left
        // alone from one reset to page 1 and offset 0.
        memory.updateViewport(3, SourceInputScope::shorts, 40.0);
        try {
            memory.updateViewport(pageNumber, SourceInputScope::shorts, offset);
            QFAIL("accepted");
        } catch (const ArgumentError& error) {
            QCOMPARE(error.name(), name);
        }
        QCOMPARE(memory.viewport(SourceInputScope::shorts), (SourceTabViewport{3, 40.0}));
    }

    // An entry that carries defaultScope is counted under the scope given for the session, here
    // streams, while an entry with a tab of its own keeps it. Nothing stays counted under
    // defaultScope.
    void initialSelectionCountsInTheSessionScope()
    {
        SourceBrowseMemory memory;
        SourceSelectedEntry untabbed = SourceSelectedEntry::fromEntry(memoryEntry(u"a"_s, 1), SourceInputScope::defaultScope);
        SourceSelectedEntry shorts = SourceSelectedEntry::fromEntry(memoryEntry(u"b"_s, 2), SourceInputScope::shorts);
        memory.establishInitialSelection({untabbed, shorts}, SourceInputScope::streams);
        QCOMPARE(memory.selectedCountForTab(SourceInputScope::streams), 1);
        QCOMPARE(memory.selectedCountForTab(SourceInputScope::shorts), 1);
        QCOMPARE(memory.selectedCountForTab(SourceInputScope::defaultScope), 0);
        // The initial selection is the baseline that later changes are measured against, so
        // setting it does not make the memory dirty.
        QVERIFY(!memory.isDirty());
    }

    // The tab is not part of an entry's identity. Selecting the same id again from shorts replaces
    // the videos entry, so the total stays 1 and the count moves from one tab to the other.
    void selectingInAnotherTabMovesTheEntry()
    {
        SourceBrowseMemory memory;
        const SourceBrowseEntry entry = memoryEntry(u"a"_s, 3);
        memory.setSelected(entry, SourceInputScope::videos, true);
        memory.setSelected(entry, SourceInputScope::shorts, true);
        QCOMPARE(memory.selectedCount(), 1);
        QCOMPARE(memory.selectedCountForTab(SourceInputScope::videos), 0);
        QCOMPARE(memory.selectedCountForTab(SourceInputScope::shorts), 1);
        QCOMPARE(toString(memory.selection().entries().first().scope), toString(SourceInputScope::shorts));
    }

    void unselectableEntriesAreRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("availability");
        // This row is refused for its availability alone, and the collection row below for its
        // kind alone, so both conditions are needed.
        QTest::newRow("unavailable media") << int(SourceEntryKind::media) << int(SourceEntryAvailability::unavailable);
        QTest::newRow("collection") << int(SourceEntryKind::collection) << int(SourceEntryAvailability::available);
        QTest::newRow("publisher") << int(SourceEntryKind::publisher) << int(SourceEntryAvailability::unknown);
        QTest::newRow("placeholder") << int(SourceEntryKind::unavailable) << int(SourceEntryAvailability::unknown);
    }
    void unselectableEntriesAreRefused()
    {
        QFETCH(int, kind);
        QFETCH(int, availability);
        SourceBrowseMemory memory;
        // One accepted entry comes first, to show that a refusal leaves the existing selection as
        // it was.
        memory.setSelected(memoryEntry(u"ok"_s, 1), SourceInputScope::videos, true);
        const SourceBrowseEntry refused =
            memoryEntry(u"no"_s, 2, SourceEntryKind(kind), SourceEntryAvailability(availability));
        QVERIFY_THROWS_EXCEPTION(ArgumentError, memory.setSelected(refused, SourceInputScope::videos, true));
        QCOMPARE(selectionIdsOf(memory.selection()), QStringList{u"ok"_s});

        // The page operations pass over it silently.
        SourcePage page;
        page.entries = {refused};
        // A page with nothing selectable reads as none. A test of "no selectable entry is missing"
        // would be true here and wrongly give all.
        QCOMPARE(memory.selectionStateForPage(page), SourcePageSelectionState::none);
        memory.setPageSelected(page, SourceInputScope::videos, true);
        QCOMPARE(memory.selectedCount(), 1);
    }

    void pageSelectionStates()
    {
        SourceBrowseMemory memory;
        SourcePage page = memoryPage(1, 3);
        // The unavailable fourth entry stays out of the reckoning: one of three selectable entries
        // gives partial, three of three give all, and the count ends at 3 and not 4.
        page.entries.append(memoryEntry(u"gone"_s, 4, SourceEntryKind::media, SourceEntryAvailability::unavailable));
        QCOMPARE(memory.selectionStateForPage(page), SourcePageSelectionState::none);
        memory.setSelected(page.entries[1], SourceInputScope::videos, true);
        QCOMPARE(memory.selectionStateForPage(page), SourcePageSelectionState::partial);
        memory.setPageSelected(page, SourceInputScope::videos, true);
        QCOMPARE(memory.selectionStateForPage(page), SourcePageSelectionState::all);
        QCOMPARE(memory.selectedCount(), 3);
        memory.setPageSelected(page, SourceInputScope::videos, false);
        QCOMPARE(memory.selectedCount(), 0);
    }

    void clearAndUndo()
    {
        SourceBrowseMemory memory;
        memory.setSelected(memoryEntry(u"a"_s, 1), SourceInputScope::videos, true);
        memory.setSelected(memoryEntry(u"b"_s, 2), SourceInputScope::shorts, true);

        memory.clearSelection();
        QCOMPARE(memory.selectedCount(), 0);
        // Clearing an empty selection keeps the first clear's undo.
        memory.clearSelection();
        // The undo can be used once. It brings the entries back with their tabs, which is why "b"
        // counts for shorts again, and a second call returns false.
        QVERIFY(memory.undoClearSelection());
        QCOMPARE(selectionIdsOf(memory.selection()), (QStringList{u"a"_s, u"b"_s}));
        QCOMPARE(memory.selectedCountForTab(SourceInputScope::shorts), 1);
        QVERIFY(!memory.undoClearSelection());

        // Any other change drops the undo.
        memory.clearSelection();
        memory.setSelected(memoryEntry(u"c"_s, 3), SourceInputScope::videos, true);
        QVERIFY(!memory.undoClearSelection());
        QCOMPARE(selectionIdsOf(memory.selection()), QStringList{u"c"_s});

        // Removing a key that is not selected keeps it.
        memory.clearSelection();
        // A removal that finds nothing returns false and does not count as a change, so the clear
        // just before it can still be undone.
        QVERIFY(!memory.removeSelected(memoryKey(u"zz"_s)));
        QVERIFY(memory.undoClearSelection());
        QVERIFY(memory.removeSelected(memoryKey(u"c"_s)));
        QVERIFY(!memory.removeSelected(memoryKey(u"c"_s)));
    }

    // Tabs rank videos, shorts, streams, playlists, and position counts within a tab: "s" at 2
    // comes before "live" at 1. An entry with defaultScope ranks among the videos, or "b" could
    // not stand between "a" and "late". "a" and "b" share position 4, and "a" comes first although
    // it was selected last, so the order of selecting does not decide.
    void selectionSortsByTabThenPosition()
    {
        SourceBrowseMemory memory;
        memory.setSelected(memoryEntry(u"p"_s, 1), SourceInputScope::playlists, true);
        memory.setSelected(memoryEntry(u"s"_s, 2), SourceInputScope::shorts, true);
        memory.setSelected(memoryEntry(u"live"_s, 1), SourceInputScope::streams, true);
        memory.setSelected(memoryEntry(u"late"_s, 9), SourceInputScope::videos, true);
        memory.setSelected(memoryEntry(u"b"_s, 4), SourceInputScope::defaultScope, true);
        memory.setSelected(memoryEntry(u"a"_s, 4), SourceInputScope::videos, true);
        QCOMPARE(selectionIdsOf(memory.selection()),
                 (QStringList{u"a"_s, u"b"_s, u"late"_s, u"s"_s, u"live"_s, u"p"_s}));
    }

    void dirtyComparesKeySets()
    {
        SourceBrowseMemory memory;
        const SourceBrowseEntry a = memoryEntry(u"a"_s, 1);
        const SourceBrowseEntry b = memoryEntry(u"b"_s, 2);
        memory.establishInitialSelection({SourceSelectedEntry::fromEntry(a, SourceInputScope::videos),
                                          SourceSelectedEntry::fromEntry(b, SourceInputScope::videos)},
                                         SourceInputScope::videos);
        memory.clearSelection();
        QVERIFY(memory.isDirty());
        // "b" returns first and under another tab than in the baseline. The memory is clean again
        // all the same, because neither order nor tab enters the comparison.
        memory.setSelected(b, SourceInputScope::shorts, true);
        memory.setSelected(a, SourceInputScope::videos, true);
        QVERIFY(!memory.isDirty());
        memory.removeSelected(SourceBrowseMemory::selectionKey(a));
        memory.setSelected(memoryEntry(u"c"_s, 3), SourceInputScope::videos, true);
        // The selection is now "b" and "c" against a baseline of "a" and "b": the same size but
        // other keys, so comparing counts would miss the change.
        QVERIFY(memory.isDirty());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the .moc include has to follow its
// definition here; without it the meta-object code the class needs would be missing at link time.
KORVEL_TEST_CLASS(SourceBrowseMemoryTest);
#include "tst_source_browse_memory.moc"
