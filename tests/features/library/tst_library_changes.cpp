/*
 * Runs the repository's renames, moves, deletions and folder repairs on a real folder tree and
 * database, then checks both sides: the files on disk and the stored paths, names and order.
 * Refusals matter as much as successes, and the tests compare their exact message. Several tests
 * end by expecting library_file_operations to be empty, so neither a finished nor a refused change
 * may leave a row there.
 */
#include "features/library/domain/playback_file_use.h"
#include "library_fixture.h"
#include "support/test_registry.h"

#include <QFile>

using namespace korvel;
using namespace korvel::test;

namespace {

// Has no WHERE, as a test here adds at most one conversion job.
QString jobInput(LibraryFixture& f) { return f.text(QStringLiteral("SELECT input_path FROM conversion_jobs")); }

// The id is fixed, so this is meant to be called once per fixture. The output lies outside the
// Library Root, which leaves the input path as the job's only link to a collection.
void addConversionJob(LibraryFixture& f, const QString& input, const QString& status)
{
    f.exec(QStringLiteral("conversion_jobs"),
           QStringLiteral("INSERT INTO conversion_jobs (id, input_path, output_path, input_filename, output_filename,"
                          " status, config_json, created_at) VALUES ('j1', ?1, '/elsewhere/out.mp3', 'x', 'out.mp3',"
                          " ?2, '{}', 0)"),
           {input, status});
}

} // namespace

class LibraryChangesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aRenameMovesTheFolderAndWhatIsStoredUnderIt()
    {
        LibraryFixture f;
        const LibraryCollection trips = f.create(QStringLiteral("Trips"));
        const LibraryCollection day = f.create(QStringLiteral("Day"), trips.id);
        // The file lies in a child of the renamed collection, so the change has to reach rows that
        // belong to descendants too.
        const qint64 id = f.addDownload(f.folder(QStringLiteral("Trips/Day/clip.mp4")), QStringLiteral("completed"), day.id);
        // A failed job does not stand in the way of the rename, unlike a running one, but its
        // input path still has to follow the file.
        addConversionJob(f, f.folder(QStringLiteral("Trips/Day/clip.mp4")), QStringLiteral("failed"));
        // A sibling whose name starts with the old name keeps its place.
        f.create(QStringLiteral("Trips2"));
        f.addDownload(f.folder(QStringLiteral("Trips2/other.mp4")));

        // "Trips" becomes "Journeys" on disk and in each stored path below it.
        const auto renamed = waitTask(f.repository->renameCollection(trips.id, f.root, QStringLiteral("Journeys")));
        QCOMPARE(renamed.dataOrThrow().name, QStringLiteral("Journeys"));
        QVERIFY(QFileInfo(f.folder(QStringLiteral("Journeys/Day/clip.mp4"))).isFile());
        QVERIFY(!QFileInfo::exists(f.folder(QStringLiteral("Trips"))));
        // save_path holds the folder without the file name, while the job's input_path below holds
        // the whole file path. Both forms have to be rewritten.
        QCOMPARE(f.text(QStringLiteral("SELECT save_path FROM downloads WHERE id = ?1"), {id}),
                 f.folder(QStringLiteral("Journeys/Day")));
        QCOMPARE(f.count(QStringLiteral("physical_assets"), QStringLiteral("path = '%1'").arg(f.folder(QStringLiteral("Journeys/Day")))), 1);
        // Trips2 shares its first letters with the old path. Replacing the bare prefix would have
        // turned it into Journeys2, so the match has to stop at a whole folder name.
        QCOMPARE(f.count(QStringLiteral("physical_assets"), QStringLiteral("path = '%1'").arg(f.folder(QStringLiteral("Trips2")))), 1);
        QCOMPARE(jobInput(f), f.folder(QStringLiteral("Journeys/Day/clip.mp4")));
        QCOMPARE(f.count(QStringLiteral("library_file_operations")), 0);

        // Letter case counts here: a case-only rename is a rename.
        QVERIFY(waitTask(f.repository->renameCollection(trips.id, f.root, QStringLiteral("journeys"))).isSuccess());
        // Looks the folder up under its new spelling, which proves a rename only on a file system
        // that tells letter case apart.
        QVERIFY(QFileInfo(f.folder(QStringLiteral("journeys/Day"))).isDir());
        // The same name again changes nothing.
        QCOMPARE(waitTask(f.repository->renameCollection(trips.id, f.root, QStringLiteral("journeys"))).dataOrThrow().name,
                 QStringLiteral("journeys"));
    }

    void aRenameIsRefusedBeforeAnythingMoves_data()
    {
        // setUp names the one obstacle the test puts in the way; message is the exact text the
        // refusal must carry.
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<QString>("message");
        QTest::newRow("name taken by a file") << "taken" << "A file or Collection with this name already exists";
        QTest::newRow("running download") << "running" << "Wait for downloads in this Collection to become idle";
        QTest::newRow("active conversion") << "converting" << "Move unavailable while a linked Conversion job is queued, active, or paused";
        QTest::newRow("folder is a link") << "link" << "Collection directory is unavailable";
        QTest::newRow("folder gone") << "gone" << "Collection directory is unavailable";
    }

    // Each row tries the same rename from "Music" to "Songs" with a different obstacle. The stored
    // name and the operations table are checked afterwards, so a refusal that comes after the
    // first write fails the test.
    void aRenameIsRefusedBeforeAnythingMoves()
    {
        QFETCH(QString, setUp);
        QFETCH(QString, message);
        LibraryFixture f;
        const LibraryCollection music = f.create(QStringLiteral("Music"));
        // The name is taken by a plain file that has no row in the database, so the repository has
        // to look at the disk as well as at its own collections.
        if (setUp == QLatin1String("taken"))
            LibraryFixture::writeFile(f.folder(QStringLiteral("Songs")));
        if (setUp == QLatin1String("running"))
            f.addDownload(f.folder(QStringLiteral("Music/a.mp3")), QStringLiteral("downloading"), music.id);
        if (setUp == QLatin1String("converting")) {
            // The download is completed, so the rule about running downloads does not apply and
            // the conversion job is the only obstacle.
            f.addDownload(f.folder(QStringLiteral("Music/a.mp3")), QStringLiteral("completed"), music.id);
            addConversionJob(f, f.folder(QStringLiteral("Music/a.mp3")), QStringLiteral("converting"));
        }
        if (setUp == QLatin1String("link") || setUp == QLatin1String("gone")) {
            // rmdir removes only empty folders, which holds here: nothing was written into "Music"
            // in these two rows.
            QDir().rmdir(f.folder(QStringLiteral("Music")));
            if (setUp == QLatin1String("link")) {
                QDir().mkpath(f.dir.filePath(QStringLiteral("outside")));
                // The link leads to a folder that exists, so asking only whether the path is a
                // folder would follow it and pass.
                QVERIFY(QFile::link(f.dir.filePath(QStringLiteral("outside")), f.folder(QStringLiteral("Music"))));
            }
        }
        const auto renamed = waitTask(f.repository->renameCollection(music.id, f.root, QStringLiteral("Songs")));
        QCOMPARE(libraryFailureText(renamed), message);
        QCOMPARE(f.text(QStringLiteral("SELECT name FROM library_collections")), QStringLiteral("Music"));
        QCOMPARE(f.count(QStringLiteral("library_file_operations")), 0);
        // In the link row the link's target must still be there. The other rows never make that
        // folder and pass by the second half.
        QVERIFY(QFileInfo(f.dir.filePath(QStringLiteral("outside"))).exists() || setUp != QLatin1String("link"));
    }

    void aMoveReparentsAndRenumbers()
    {
        LibraryFixture f;
        const LibraryCollection a = f.create(QStringLiteral("A"));
        const LibraryCollection b = f.create(QStringLiteral("B"));
        const LibraryCollection c = f.create(QStringLiteral("C"));
        const LibraryCollection child = f.create(QStringLiteral("Child"), a.id);
        const LibraryCollection grandchild = f.create(QStringLiteral("Grand"), child.id);
        // The target is two levels below A, so a check of A's direct children alone would miss it.
        QCOMPARE(libraryFailureText(waitTask(f.repository->moveCollection(a.id, f.root, grandchild.id, {}))),
                 QStringLiteral("A Collection cannot be moved inside itself"));
        // An unknown destination id has to be refused with its own message, not taken as the top
        // level.
        QCOMPARE(libraryFailureText(waitTask(f.repository->moveCollection(a.id, f.root, QStringLiteral("col_x"), {}))),
                 QStringLiteral("Destination Collection no longer exists"));

        // Two levels deep, so that the move has a file and a stored path to carry along from
        // A/Child to C/A/Child.
        const qint64 id = f.addDownload(f.folder(QStringLiteral("A/Child/v.mp4")), QStringLiteral("completed"), child.id);
        const auto moved = waitTask(f.repository->moveCollection(a.id, f.root, c.id, std::nullopt)).dataOrThrow();
        QCOMPARE(moved.parentId, c.id);
        // No position was given and C had no children, so A gets the first place, counted from 0.
        QCOMPARE(moved.siblingPosition, 0);
        QVERIFY(QFileInfo(f.folder(QStringLiteral("C/A/Child/v.mp4"))).isFile());
        QCOMPARE(f.text(QStringLiteral("SELECT save_path FROM downloads WHERE id = ?1"), {id}),
                 f.folder(QStringLiteral("C/A/Child")));
        // The old siblings close the gap.
        QCOMPARE(f.text(QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM library_collections WHERE"
                                       " parent_id IS NULL ORDER BY sibling_position)")),
                 QStringLiteral("B,C"));

        // Re-ordering: a position past the end lands at the end; the same place writes nothing.
        const LibraryCollection d = f.create(QStringLiteral("D"));
        // The top level holds B, C and D. With B taken out, two are left, so 99 is cut down to 2,
        // the last place.
        QCOMPARE(waitTask(f.repository->moveCollection(b.id, f.root, std::nullopt, 99)).dataOrThrow().siblingPosition, 2);
        QCOMPARE(f.text(QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM library_collections WHERE"
                                       " parent_id IS NULL ORDER BY sibling_position)")),
                 QStringLiteral("C,D,B"));
        const QList<LibraryCollection> before = waitTask(f.repository->getCollections()).dataOrThrow();
        // In C,D,B the collection D already stands at position 1. Comparing the complete lists
        // before and after would reveal a change in any compared field, not just in the position.
        QCOMPARE(waitTask(f.repository->moveCollection(d.id, f.root, std::nullopt, 1)).dataOrThrow().siblingPosition, 1);
        QCOMPARE(waitTask(f.repository->getCollections()).dataOrThrow(), before);
        QCOMPARE(f.count(QStringLiteral("library_file_operations")), 0);
    }

    // The limit counts the deepest folder of the moved tree, not just the collection being moved.
    void aMoveKeepsWithinEightLevels()
    {
        LibraryFixture f;
        std::optional<QString> parent;
        QList<LibraryCollection> chain;
        // Builds one chain from L1 down to L6: parent is empty in the first round and afterwards
        // the collection just made.
        for (int depth = 1; depth <= 6; ++depth) {
            chain.append(f.create(QStringLiteral("L%1").arg(depth), parent));
            parent = chain.last().id;
        }
        const LibraryCollection top = f.create(QStringLiteral("Top"));
        const LibraryCollection mid = f.create(QStringLiteral("Mid"), top.id);
        f.create(QStringLiteral("Low"), mid.id);
        // Top, Mid and Low are three levels. Below L6 (index 5) Low would be at level 6 + 3 = 9,
        // one too deep.
        QCOMPARE(libraryFailureText(waitTask(f.repository->moveCollection(top.id, f.root, chain.at(5).id, {}))),
                 QStringLiteral("Collections can be nested up to 8 levels"));
        // Below L5 (index 4) Low lands at level 5 + 3 = 8, which is just allowed.
        QVERIFY(waitTask(f.repository->moveCollection(top.id, f.root, chain.at(4).id, {})).isSuccess());
    }

    void deletingEmptyCollections()
    {
        LibraryFixture f;
        const LibraryCollection parent = f.create(QStringLiteral("Parent"));
        f.create(QStringLiteral("Kid"), parent.id);
        // The child alone blocks the deletion; the parent holds no files.
        QCOMPARE(libraryFailureText(waitTask(f.repository->deleteEmptyCollection(parent.id, f.root))),
                 QStringLiteral("Move every item and child Collection before deleting it"));
        const LibraryCollection lone = f.create(QStringLiteral("Lone"));
        // Written straight to disk without any row, so only a look into the folder itself can find
        // it.
        LibraryFixture::writeFile(f.folder(QStringLiteral("Lone/stray.txt")));
        QCOMPARE(libraryFailureText(waitTask(f.repository->deleteEmptyCollection(lone.id, f.root))),
                 QStringLiteral("Collection contains files that are not managed by Dunvale"));
        QFile::remove(f.folder(QStringLiteral("Lone/stray.txt")));
        // The same call now works, so the earlier refusal left the collection and its folder
        // usable.
        QVERIFY(waitTask(f.repository->deleteEmptyCollection(lone.id, f.root)).isSuccess());
        QVERIFY(!QFileInfo::exists(f.folder(QStringLiteral("Lone"))));
        QCOMPARE(f.count(QStringLiteral("library_collections"), QStringLiteral("name = 'Lone'")), 0);
        QCOMPARE(f.count(QStringLiteral("library_file_operations")), 0);
    }

    // Separates three cases: a folder that is gone, which can be made again; a path that a file
    // has taken; and a collection that does not exist at all.
    void missingFoldersAreSeenAndMadeAgain()
    {
        LibraryFixture f;
        const LibraryCollection album = f.create(QStringLiteral("Album"));
        QVERIFY(waitTask(f.repository->isCollectionDirectoryAvailable(album.id, f.root)).dataOrThrow());
        // Removed behind the repository's back, so the collection's row remains while its folder
        // is missing.
        QDir().rmdir(f.folder(QStringLiteral("Album")));
        QVERIFY(!waitTask(f.repository->isCollectionDirectoryAvailable(album.id, f.root)).dataOrThrow());
        QVERIFY(waitTask(f.repository->recreateCollectionDirectory(album.id, f.root)).isSuccess());
        QVERIFY(QFileInfo(f.folder(QStringLiteral("Album"))).isDir());
        QDir().rmdir(f.folder(QStringLiteral("Album")));
        // The file now has the folder's place. Making the folder again must report that and not
        // replace the file.
        LibraryFixture::writeFile(f.folder(QStringLiteral("Album")));
        QCOMPARE(libraryFailureText(waitTask(f.repository->recreateCollectionDirectory(album.id, f.root))),
                 QStringLiteral("Collection path is occupied by a file"));
        // An unknown id is a failure, not an answer of "not available".
        QVERIFY(waitTask(f.repository->isCollectionDirectoryAvailable(QStringLiteral("col_none"), f.root)).isFailure());
    }

    void aPlayingFileKeepsItsCollectionInPlace()
    {
        class Playing final : public PlaybackFileUse {
        public:
            // Filled in after the repository is built. The repository shares this object, so it
            // sees the key through now().
            QString key;
            // The path matches no file of the library, so only the key can tie the player to the
            // download.
            PlaybackFileUseNow now() const override { return {key, QStringLiteral("/somewhere/else.mp4")}; }
        };
        LibraryFixture f;
        auto playing = std::make_shared<Playing>();
        // A second repository over the same database, because the fixture's own is built without a
        // player to ask. The collection is made through the fixture and renamed through this one.
        const auto repository = std::make_shared<LibraryRepositoryImpl>(f.db, nullptr, playing);
        const LibraryCollection music = f.create(QStringLiteral("Music"));
        // The key is the download's row id written as text.
        playing->key = QString::number(f.addDownload(f.folder(QStringLiteral("Music/a.mp3")), QStringLiteral("completed"), music.id));
        QCOMPARE(libraryFailureText(waitTask(repository->renameCollection(music.id, f.root, QStringLiteral("Tunes")))),
                 QStringLiteral("Move unavailable while this file is open in the player"));
    }
};

KORVEL_TEST_CLASS(LibraryChangesTest);
#include "tst_library_changes.moc"
