/*
 * Puts the library's folders and tables into the states a process killed halfway would leave, runs
 * the recovery over them and checks what it settled and what it left alone. leaveRow inserts the
 * journal row directly, without carrying out the operation it describes, and recover returns the
 * service's report. In that report the first number counts operations brought to their end, the
 * second rows dropped or undone, and the third rows kept because the outcome is not certain. Each
 * test has its own LibraryFixture, but a second recover within a test starts from what the first
 * one left.
 */
#include "features/library/data/library_journal.h"
#include "features/library/data/library_media_move.h"
#include "features/library/data/library_recovery_service.h"
#include "library_fixture.h"
#include "support/test_registry.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Leaves a journal row as a crash would.
void leaveRow(LibraryFixture& f, const QString& kind, const QString& owner, const QVariant& oldPath,
              const QVariant& newPath)
{
    // The kind picks the owner column: a downloadMove parses owner as a number into download_id,
    // while any other kind, even an unknown one, stores it as text in collection_id. The column
    // not used gets a default SqlValue, and so does a path whose QVariant is invalid, which is how
    // a test leaves a path out.
    const bool download = kind == LibraryJournal::downloadMove;
    f.exec(QStringLiteral("library_file_operations"),
           QStringLiteral("INSERT INTO library_file_operations (id, kind, download_id, collection_id, old_path, new_path,"
                          " phase, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'prepared', 0, 0)"),
           {LibraryJournal::newOperationId(), kind, download ? SqlValue(owner.toLongLong()) : SqlValue(),
            download ? SqlValue() : SqlValue(owner),
            oldPath.isValid() ? SqlValue(oldPath.toString()) : SqlValue(),
            newPath.isValid() ? SqlValue(newPath.toString()) : SqlValue()});
}

