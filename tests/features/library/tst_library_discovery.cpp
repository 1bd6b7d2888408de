/*
 * Builds a library root in a temporary folder, runs the discovery service over it, and compares
 * its report and the database rows with what lies on disk. Each test prepares a state the service
 * may meet, such as a root that is gone, a tree with files to skip, or a change left in the
 * journal, and then reconciles, often more than once to show what a repeat does. Disk and database
 * are set up apart from each other, because the differences between them are what is tested.
 */
#include "features/library/data/library_discovery.h"
#include "features/library/data/library_journal.h"
#include "library_fixture.h"
#include "support/test_registry.h"

using namespace korvel;
using namespace korvel::test;

namespace {

struct DiscoveryFixture : LibraryFixture {
    LibraryDiscoveryService service{db, {}};

    // Blocks until the task ends, so a test may read the database straight after it.
    LibraryDiscoveryReport reconcile() { return waitTask(service.reconcile(root)); }

    // Gives state and size in one string, such as "available:5". A file without a row gives an
    // empty string, which is how the tests check that something was not registered.
    QString availability(const QString& relative)
    {
        const QFileInfo file(folder(relative));
        return text(QStringLiteral("SELECT availability || ':' || size_bytes FROM physical_assets WHERE path = ?1 AND filename = ?2"),
                    {file.absolutePath(), file.fileName()});
    }

    // The joins drop a file that has no assignment, so a file filed nowhere and a file not
    // registered both give an empty string. Where the difference matters, availability() has to be
    // asked too.
    QString collectionOf(const QString& relative)
    {
        const QFileInfo file(folder(relative));
        return text(QStringLiteral("SELECT c.name FROM physical_assets pa JOIN library_collection_assignments a ON "
                                   "a.media_item_id = pa.media_item_id JOIN library_collections c ON c.id = a.collection_id "
                                   "WHERE pa.path = ?1 AND pa.filename = ?2"),
                    {file.absolutePath(), file.fileName()});
    }
};

} // namespace

class LibraryDiscoveryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anOfflineRootTouchesNothing()
    {
        DiscoveryFixture f;
        const LibraryMediaItem known = f.addLooseFile(f.folder(QStringLiteral("a.mp4")));
        QVERIFY(QDir(f.root).removeRecursively());
        // The third value is the offline flag. With the root gone, the file is unreachable as
        // well, yet its row must stay "available": an unplugged drive must not mark a whole
        // library as missing.
        QCOMPARE(f.reconcile(), (LibraryDiscoveryReport{0, 0, true, {}}));
        QCOMPARE(f.text(QStringLiteral("SELECT availability FROM physical_assets WHERE media_item_id = ?1"), {known.id}),
                 QStringLiteral("available"));
    }

    void foldersAndMediaFilesAreFiledOnce()
    {
        DiscoveryFixture f;
        // Four of these count as media: top.mp4, peak.JPG despite its upper case ending,
        // beach.webm and deep8.mp3. The text file, the two files under .dunvale folders, the one
        // in "a  b" and the one nine folders down do not.
        for (const char* file : {"top.mp4", "Trips/Alps/peak.JPG", "Trips/beach.webm", "Trips/notes.txt",
                                 ".dunvale-trash-1/Old/x.mp4", "Trips/.dunvale-library-move-1/transfer.part",
                                 "a  b/spaced.mp3", "1/2/3/4/5/6/7/8/deep8.mp3", "1/2/3/4/5/6/7/8/9/deep9.mp3"})
            LibraryFixture::writeFile(f.folder(QLatin1String(file)));
        LibraryFixture::writeFile(QDir(f.dir.path()).filePath(QStringLiteral("elsewhere/far.mp4")));
        // Following this link would register far.mp4 from outside the root, and the count of files
        // added would be five.
        QVERIFY(QFile::link(QDir(f.dir.path()).filePath(QStringLiteral("elsewhere")), f.folder(QStringLiteral("Trips/linked"))));

        const LibraryDiscoveryReport first = f.reconcile();
        // Trips, Alps and the eight numbered folders; "a  b" would be
        // renamed by the name rules and stays out; the link is not followed.
        QCOMPARE(first.collectionsAdded, 10);
        QCOMPARE(first.mediaAdded, 4);
        QCOMPARE(f.collectionOf(QStringLiteral("Trips/Alps/peak.JPG")), QStringLiteral("Alps"));
        QCOMPARE(f.collectionOf(QStringLiteral("top.mp4")), QString());
        // The files written without content of their own are five bytes long, hence the 5 after
        // the colon.
        QCOMPARE(f.availability(QStringLiteral("top.mp4")), QStringLiteral("available:5"));
        // Folder 8 is the deepest one read, so its file is found, while folder 9 and what it holds
        // are passed over.
        QCOMPARE(f.availability(QStringLiteral("1/2/3/4/5/6/7/8/9/deep9.mp3")), QString());
        QCOMPARE(f.count(QStringLiteral("library_collections"), QStringLiteral("name LIKE '.dunvale%'")), 0);
        QCOMPARE(f.count(QStringLiteral("physical_assets"), QStringLiteral("filename = 'far.mp4'")), 0);

        // The same tree read again must add nothing, or every run would double the library.
        QCOMPARE(f.reconcile(), (LibraryDiscoveryReport{0, 0, false, {}}));
        QVERIFY(QFile::remove(f.folder(QStringLiteral("Trips/beach.webm"))));
        QCOMPARE(f.reconcile().mediaAdded, 0);
        // A vanished file keeps its row and its last known size. When a file comes back at that
        // path, the same lookup shows it available again with the new size, here the 12 bytes of
        // "longer bytes".
        QCOMPARE(f.availability(QStringLiteral("Trips/beach.webm")), QStringLiteral("missing:5"));
        LibraryFixture::writeFile(f.folder(QStringLiteral("Trips/beach.webm")), "longer bytes");
        f.reconcile();
        QCOMPARE(f.availability(QStringLiteral("Trips/beach.webm")), QStringLiteral("available:12"));
    }

    void knownFilesOutOfReachAreMarkedMissing()
    {
        DiscoveryFixture f;
        f.addLooseFile(f.folder(QStringLiteral("clip.mkv.txt")));
        f.addLooseFile(f.folder(QStringLiteral("1/2/3/4/5/6/7/8/9/deep.mp3")));
        const LibraryMediaItem outside = f.addLooseFile(QDir(f.dir.path()).filePath(QStringLiteral("other/a.mp4")));
        f.reconcile();
        // Both files are still on disk, but their rows were put in by hand where discovery does
        // not look: one ends in .txt, the other lies nine folders down. A row the walk cannot
        // confirm becomes missing.
        QCOMPARE(f.availability(QStringLiteral("clip.mkv.txt")), QStringLiteral("missing:5"));
        QCOMPARE(f.availability(QStringLiteral("1/2/3/4/5/6/7/8/9/deep.mp3")), QStringLiteral("missing:5"));
        // This file lies outside the root, so the run can say nothing about it and leaves its row
        // alone.
        QCOMPARE(f.text(QStringLiteral("SELECT availability FROM physical_assets WHERE media_item_id = ?1"), {outside.id}),
                 QStringLiteral("available"));
    }

    void goneEmptyCollectionsAreForgottenDeepestFirst()
    {
        DiscoveryFixture f;
        const LibraryCollection a = f.create(QStringLiteral("A"));
        const LibraryCollection b = f.create(QStringLiteral("B"), a.id);
        const LibraryCollection c = f.create(QStringLiteral("C"), b.id);
        const LibraryCollection kept = f.create(QStringLiteral("Kept"));
        f.addLooseFile(f.folder(QStringLiteral("Kept/k.mp4")), kept.id);
        QVERIFY(QDir(f.folder(QStringLiteral("A"))).removeRecursively());
        QVERIFY(QDir(f.folder(QStringLiteral("Kept"))).removeRecursively());

        // A change left in the journal: nothing is taken for gone.
        f.exec(QStringLiteral("library_file_operations"),
               QStringLiteral("INSERT INTO library_file_operations (id, kind, collection_id, old_path, new_path, phase)"
                              " VALUES ('op', 'collection_rename', ?1, ?2, ?3, 'prepared')"),
               {kept.id, f.folder(QStringLiteral("Kept")), f.folder(QStringLiteral("Moved"))});
        // The journal row names only Kept, yet A, B and C are held back as well: one unfinished
        // change is enough to stop all forgetting.
        QCOMPARE(f.reconcile().forgottenCollectionIds, QSet<QString>());
        f.exec(QStringLiteral("library_file_operations"), QStringLiteral("DELETE FROM library_file_operations"));
        // Kept is gone from disk too, but k.mp4 is still assigned to it, so it remains as the
        // single row. A, B and C hold no files and are forgotten together, though each of the
        // first two has a child.
        QCOMPARE(f.reconcile().forgottenCollectionIds, (QSet<QString>{a.id, b.id, c.id}));
        QCOMPARE(f.count(QStringLiteral("library_collections")), 1);
    }

    // A folder renamed on disk whose commit a kill cut off: its files are
    // the recovery's, not new items.
    void whatAnUnfinishedChangeNamesIsLeftAlone()
    {
        DiscoveryFixture f;
        const LibraryCollection trips = f.create(QStringLiteral("Trips"));
        f.addLooseFile(f.folder(QStringLiteral("Trips/a.mp4")), trips.id);
        QVERIFY(QDir().rename(f.folder(QStringLiteral("Trips")), f.folder(QStringLiteral("Journeys"))));
        f.exec(QStringLiteral("library_file_operations"),
               QStringLiteral("INSERT INTO library_file_operations (id, kind, collection_id, old_path, new_path, phase)"
                              " VALUES ('op', 'collection_rename', ?1, ?2, ?3, 'filesystem_applied')"),
               {trips.id, f.folder(QStringLiteral("Trips")), f.folder(QStringLiteral("Journeys"))});
        // Without the journal row, Journeys would count as a new folder with a new file, and
        // Trips/a.mp4 would turn missing. The row names both paths, so neither happens.
        QCOMPARE(f.reconcile(), (LibraryDiscoveryReport{0, 0, false, {}}));
        QCOMPARE(f.count(QStringLiteral("physical_assets")), 1);
        QCOMPARE(f.availability(QStringLiteral("Trips/a.mp4")), QStringLiteral("available:5"));
    }
};

KORVEL_TEST_CLASS(LibraryDiscoveryTest);
#include "tst_library_discovery.moc"
