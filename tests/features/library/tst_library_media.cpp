/*
 * Checks which items the library's media queries return, and in what order, against a database
 * filled by the test. MediaLibrary adds a fixed set of downloads, a test builds its query with
 * LibraryMediaViews, and listed() or counted() runs it on a session through AppDatabase::run.
 * Lists are reduced to display titles, so one comparison covers both content and order. The first
 * test needs no database and looks at the items alone; the last goes through the repository, whose
 * watch has to report rows added later.
 */
#include "core/database/app_database.h"
#include "features/library/data/library_media_queries.h"
#include "library_fixture.h"
#include "support/test_registry.h"

using namespace korvel;
using namespace korvel::test;

namespace {

QStringList titles(const QList<LibraryMediaItem>& items)
{
    QStringList out;
    for (const LibraryMediaItem& item : items)
        out << item.displayTitle();
    return out;
}

// Both arguments are taken by value, so the coroutine's own frame keeps them alive while the task
// is suspended. References could dangle there.
QCoro::Task<QList<LibraryMediaItem>> listed(std::shared_ptr<AppDatabase> db, LibraryMediaQuery query)
{
    auto running = db->run([query](DatabaseSession& s) { return LibraryMediaSql::media(s, query); });
    co_return co_await std::move(running);
}

QCoro::Task<qint64> counted(std::shared_ptr<AppDatabase> db, LibraryMediaQuery query)
{
    auto running = db->run([query](DatabaseSession& s) { return LibraryMediaSql::mediaCount(s, query); });
    co_return co_await std::move(running);
}

// A library of titled downloads: two filed in Music, one loose, and two
// that no list shows.
struct MediaLibrary {
    // Members are initialised in the order of their declaration: f has to come first because
    // create() and add() use it, and music has to precede the items that are filed under its id.
    LibraryFixture f;
    LibraryCollection music = f.create(QStringLiteral("Music"));
    // The two trailing spaces are deliberate input: the lists are expected to show "Привет мир"
    // without them.
    qint64 song = add(QStringLiteral("Music/song.mp3"), QStringLiteral("Привет мир  "), music.id);
    qint64 rate = add(QStringLiteral("Music/rate.mp3"), QStringLiteral("50% off"), music.id);
    qint64 loose = add(QStringLiteral("axb.mp4"), QStringLiteral("École axb"), {});
    qint64 running = add(QStringLiteral("Music/live.mp4"), QStringLiteral("Running"), music.id, QStringLiteral("downloading"));
    qint64 vaulted = add(QStringLiteral("secret.mp4"), QStringLiteral("Secret"), {});

    // The flag is set in the body because add() has no parameter for it and the id is known only
    // once the member initialisers have run.
    MediaLibrary()
    {
        f.exec(QStringLiteral("downloads"), QStringLiteral("UPDATE downloads SET is_vaulted = 1 WHERE id = ?1"), {vaulted});
    }

    // Inserts the download first and sets its title in a second statement by the id just returned.
    // An empty collection leaves the item unfiled.
    qint64 add(const QString& file, const QString& title, std::optional<QString> collection,
               const QString& status = QStringLiteral("completed"))
    {
        const qint64 id = f.addDownload(f.folder(file), status, std::move(collection));
        f.exec(QStringLiteral("downloads"), QStringLiteral("UPDATE downloads SET title = ?1 WHERE id = ?2"), {title, id});
        return id;
    }

    QStringList list(LibraryMediaQuery query) { return titles(waitTask(listed(f.db, std::move(query)))); }
};

} // namespace

class LibraryMediaTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void itemsDeriveTheirPresentation()
    {
        LibraryMediaItem item;
        // Only the last extension is cut off, so "clip.final.mp4" becomes "clip.final". A download
        // whose title is blank falls back to the same name.
        item.filename = QStringLiteral("clip.final.mp4");
        QCOMPARE(item.displayTitle(), QStringLiteral("clip.final"));
        item.download = DownloadEntity{};
        item.download->title = QStringLiteral("   ");
        QCOMPARE(item.displayTitle(), QStringLiteral("clip.final"));
        item.download->title = QStringLiteral(" Song ");
        QCOMPARE(item.displayTitle(), QStringLiteral("Song"));
        // Extensions are matched whatever their case, and an image must not count as audio as
        // well.
        item.filename = QStringLiteral("PHOTO.JPG");
        QVERIFY(item.isImage() && !item.isAudio());
        item.filename = QStringLiteral("track.OPUS");
        QVERIFY(item.isAudio());
        item.filename = QStringLiteral("noextension");
        QCOMPARE(item.fileExtension(), QString());
        item.availability = QStringLiteral("pending");
        QVERIFY(!item.isAvailable());
        LibraryMediaItem loose;
        QVERIFY(!loose.formattedDuration() && !loose.thumbnail());
        // A resolution needs both sides: with the width alone there is none, not "1920 x 0".
        LibraryMediaMetadata facts;
        facts.width = 1920;
        QVERIFY(!facts.resolution());
        facts.height = 1080;
        QCOMPARE(*facts.resolution(), QStringLiteral("1920 x 1080"));
    }

    void listsShowOnlyFinishedVisibleItems()
    {
        MediaLibrary m;
        QCOMPARE(m.list(LibraryMediaViews::allFiles(LibraryMediaFilter::all, 0, {}, LibrarySort::nameAscending)),
                 (QStringList{QStringLiteral("50% off"), QStringLiteral("École axb"), QStringLiteral("Привет мир")}));
        // The vaulted item is unfiled too, so the single result shows that being unsorted does not
        // bring a hidden item back.
        QCOMPARE(m.list(LibraryMediaViews::unsorted(LibraryMediaFilter::all, 0, {}, LibrarySort::modifiedNewest)),
                 QStringList{QStringLiteral("École axb")});
        QCOMPARE(m.list(LibraryMediaViews::collectionItems(m.music.id, LibraryMediaFilter::audio, 0,
                                                           LibrarySort::nameAscending)).size(),
                 2);
        // live.mp4 is a video as well, but its download is still running, which leaves only
        // axb.mp4.
        QCOMPARE(m.list(LibraryMediaViews::allFiles(LibraryMediaFilter::video, 0, {}, LibrarySort::sizeLargest)),
                 QStringList{QStringLiteral("École axb")});
        // The query starts from an empty set of collections and then asks for one collection and
        // for unsorted items at once. Nothing can satisfy that, and the answer has to be an empty
        // list.
        LibraryMediaQuery none = LibraryMediaViews::collectionTreeItems({}, LibraryMediaFilter::all, 0, {},
                                                                        LibrarySort::modifiedNewest);
        none.collectionId = m.music.id;
        none.unsorted = true;
        QVERIFY(m.list(none).isEmpty());
        // A running download is counted among the collection's own items only.
        QCOMPARE(waitTask(counted(m.f.db, LibraryMediaViews::collectionItems(m.music.id, LibraryMediaFilter::all, 0,
                                                                             LibrarySort::modifiedNewest))),
                 2);
        // The lambda captures nothing and receives the database as a parameter, because a
        // coroutine keeps its parameters in its frame but leaves captures in the closure object.
        // The count of 3 is song, rate and the running download, where the list count above is 2.
        const QHash<QString, qint64> direct = waitTask([](std::shared_ptr<AppDatabase> db) -> QCoro::Task<QHash<QString, qint64>> {
            auto running = db->run(&LibraryMediaSql::collectionDirectCounts);
            co_return co_await std::move(running);
        }(m.f.db));
        QCOMPARE(direct.value(m.music.id), 3);
    }

    void searchFoldsCaseAndTakesWildcardsLiterally_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("cyrillic case") << "привет" << QStringList{QStringLiteral("Привет мир")};
        QTest::newRow("accented case") << "école" << QStringList{QStringLiteral("École axb")};
        QTest::newRow("percent") << "50%" << QStringList{QStringLiteral("50% off")};
        // As a LIKE wildcard the underscore would match any character and find "École axb"; taken
        // literally it finds nothing.
        QTest::newRow("underscore") << "a_b" << QStringList{};
        // A search of nothing but spaces acts as no search, so all visible items come back.
        QTest::newRow("only spaces") << "   " << QStringList{QStringLiteral("50% off"), QStringLiteral("École axb"),
                                                             QStringLiteral("Привет мир")};
        // The file name is searched besides the title: song.mp3 is found although its title shares
        // no text with the search.
        QTest::newRow("file name") << "SONG.MP3" << QStringList{QStringLiteral("Привет мир")};
    }

    void searchFoldsCaseAndTakesWildcardsLiterally()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, found);
        MediaLibrary m;
        QCOMPARE(m.list(LibraryMediaViews::allFiles(LibraryMediaFilter::all, 0, search, LibrarySort::nameAscending)),
                 found);
    }

    // Plain ASCII names fold on their bytes: upper case sorts as lower.
    void asciiNamesSortByTheirFoldedForm()
    {
        MediaLibrary m;
        // By raw bytes "Banana" would sort before "apple", since B is 0x42 and a is 0x61. Folded,
        // apple comes first, and the names starting with É and П follow the ASCII ones.
        m.add(QStringLiteral("b.mp4"), QStringLiteral("Banana"), {});
        m.add(QStringLiteral("a.mp4"), QStringLiteral("apple"), {});
        QCOMPARE(m.list(LibraryMediaViews::allFiles(LibraryMediaFilter::all, 0, {}, LibrarySort::nameAscending)),
                 (QStringList{QStringLiteral("50% off"), QStringLiteral("apple"), QStringLiteral("Banana"),
                              QStringLiteral("École axb"), QStringLiteral("Привет мир")}));
    }

    void theRepositoryStreamsPagesAndSnapshots()
    {
        MediaLibrary m;
        // The callback writes into page by reference, so page is declared before watch and
        // outlives it.
        QList<LibraryMediaItem> page;
        const auto watch = m.f.repository->watchMedia(
            LibraryMediaViews::allFiles(LibraryMediaFilter::all, 0, {}, LibrarySort::nameAscending),
            [&page](const QList<LibraryMediaItem>& items) { page = items; }, {});
        // The watch delivers asynchronously; QTRY_COMPARE keeps the event loop running until the
        // size fits or its timeout passes.
        QTRY_COMPARE(page.size(), 3);
        m.add(QStringLiteral("new.mp4"), QStringLiteral("Zebra"), {});
        QTRY_COMPARE(page.size(), 4);
        // With song and rate these make 203 finished items in Music; the running download is left
        // out. The snapshot has to return all of them, and a list starting at offset 200 has to
        // return the remaining 3.
        for (int i = 0; i < 201; ++i)
            m.add(QStringLiteral("Music/bulk%1.mp3").arg(i), QStringLiteral("Bulk %1").arg(i), m.music.id);
        QCOMPARE(waitTask(m.f.repository->getCollectionItemsSnapshot(m.music.id, LibrarySort::modifiedNewest))
                     .dataOrThrow()
                     .size(),
                 203);
        QCOMPARE(m.list(LibraryMediaViews::collectionItems(m.music.id, LibraryMediaFilter::all, 200,
                                                           LibrarySort::modifiedNewest)).size(),
                 3);
    }
};

KORVEL_TEST_CLASS(LibraryMediaTest);
#include "tst_library_media.moc"