// Blocks until the service's task has ended, so the caller can check disk and tables right after
// it.
LibraryRecoveryReport recover(LibraryFixture& f)
{
    const LibraryFileOperationRecoveryService service(f.db);
    return waitTask(service.recover(f.root));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// test that shares its name.
class LibraryRecoveryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void workingFilesACutLeftAreSwept()
    {
        LibraryFixture f;
        const QString uuid = LibraryJournal::newOperationId();
        const QString outside = QDir(f.dir.path()).filePath(QStringLiteral("outside"));
        // One of each leftover to be swept: a hidden part file in the root, a part file in a
        // subfolder with an operation id in its name, and a move folder whose id has no journal
        // row.
        const QStringList gone{f.folder(QStringLiteral(".dunvale-a.mp4.part")),
                               f.folder(QStringLiteral("Music/song.mp3.dunvale-") + uuid + QStringLiteral(".part")),
                               LibraryMediaMove::moveFolder(f.folder(QStringLiteral("Music")), uuid)};
        // Near misses. notes.part has no marker in its name, a.dunvale-x.part has x where an
        // operation id would be, and the last file has a name that would be swept but lies outside
        // the root.
        const QStringList kept{f.folder(QStringLiteral("Music/notes.part")), f.folder(QStringLiteral("Music/a.dunvale-x.part")),
                               QDir(outside).filePath(QStringLiteral(".dunvale-b.mp4.part"))};
        // The third path in gone is a folder, so it is left out here and comes into being through
        // its part file below.
        for (const QString& file : gone.mid(0, 2) + kept)
            LibraryFixture::writeFile(file);
        LibraryFixture::writeFile(LibraryMediaMove::partFile(gone.at(2)));
        // The link makes the outside folder reachable from inside the root. A sweep that followed
        // links would delete .dunvale-b.mp4.part there.
        QVERIFY(QFile::link(outside, f.folder(QStringLiteral("Music/link"))));
        // A row the recovery cannot settle keeps its move folder.
        const LibraryCollection trips = f.create(QStringLiteral("Trips"));
        // Neither path lies under the root, so this row stays unresolved and its id stays in use.
        leaveRow(f, LibraryJournal::collectionRename, trips.id, QStringLiteral("/elsewhere/a"), QStringLiteral("/elsewhere/b"));
        // Needs no WHERE, as creating Trips left no journal row and this one is alone in the
        // table.
        const QString liveId = f.text(QStringLiteral("SELECT id FROM library_file_operations"));
        const QString liveFolder = LibraryMediaMove::moveFolder(f.folder(QStringLiteral("Trips")), liveId);
        QDir().mkpath(liveFolder);

        // The sweep runs even though a row is unresolved; that row protects just the move folder
        // carrying its own id.
        QCOMPARE(recover(f).unresolved, 1);
        for (const QString& path : gone)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        for (const QString& path : kept + QStringList{liveFolder})
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    }

    void noRowsTouchNothing() { LibraryFixture f; QCOMPARE(recover(f), (LibraryRecoveryReport{0, 0, 0})); }

    void aRenameFollowsTheDisk()
    {
        LibraryFixture f;
        const LibraryCollection trips = f.create(QStringLiteral("Trips"));
        // Gives the rename a download and an asset to carry along, since their stored paths name
        // the folder too.
        const qint64 id = f.addDownload(f.folder(QStringLiteral("Trips/a.mp4")), QStringLiteral("completed"), trips.id);
        // Killed between the folder rename and its commit.
        QVERIFY(QDir().rename(f.folder(QStringLiteral("Trips")), f.folder(QStringLiteral("Journeys"))));
        leaveRow(f, LibraryJournal::collectionRename, trips.id, f.folder(QStringLiteral("Trips")),
                 f.folder(QStringLiteral("Journeys")));
        // The old folder is gone and the new one is there, so the rename did happen and the
        // database is brought up to it.
        QCOMPARE(recover(f), (LibraryRecoveryReport{1, 0, 0}));
        QCOMPARE(f.text(QStringLiteral("SELECT name FROM library_collections")), QStringLiteral("Journeys"));
        // save_path holds the folder and not the file, so the expected value has no a.mp4 in it.
        QCOMPARE(f.text(QStringLiteral("SELECT save_path FROM downloads WHERE id = ?1"), {id}),
                 f.folder(QStringLiteral("Journeys")));
        QCOMPARE(f.text(QStringLiteral("SELECT path FROM physical_assets")), f.folder(QStringLiteral("Journeys")));
        QCOMPARE(f.count(QStringLiteral("library_file_operations")), 0);

        // Killed before the rename: the row is forgotten.
        leaveRow(f, LibraryJournal::collectionRename, trips.id, f.folder(QStringLiteral("Journeys")),
                 f.folder(QStringLiteral("Elsewhere")));
        // Both folders there and the database at the old one: not decidable.
        QDir().mkpath(f.folder(QStringLiteral("Other")));
        leaveRow(f, LibraryJournal::collectionRename, trips.id, f.folder(QStringLiteral("Journeys")),
                 f.folder(QStringLiteral("Other")));
        // Elsewhere does not exist, so its row is dropped and counts in the second number. Other
        // exists beside Journeys, so that row counts in the third and is the one still in the
        // journal.
        QCOMPARE(recover(f), (LibraryRecoveryReport{0, 1, 1}));
        QCOMPARE(f.count(QStringLiteral("library_file_operations")), 1);
    }

    void aReparentLandsUnderTheFolderItIsIn()
    {
        LibraryFixture f;
        const LibraryCollection a = f.create(QStringLiteral("A"));
        const LibraryCollection b = f.create(QStringLiteral("B"));
        // Takes position 0 under B, so that A arriving there has to get 1.
        f.create(QStringLiteral("Existing"), b.id);
        // Moves the folder on disk alone; the database still has A at the top level.
        QVERIFY(QDir().rename(f.folder(QStringLiteral("A")), f.folder(QStringLiteral("B/A"))));
        leaveRow(f, LibraryJournal::collectionReparent, a.id, f.folder(QStringLiteral("A")), f.folder(QStringLiteral("B/A")));
        QCOMPARE(recover(f), (LibraryRecoveryReport{1, 0, 0}));
        QCOMPARE(f.text(QStringLiteral("SELECT parent_id FROM library_collections WHERE id = ?1"), {a.id}), b.id);
        QCOMPARE(f.text(QStringLiteral("SELECT sibling_position FROM library_collections WHERE id = ?1"), {a.id}),
                 QStringLiteral("1"));
        // And back to the root, placed after the last top-level collection.
        QVERIFY(QDir().rename(f.folder(QStringLiteral("B/A")), f.folder(QStringLiteral("A"))));
        leaveRow(f, LibraryJournal::collectionReparent, a.id, f.folder(QStringLiteral("B/A")), f.folder(QStringLiteral("A")));
        QCOMPARE(recover(f), (LibraryRecoveryReport{1, 0, 0}));
        QVERIFY(f.text(QStringLiteral("SELECT parent_id FROM library_collections WHERE id = ?1"), {a.id}).isEmpty());
        // Positions start at 0, so A had 0 and B has 1. A left without B being renumbered, so
        // coming back after the last one gives 1 + 1 = 2, where counting the other top-level
        // collections would give 1.
        QCOMPARE(f.text(QStringLiteral("SELECT sibling_position FROM library_collections WHERE id = ?1"), {a.id}),
                 QStringLiteral("2"));
    }

    void createsDeletesAndProvisionals()
    {
        LibraryFixture f;
        const LibraryCollection made = f.create(QStringLiteral("Made"));
        // The collection row exists but its folder does not, so recovery has to make the folder
        // again.
        QDir().rmdir(f.folder(QStringLiteral("Made")));
        leaveRow(f, LibraryJournal::collectionCreate, made.id, {}, f.folder(QStringLiteral("Made")));
        leaveRow(f, LibraryJournal::collectionCreate, QStringLiteral("col_gone"), {}, f.folder(QStringLiteral("Gone")));
        const LibraryCollection doomed = f.create(QStringLiteral("Doomed"));
        // The opposite case: the folder is already gone, and what remains of the delete is the
        // collection row.
        QDir().rmdir(f.folder(QStringLiteral("Doomed")));
        leaveRow(f, LibraryJournal::collectionDelete, doomed.id, f.folder(QStringLiteral("Doomed")), {});
        const QString provisional = newLibraryCollectionId();
        // No leaveRow is needed here, because creating a provisional collection leaves its own
        // journal row until it is adopted or discarded.
        QVERIFY(waitTask(f.repository->createProvisionalCollection(provisional, f.root, QStringLiteral("Post"), {}))
                    .isSuccess());
        const QString filled = newLibraryCollectionId();
        QVERIFY(waitTask(f.repository->createProvisionalCollection(filled, f.root, QStringLiteral("Filled"), {}))
                    .isSuccess());
        LibraryFixture::writeFile(f.folder(QStringLiteral("Filled/own.txt")));

        // Made and Doomed are finished, which gives 2. The row for col_gone has neither collection
        // nor folder and is dropped, and Post is undone, which gives the second 2. Filled holds a
        // file and is the 1 left over.
        QCOMPARE(recover(f), (LibraryRecoveryReport{2, 2, 1}));
        QVERIFY(QFileInfo(f.folder(QStringLiteral("Made"))).isDir());
        QCOMPARE(f.count(QStringLiteral("library_collections"), QStringLiteral("id = '%1'").arg(doomed.id)), 0);
        QVERIFY(!QFileInfo::exists(f.folder(QStringLiteral("Post"))));
        QCOMPARE(f.count(QStringLiteral("library_collections"), QStringLiteral("id = '%1'").arg(provisional)), 0);
        // The user's own file keeps the provisional collection waiting.
        QCOMPARE(f.count(QStringLiteral("library_file_operations")), 1);
        QVERIFY(QFileInfo(f.folder(QStringLiteral("Filled/own.txt"))).isFile());
    }

    void aDownloadMoveEndsWhereItsFileIs()
    {
        LibraryFixture f;
        const LibraryCollection music = f.create(QStringLiteral("Music"));
        const qint64 moved = f.addDownload(f.folder(QStringLiteral("a.mp3")));
        const qint64 stayed = f.addDownload(f.folder(QStringLiteral("b.mp3")));
        // Killed after the rename of a.mp3, before any rename of b.mp3.
        QVERIFY(QFile::rename(f.folder(QStringLiteral("a.mp3")), f.folder(QStringLiteral("Music/a.mp3"))));
        leaveRow(f, LibraryJournal::downloadMove, QString::number(moved), f.folder(QStringLiteral("a.mp3")),
                 f.folder(QStringLiteral("Music/a.mp3")));
        // b.mp3 is still at its old path, so this move never began and its row can be dropped.
        leaveRow(f, LibraryJournal::downloadMove, QString::number(stayed), f.folder(QStringLiteral("b.mp3")),
                 f.folder(QStringLiteral("Music/b.mp3")));
        QCOMPARE(recover(f), (LibraryRecoveryReport{1, 1, 0}));
        QCOMPARE(f.text(QStringLiteral("SELECT save_path FROM downloads WHERE id = ?1"), {moved}),
                 f.folder(QStringLiteral("Music")));
        // Finishing the move also files the download in the collection that owns the target
        // folder, although the journal row names no collection.
        QCOMPARE(f.text(QStringLiteral("SELECT collection_id FROM library_collection_assignments WHERE download_id = ?1"),
                        {moved}),
                 music.id);
        QCOMPARE(f.count(QStringLiteral("physical_assets"), QStringLiteral("path = '%1'").arg(f.folder(QStringLiteral("Music")))), 1);
        QCOMPARE(f.text(QStringLiteral("SELECT save_path FROM downloads WHERE id = ?1"), {stayed}), f.root);
        QCOMPARE(f.count(QStringLiteral("library_file_operations")), 0);
    }

    void rowsItCannotTrustStay_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("oldPath");
        QTest::addColumn<QVariant>("newPath");
        QTest::newRow("unknown kind") << "folder_shuffle" << QVariant(QStringLiteral("/x")) << QVariant();
        QTest::newRow("missing field") << LibraryJournal::collectionRename << QVariant() << QVariant(QStringLiteral("/x"));
        QTest::newRow("outside the root") << LibraryJournal::collectionDelete << QVariant(QStringLiteral("/etc")) << QVariant();
        // ROOT stands in for the fixture's root, which does not exist yet while this table is
        // filled. The finished path begins with the root as text but climbs out of it.
        QTest::newRow("dot dot") << LibraryJournal::collectionCreate << QVariant() << QVariant(QStringLiteral("ROOT/../x"));
    }

    void rowsItCannotTrustStay()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, oldPath);
        QFETCH(QVariant, newPath);
        LibraryFixture f;
        const LibraryCollection c = f.create(QStringLiteral("C"));
        if (newPath.toString().startsWith(QLatin1String("ROOT")))
            newPath = newPath.toString().replace(QStringLiteral("ROOT"), f.root);
        // The owner is a real collection, so the row can be refused just for its kind or its
        // paths.
        leaveRow(f, kind, c.id, oldPath, newPath);
        QCOMPARE(recover(f), (LibraryRecoveryReport{0, 0, 1}));
        QCOMPARE(f.count(QStringLiteral("library_file_operations")), 1);
        // The delete row names this collection, so the count shows that a refused path keeps the
        // database untouched as well as the disk.
        QCOMPARE(f.count(QStringLiteral("library_collections")), 1);
        QVERIFY(!QFileInfo::exists(f.dir.filePath(QStringLiteral("x"))));
    }
};

KORVEL_TEST_CLASS(LibraryRecoveryTest);
#include "tst_library_recovery.moc"
