#include "core/storage/preferences/memory_preference_backend.h"
#include "features/library/presentation/library_explorer_preferences.h"
#include "features/library/presentation/library_explorer_queries.h"
#include "features/library/presentation/library_texts.h"
#include "library_screen_fixture.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <cmath>
#include <limits>

using namespace korvel;
using namespace korvel::test;

namespace {

// The id doubles as the name, so the expected lists can be read directly, and the key is the name
// in lower case.
LibraryCollection collection(const QString& id, std::optional<QString> parent = {})
{
    LibraryCollection c;
    c.id = id;
    c.parentId = std::move(parent);
    c.name = id;
    c.nameKey = id.toLower();
    return c;
}

} // namespace

class LibraryExplorerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void subtreesAndTotalsSurviveCycles()
    {
        // a > b > c, and d <-> e point at each other.
        const QList<LibraryCollection> list{collection("a"), collection("b", "a"), collection("c", "b"),
                                            collection("d", "e"), collection("e", "d")};
        // The collection itself comes first, followed by those below it.
        QCOMPARE(LibraryExplorerQueries::subtreeIds(list, "a"), (QStringList{"a", "b", "c"}));
        // From d the walk reaches e, whose child is d again. It must stop there instead of running
        // on or listing d twice.
        QCOMPARE(LibraryExplorerQueries::subtreeIds(list, "d"), (QStringList{"d", "e"}));
        // An id that is not in the list still yields itself, so a query built from it stays
        // limited to that id and does not widen to everything.
        QCOMPARE(LibraryExplorerQueries::subtreeIds({}, "x"), QStringList{"x"});
        const QHash<QString, qint64> totals =
            LibraryExplorerQueries::subtreeTotals(list, {{"a", 1}, {"b", 2}, {"c", 4}, {"d", 8}, {"e", 16}});
        // A total is the collection's own files plus those of its subtree: a has 1 + 2 + 4 = 7, b
        // has 2 + 4 = 6, and c only its own 4.
        QCOMPARE(totals.value("a"), 7);
        QCOMPARE(totals.value("b"), 6);
        QCOMPARE(totals.value("c"), 4);
        // In a cycle there is no right sum, so only the lower bound is fixed: each counts at least
        // its own files, and the call returns.
        QVERIFY(totals.value("d") >= 8 && totals.value("e") >= 16);
        // A count for a collection that is not in the list gives no entry.
        QVERIFY(LibraryExplorerQueries::subtreeTotals({}, {{"a", 3}}).isEmpty());
    }

    // Pages are counted from 0 and hold 200 files. With 201 files the last page is 1; with 450
    // there are three pages, so page 5 becomes 2. An empty result and a negative page both give
    // page 0.
    void pagesAreClampedToTheCount_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<int>("clamped");
        QTest::newRow("nothing") << 3 << qint64(0) << 0;
        QTest::newRow("one full page") << 1 << qint64(200) << 0;
        QTest::newRow("one over a page") << 1 << qint64(201) << 1;
        QTest::newRow("beyond the last") << 5 << qint64(450) << 2;
        QTest::newRow("negative") << -1 << qint64(450) << 0;
    }
    void pagesAreClampedToTheCount()
    {
        QFETCH(int, page);
        QFETCH(qint64, count);
        QFETCH(int, clamped);
        QCOMPARE(LibraryExplorerQueries::clampPage(page, count), clamped);
    }

    // The columns after the inputs name the three ways a query can be narrowed: files in no
    // collection, one collection, or a list of collections. When none is set, as in a search from
    // the root, the query covers every file.
    void theNodeAndSearchPickTheQuery_data()
    {
        QTest::addColumn<bool>("inCollection");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("allFolders");
        QTest::addColumn<bool>("unsorted");
        QTest::addColumn<QString>("collectionId");
        QTest::addColumn<QStringList>("collectionIds");
        QTest::newRow("root without search: files in no collection") << false << "" << false << true << "" << QStringList();
        QTest::newRow("blank search is none") << false << "   " << false << true << "" << QStringList();
        QTest::newRow("root with search: every file") << false << "x" << false << false << "" << QStringList();
        QTest::newRow("collection without search: its own") << true << "" << false << false << "a" << QStringList();
        QTest::newRow("collection with search: its subtree") << true << "x" << false << false << ""
                                                             << QStringList{"a", "b"};
        QTest::newRow("all folders ignores the node") << true << "x" << true << false << "" << QStringList();
    }
    void theNodeAndSearchPickTheQuery()
    {
        QFETCH(bool, inCollection);
        QFETCH(QString, search);
        QFETCH(bool, allFolders);
        QFETCH(bool, unsorted);
        QFETCH(QString, collectionId);
        QFETCH(QStringList, collectionIds);
        LibraryExplorerState state;
        // Without this the state keeps its default node, which is the root.
        if (inCollection)
            state.node = LibraryCollectionSelection{"a"};
        state.search = search;
        state.page = 2;
        state.scope = allFolders ? LibrarySearchScope::allFolders : LibrarySearchScope::currentFolder;
        const QList<LibraryCollection> list{collection("a"), collection("b", "a")};
        // Both queries have to narrow in the same way. If they differed, the number of pages would
        // not fit the files shown on them.
        for (const LibraryMediaQuery& query :
             {LibraryExplorerQueries::content(state, list), LibraryExplorerQueries::count(state, list)}) {
            QCOMPARE(query.unsorted, unsorted);
            // An unset value is compared as an empty one, since a data column cannot hold an
            // optional here.
            QCOMPARE(query.collectionId.value_or(QString()), collectionId);
            QCOMPARE(query.collectionIds.value_or(QStringList()), collectionIds);
            QCOMPARE(query.search, search.trimmed());
        }
        // Page 2 starts after two pages of 200 files, at 400. The count must carry no limit, or it
        // would stop at one page.
        QCOMPARE(LibraryExplorerQueries::content(state, list).offset, 400);
        QVERIFY(!LibraryExplorerQueries::count(state, list).limit);
    }

    // Stored values may be out of range or of the wrong type, and reading must still give
    // something usable. A number outside the range goes to the nearest bound: 220 to 420 for the
    // tree, 280 to 480 for the inspector. What cannot be read as a number falls back to the
    // default.
    void storedPreferencesReadWithinBounds_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<PreferenceValue>("stored");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("narrow tree") << "dunvale_library_tree_width_v1" << PreferenceValue(100.0) << "tree" << QVariant(220.0);
        QTest::newRow("wide tree") << "dunvale_library_tree_width_v1" << PreferenceValue(1000.0) << "tree" << QVariant(420.0);
        // NaN compares false with both bounds, so clamping alone would let it through; it needs
        // its own check and gives the default of 280. Infinity does compare, and so lands on the
        // upper bound of 420.
        QTest::newRow("tree NaN") << "dunvale_library_tree_width_v1"
                                  << PreferenceValue(std::numeric_limits<double>::quiet_NaN()) << "tree" << QVariant(280.0);
        QTest::newRow("tree as text") << "dunvale_library_tree_width_v1" << PreferenceValue(QString("1e400")) << "tree"
                                      << QVariant(280.0);
        QTest::newRow("tree endless") << "dunvale_library_tree_width_v1"
                                      << PreferenceValue(std::numeric_limits<double>::infinity()) << "tree" << QVariant(420.0);
        QTest::newRow("narrow inspector") << "dunvale_library_inspector_width_v1" << PreferenceValue(100.0) << "inspector"
                                          << QVariant(280.0);
        QTest::newRow("wide inspector") << "dunvale_library_inspector_width_v1" << PreferenceValue(1000.0) << "inspector"
                                        << QVariant(480.0);
        // The sort is stored by its name and not by its number. A name that matches none gives
        // modifiedNewest.
        QTest::newRow("sort by name") << "dunvale_library_sort_v1" << PreferenceValue(QString("nameAscending")) << "sort"
                                      << QVariant(int(LibrarySort::nameAscending));
        QTest::newRow("sort name unknown") << "dunvale_library_sort_v1" << PreferenceValue(QString("name")) << "sort"
                                           << QVariant(int(LibrarySort::modifiedNewest));
        // The integer 1 is not taken for true: only a stored bool counts.
        QTest::newRow("grid of wrong type") << "dunvale_library_grid_view_v1" << PreferenceValue(qint64(1)) << "grid"
                                            << QVariant(false);
        // 1 << 20 is 1,048,576 characters. The id is read back whole, with no cut at some length.
        QTest::newRow("long last collection") << "dunvale_library_last_collection_v1"
                                              << PreferenceValue(QString(1 << 20, QLatin1Char('c'))) << "last"
                                              << QVariant(QString(1 << 20, QLatin1Char('c')));
    }
    void storedPreferencesReadWithinBounds()
    {
        QFETCH(QString, key);
        QFETCH(PreferenceValue, stored);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const std::shared_ptr<PreferenceStore> store =
            waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>(PreferenceEntries{{key, stored}})));
        const LibraryExplorerPreferences prefs = LibraryExplorerPreferenceStore::read(*store);
        // Picks the one field the row is about, so a single column can hold doubles, numbers of
        // enums, bools and text.
        const QVariant read = field == "tree"        ? QVariant(prefs.treeWidth)
                              : field == "inspector" ? QVariant(prefs.inspectorWidth)
                              : field == "sort"      ? QVariant(int(prefs.sort))
                              : field == "grid"      ? QVariant(prefs.gridView)
                                                     : QVariant(prefs.lastCollectionId.value_or(QString()));
        QCOMPARE(read, expected);
    }

    void absentPreferencesReadAsDefaults()
    {
        const PreferenceStore store(std::make_unique<MemoryPreferenceBackend>());
        QCOMPARE(LibraryExplorerPreferenceStore::read(store), LibraryExplorerPreferences{});
    }

    void platformsReadAsTheirNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // A null string stands for "no platform" in the data; the test turns it into an empty
        // optional before the call.
        QTest::newRow("none") << QString() << "platforms.unknown";
        QTest::newRow("unknown with blanks") << " Unknown " << "platforms.unknown";
        QTest::newRow("local loud") << " LOCAL " << "platforms.local";
        QTest::newRow("known") << "youtube" << "YouTube";
        // A platform without a known spelling is shown with its first letter raised. Blanks around
        // the text and its case do not matter for the names that are known.
        QTest::newRow("other") << "nebula" << "Nebula";
    }
    void platformsReadAsTheirNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // With echo as the translator the keys come back as they are, so the test does not depend
        // on any language.
        QCOMPARE(libraryPlatformLabel(text.isNull() ? std::nullopt : std::optional<QString>(text), echo), expected);
    }

    void folderFailuresNameTheirCause_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("expected");
        QTest::newRow("taken") << "collectionName" << "alreadyExists" << "libraryExplorer.collectionNameAlreadyExists";
        QTest::newRow("invalid") << "collectionName" << "invalid" << "libraryExplorer.collectionNameInvalid";
        QTest::newRow("deep") << "collectionName" << "maxDepth" << "libraryExplorer.folderTooDeep";
        QTest::newRow("not empty") << "folder" << "notEmpty" << "libraryExplorer.folderNotEmpty";
        // Only the pairs of field and problem listed above have a message of their own; anything
        // else gets the general one.
        QTest::newRow("other field") << "path" << "bad" << "libraryExplorer.folderOperationFailed";
    }
    void folderFailuresNameTheirCause()
    {
        QFETCH(QString, field);
        QFETCH(QString, problem);
        QFETCH(QString, expected);
        const auto error = std::make_exception_ptr(AppException::validation("x", ValidationErrors{{field, problem}}));
        QCOMPARE(libraryFolderFailureMessage(error, echo), expected);
        // An exception that carries no validation errors must be handled as well, and gives the
        // general message.
        QCOMPARE(libraryFolderFailureMessage(std::make_exception_ptr(std::runtime_error("x")), echo),
                 QStringLiteral("libraryExplorer.folderOperationFailed"));
    }

    void theRootListsLooseFilesBesideItsFolders()
    {
        ScreenFixture f;
        const LibraryCollection music = f.create("Music");
        f.addDownload(f.folder("Music/in-music.mp4"), "completed", music.id);
        f.addDownload(f.folder("loose.mp4"));
        LibraryScreenState& screen = f.open();
        QTRY_COMPARE(f.shownFiles(), QStringList{"loose.mp4"});
        QTRY_COMPARE(f.folderNames(), QStringList{"Music"});
        // The count covers the loose file and leaves out the folder shown beside it.
        QTRY_COMPARE(screen.itemCount(), 1);
        // value(1) gives a default row while the tree has not been read yet, so the macro can try
        // again without reading past the end of the list.
        QTRY_COMPARE(screen.tree()->rows().value(1).total, 1);

        screen.selectCollection(music.id);
        QTRY_COMPARE(f.shownFiles(), QStringList{"in-music.mp4"});
        // By now the files of Music are shown, so its folders have to be current too: none, since
        // it has no child.
        QVERIFY(f.folderNames().isEmpty());
        QCOMPARE(screen.breadcrumbNames(), (QStringList{"Library", "Music"}));
        screen.goBack();
        QTRY_COMPARE(f.shownFiles(), QStringList{"loose.mp4"});
        // A search at the root finds files in every collection.
        f.explorer->setSearch(QStringLiteral("in-"));
        // From the root, a search leaves the "files in no collection" rule behind. The text "in-"
        // occurs in in-music.mp4 but not in loose.mp4.
        QTRY_COMPARE(f.shownFiles(), QStringList{"in-music.mp4"});
    }

    void aNewFolderAsksForTheRootThenIsMadeAndOpened()
    {
        ScreenFixture f;
        // The fixture's library answers no to the question about the root. The question must be
        // asked once and no name may be requested after it.
        f.library->confirms = false;
        LibraryScreenState& screen = f.open();
        QSignalSpy asked(&screen, &LibraryScreenState::nameRequested);
        screen.startNewFolder();
        QTRY_COMPARE(f.library->asked, 1);
        QCOMPARE(asked.size(), 0);

        f.library->confirms = true;
        screen.startNewFolder();
        QTRY_COMPARE(asked.size(), 1);
        // No parent means the folder is made at the root. Once made, it is also selected, which
        // the second breadcrumb shows.
        QVERIFY(waitTask(screen.createCollection(QStringLiteral("Music"), std::nullopt)));
        QTRY_COMPARE(screen.breadcrumbNames().value(1), QStringLiteral("Music"));
        QVERIFY(QFileInfo(f.folder("Music")).isDir());
        // "music" collides with "Music", because names are compared without regard to case. The
        // last argument is the id of the collection being renamed, which is left out of that
        // comparison.
        QCOMPARE(screen.nameProblem(QStringLiteral("music"), QString(), QString()),
                 QStringLiteral("libraryExplorer.collectionNameAlreadyExists"));
        // Renaming keeps its own name free.
        QCOMPARE(screen.nameProblem(QStringLiteral("Music"), QString(), screen.explorer()->selectedCollectionId()),
                 QString());
    }

    void namesTheLibraryRefusesSayWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blank") << "   " << "organizeDownloads.nameEmpty";
        // The name is made only of plain letters, so its length is the one thing that can be
        // refused.
        QTest::newRow("121 code points") << QString(121, QLatin1Char('a')) << "organizeDownloads.nameTooLong";
        QTest::newRow("slash") << "a/b" << "organizeDownloads.nameInvalidCharacters";
        // Put together from pieces because a literal with a zero character inside would end at
        // that character.
        QTest::newRow("nul") << QString("a") + QChar(0) + "b" << "organizeDownloads.nameInvalidCharacters";
        // CON is a device name on Windows, where no folder can be called that.
        QTest::newRow("reserved") << "CON" << "organizeDownloads.nameReserved";
        QTest::newRow("trailing period") << "name." << "organizeDownloads.nameTrailing";
        QTest::newRow("fine") << "Live 2024" << "";
    }
    void namesTheLibraryRefusesSayWhy()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        ScreenFixture f;
        LibraryScreenState& screen = f.open();
        QCOMPARE(screen.nameProblem(name, QString(), QString()), expected);
        if (!expected.isEmpty()) {
            // Creating has to refuse the name by itself too, so a caller that skipped
            // nameProblem() still leaves no row behind.
            QVERIFY(!waitTask(screen.createCollection(name, std::nullopt)));
            QCOMPARE(f.count(QStringLiteral("library_collections")), 0);
        }
    }

    void mediaMoveOnlyFromThisPageAndOneOperationAtATime()
    {
        ScreenFixture f;
        const LibraryCollection music = f.create("Music");
        f.addLooseFile(f.folder("clip.mp4"));
        LibraryScreenState& screen = f.open();
        QTRY_COMPARE(f.shownFiles(), QStringList{"clip.mp4"});
        // Taken from the page after it has filled; the move accepts only ids that are shown there.
        const QString id = screen.items()->items().first().id;

        // An id this page does not show is no drag of the person's.
        QVERIFY(!waitTask(screen.moveMediaTo({QStringLiteral("media_forged")}, music.id)));
        // The refusal comes before the question about the root, so a made-up id does not even
        // cause a prompt.
        QCOMPARE(f.library->asked, 0);

        QSignalSpy toasts(&screen, &LibraryScreenState::toast);
        // A second operation while one runs is refused.
        auto first = screen.moveMediaTo({id}, music.id);
        // The first task is kept and not yet waited for, so the rename below meets a screen that
        // is still at work.
        QTRY_VERIFY(screen.busy());
        QVERIFY(!waitTask(screen.renameCollection(music.id, QStringLiteral("Musik"))));
        // On failure the first toast is printed, since the task itself only says that the move did
        // not succeed.
        QVERIFY2(waitTask(std::move(first)), qPrintable(toasts.value(0).value(0).toString()));
        QVERIFY(!screen.busy());
        QVERIFY(QFileInfo(f.folder("Music/clip.mp4")).isFile());
        QVERIFY(!QFileInfo::exists(f.folder("clip.mp4")));
        QTRY_VERIFY(f.shownFiles().isEmpty());

        // The same rename that was refused above now works, so the refusal came from the running
        // move. The folder is renamed on disk and the moved file goes with it.
        QVERIFY(waitTask(screen.renameCollection(music.id, QStringLiteral("Musik"))));
        QVERIFY(QFileInfo(f.folder("Musik/clip.mp4")).isFile());
        QTRY_COMPARE(f.folderNames(), QStringList{"Musik"});
    }

    void aDeletedFolderCanHandItsFilesUp()
    {
        ScreenFixture f;
        const LibraryCollection live = f.create("Live");
        f.addLooseFile(f.folder("Live/take.mp4"), live.id);
        LibraryScreenState& screen = f.open();
        QTRY_COMPARE(f.folderNames(), QStringList{"Live"});
        QSignalSpy asked(&screen, &LibraryScreenState::deleteRequested);
        screen.startDelete(live.id);
        QTRY_COMPARE(asked.size(), 1);
        // The signal's third argument is the number of files inside, which lets the question name
        // it before anything is deleted.
        QCOMPARE(asked.first().at(2).toInt(), 1);
        // Only if empty: refused, nothing changes.
        QVERIFY(!waitTask(screen.deleteCollection(live.id, LibraryFolderDeleteMode::emptyOnly)));
        QVERIFY(QFileInfo(f.folder("Live/take.mp4")).isFile());
        // Live lies at the root, so its file goes up to the root; only then is the folder itself
        // removed.
        QVERIFY(waitTask(screen.deleteCollection(live.id, LibraryFolderDeleteMode::moveContentsToParent)));
        QVERIFY(QFileInfo(f.folder("take.mp4")).isFile());
        QVERIFY(!QFileInfo::exists(f.folder("Live")));
        QTRY_VERIFY(f.folderNames().isEmpty());
        QTRY_COMPARE(f.shownFiles(), QStringList{"take.mp4"});
    }

    // The toolbar's menus: the search reaches every folder only when asked,
    // the filter narrows by kind, the sort orders by name; values outside
    // the menus are ignored.
    void theToolbarMenusNarrowAndOrderTheContent()
    {
        ScreenFixture f;
        const LibraryCollection music = f.create("Music");
        f.addDownload(f.folder("Music/song.mp3"), "completed", music.id);
        f.addDownload(f.folder("clip.mp4"));
        LibraryScreenState& screen = f.open();
        QTRY_COMPARE(f.shownFiles(), QStringList{"clip.mp4"});
        screen.selectCollection(music.id);
        // ".mp" matches both song.mp3 and clip.mp4, so any difference between the results below
        // comes from the scope or the filter and not from the search text.
        f.explorer->setSearch(QStringLiteral(".mp"));
        QTRY_COMPARE(f.shownFiles(), QStringList{"song.mp3"});
        screen.setSearchScope(int(LibrarySearchScope::allFolders));
        screen.setSort(int(LibrarySort::nameAscending));
        // The wider scope brings in clip.mp4 from the root, and sorting by name puts it before
        // song.mp3.
        QTRY_COMPARE(f.shownFiles(), (QStringList{"clip.mp4", "song.mp3"}));
        screen.setFilter(int(LibraryMediaFilter::audio));
        QTRY_COMPARE(f.shownFiles(), QStringList{"song.mp3"});
        // Neither 99 nor -1 is a value of its menu. The audio filter and the wide scope set before
        // must stay as they are.
        screen.setFilter(99);
        screen.setSearchScope(-1);
        QCOMPARE(LibraryMediaFilter(f.explorer->filter()), LibraryMediaFilter::audio);
        QVERIFY(f.explorer->searchAllFolders());
        screen.setSearchScope(int(LibrarySearchScope::currentFolder));
        // Back in Music alone, the only match is an audio file, so the video filter leaves
        // nothing.
        screen.setFilter(int(LibraryMediaFilter::video));
        QTRY_VERIFY(f.shownFiles().isEmpty());
    }

    void theKeptStateAndPreferencesOutliveTheScreen()
    {
        ScreenFixture f;
        const LibraryCollection music = f.create("Music");
        {
            LibraryScreenState& screen = f.open();
            QTRY_COMPARE(f.folderNames(), QStringList{"Music"});
            screen.setSort(int(LibrarySort::sizeLargest));
            screen.selectCollection(music.id);
            f.explorer->setFolderSearch(QStringLiteral("mu"));
        }
        // Destroys the screen but not the explorer state, which belongs to the fixture and carries
        // the folder search over to the next screen.
        f.screen.reset();
        // Puts the selection back to the root, so that finding Music selected later proves it came
        // from the stored preference and not from the state that was kept.
        f.explorer->select(LibrarySystemSelection{});
        LibraryScreenState& again = f.open();
        QCOMPARE(f.explorer->folderSearch(), QStringLiteral("mu"));
        QCOMPARE(LibrarySort(f.explorer->sort()), LibrarySort::sizeLargest);
        // The last collection opens again once the collections are read.
        QTRY_COMPARE(again.explorer()->selectedCollectionId(), music.id);
    }

    // Changes on disk start a timer, and the reconcile runs only when it ends. The fixture's
    // timers move by hand, so the test controls when the pause is over and needs no real waiting.
    void aBurstOfChangesOnDiskIsOneReconcile()
    {
        ScreenFixture f;
        const LibraryCollection music = f.create("Music");
        LibraryScreenState& screen = f.open();
        QTRY_COMPARE(f.folderNames(), QStringList{"Music"});
        // Ten files in half a second, one in a folder made after the watch began.
        QVERIFY(QDir(f.root).mkpath(QStringLiteral("Music/Live")));
        for (int i = 0; i < 10; ++i)
            LibraryFixture::writeFile(f.folder(QStringLiteral("Music/Live/take-%1.mp4").arg(i)));
        // Ten files and a new folder leave one pending timer. One timer per change would show here
        // as a higher count.
        QTRY_COMPARE(f.timers->pendingCount(), size_t(1));
        f.timers->advance(LibraryScreenState::kReconcilePause);
        QTRY_COMPARE(f.count(QStringLiteral("media_items")), 10);
        // Waits for the first run to end, so that the late file is a change of its own and not
        // part of the burst.
        QTRY_VERIFY(!screen.busy());
        // A file in the new folder is seen too.
        LibraryFixture::writeFile(f.folder(QStringLiteral("Music/Live/take-late.mp4")));
        // A timer starts again only if the new folder is itself being watched, although it was
        // made after the screen opened.
        QTRY_COMPARE(f.timers->pendingCount(), size_t(1));
        f.timers->advance(LibraryScreenState::kReconcilePause);
        QTRY_COMPARE(f.count(QStringLiteral("media_items")), 11);
    }

    void aMediaItemOpensAndShowsItsFolderThroughTheDesktop()
    {
        ScreenFixture f;
        const LibraryMediaItem clip = f.addLooseFile(f.folder("clip.mp4"));
        LibraryScreenState& screen = f.open();
        QTRY_COMPARE(f.shownFiles(), QStringList{"clip.mp4"});
        QSignalSpy toasts(&screen, &LibraryScreenState::toast);
        QSignalSpy openFailed(&screen, &LibraryScreenState::openFailed);

        QVERIFY(waitTask(screen.openMedia(clip.id)));
        QVERIFY(waitTask(screen.revealMedia(clip.id)));
        QCOMPARE(f.desktop->opened, QStringList{f.folder("clip.mp4")});
        QCOMPARE(f.desktop->revealed, QStringList{f.folder("clip.mp4")});
        QVERIFY(toasts.isEmpty());

        // No app for the kind: the toast offers the folder instead.
        f.desktop->answer = DesktopLaunchResult{false, 4, QStringLiteral("no application"), false};
        // The file is there but the desktop reports failure. Opening answers with openFailed,
        // which carries the message, the label for showing the folder, and the id; revealing has
        // no such way out and gives a plain toast.
        QVERIFY(!waitTask(screen.openMedia(clip.id)));
        QCOMPARE(openFailed.size(), 1);
        QCOMPARE(openFailed.first(), (QVariantList{QStringLiteral("libraryExplorer.openFileFailed"),
                                                   QStringLiteral("libraryExplorer.showInFolder"), clip.id}));
        QVERIFY(!waitTask(screen.revealMedia(clip.id)));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first(), (QVariantList{QStringLiteral("libraryExplorer.openFileLocationFailed"), true}));

        // Gone from disk: said so, nothing handed over.
        QVERIFY(QFile::remove(f.folder("clip.mp4")));
        QVERIFY(!waitTask(screen.openMedia(clip.id)));
        QCOMPARE(toasts.last(), (QVariantList{QStringLiteral("libraryExplorer.fileMissingAtSavedLocation"), true}));
        // Two paths are on record, the successful opening and the one the desktop turned down. The
        // file that is gone was noticed before the desktop was asked.
        QCOMPARE(f.desktop->opened.size(), 2);
        // An id that is not on the page is no person's press.
        QVERIFY(!waitTask(screen.openMedia(QStringLiteral("elsewhere"))));
        QCOMPARE(f.desktop->opened.size(), 2);
    }

    // Each name, put after the folder Music, would not name a file within it. In "a/../../b.mp4"
    // the first step up cancels "a" and the second leaves Music. The blank name holds nothing but
    // spaces.
    void storedNamesOutsideTheirFolderAreNeverHandedOver_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("parent") << QStringLiteral("../x.mp4");
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd");
        QTest::newRow("climbing back out") << QStringLiteral("a/../../b.mp4");
        QTest::newRow("blank") << QStringLiteral("  ");
    }

    void storedNamesOutsideTheirFolderAreNeverHandedOver()
    {
        QFETCH(QString, stored);
        ScreenFixture f;
        // "../x.mp4" seen from Music points at this file, which does exist. The refusal therefore
        // cannot come from the file being missing.
        f.writeFile(f.folder("x.mp4"));
        const LibraryMediaItem clip = f.addLooseFile(f.folder("Music/clip.mp4"));
        f.exec(QStringLiteral("physical_assets"), QStringLiteral("UPDATE physical_assets SET filename = ?1 WHERE id = ?2"),
               {stored, clip.id});
        LibraryScreenState& screen = f.open();
        // The bad name is shown as it is stored, so the item is on the page and its id is
        // accepted; what stops the two calls is the name.
        QTRY_COMPARE(f.shownFiles(), QStringList{stored});
        QSignalSpy toasts(&screen, &LibraryScreenState::toast);
        QVERIFY(!waitTask(screen.openMedia(clip.id)));
        QVERIFY(!waitTask(screen.revealMedia(clip.id)));
        QVERIFY(f.desktop->opened.isEmpty());
        QVERIFY(f.desktop->revealed.isEmpty());
        QVERIFY(toasts.isEmpty());
    }

    void gridCellsStayWithinTheirWidestAndFillTheRow_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<double>("cell");
        // A cell holds its card and the 8 pixels after it.
        QTest::newRow("one exact cell") << 248.0 << false << 248.0;
        // 249 does not fit into one cell of 248, so there are two of 124.5 each, cut to 124.
        // Rounding up would give 250 and push the second cell out of the row.
        QTest::newRow("a pixel more makes two") << 249.0 << false << 124.0;
        QTest::newRow("four across") << 992.0 << false << 248.0;
        // The compact grid puts five cells into the same 992 pixels: 198.4 each, cut to 198.
        QTest::newRow("compact narrows") << 992.0 << true << 198.0;
        QTest::newRow("narrower than one") << 100.0 << false << 100.0;
        // Before layout the width is 0, and the widest cell is returned so that the grid never
        // works with a cell of no width.
        QTest::newRow("not laid out yet") << 0.0 << false << 248.0;
    }

    void gridCellsStayWithinTheirWidestAndFillTheRow()
    {
        QFETCH(double, width);
        QFETCH(bool, compact);
        QFETCH(double, cell);
        ScreenFixture f;
        QCOMPARE(f.open().gridCellWidth(width, compact), cell);
    }

    void anOfflineRootRefusesChanges()
    {
        ScreenFixture f;
        LibraryScreenState& screen = f.open();
        // The root vanishes after the screen has opened, so the state from opening is out of date
        // and the check has to be made again when the person acts.
        QVERIFY(QDir(f.root).removeRecursively());
        QSignalSpy toasts(&screen, &LibraryScreenState::toast);
        screen.startNewFolder();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("libraryExplorer.storageOfflineBody"));
        QVERIFY(f.explorer->storageOffline());
        // With the storage offline the person gets the toast and is not asked to confirm a root
        // that cannot be reached.
        QCOMPARE(f.library->asked, 0);
    }
};

KORVEL_TEST_CLASS(LibraryExplorerTest);

#include "tst_library_explorer.moc"
