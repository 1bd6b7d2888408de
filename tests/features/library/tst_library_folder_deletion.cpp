/*
 * Runs folder deletion against a temporary library and checks both sides of it, the folders on
 * disk and the rows in the database. Each case builds a fresh Deletion, sets up collections and
 * files through its fixture, then deletes a folder or recovers a pending deletion and compares
 * what is left. A JSON record in app_settings ties the two halves together: the recovery cases
 * write it by hand to stand for a run that stopped midway. The cases share no state, but steps
 * within one often build on earlier ones.
 */
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/library/data/library_folder_deletion.h"
#include "features/library/data/library_work_queue.h"
#include "library_fixture.h"
#include "support/test_registry.h"

#include <QDirIterator>

using namespace korvel;
using namespace korvel::test;

namespace {

// The fixture must stay declared before the service, because the service is built from its
// database and repository and members are initialised in order of declaration.
struct Deletion {
    LibraryFixture f;
    LibraryFolderDeletionService service{f.db, f.repository, std::make_shared<LibraryWorkQueue>()};

    Result<LibraryFolderDeletionService::Done> remove(const LibraryCollection& c, LibraryFolderDeleteMode mode)
    {
        return waitTask(service.deleteFolder(c, f.root, mode));
    }
    QString record() { return f.text(QStringLiteral("SELECT value FROM app_settings WHERE key = ?1"),
                                     {LibraryFolderDeletionService::journalKey}); }
    void setRecord(const QString& value)
    {
        f.exec(QStringLiteral("app_settings"), QStringLiteral("INSERT OR REPLACE INTO app_settings (key, value) VALUES (?1, ?2)"),
               {LibraryFolderDeletionService::journalKey, value});
    }
    // Names in the library root that start with the staging prefix. Hidden is needed because a
    // leading dot hides an entry on Unix, and without it the list would be empty even with a
    // staging folder present.
    QStringList leftovers()
    {
        return QDir(f.root).entryList({QStringLiteral(".dunvale-*")}, QDir::AllEntries | QDir::Hidden);
    }
};

} // namespace

class LibraryFolderDeletionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deletingContentsRemovesTheTreeAndItsItems()
    {
        Deletion d;
        const LibraryCollection trips = d.f.create(QStringLiteral("Trips"));
        const LibraryCollection day = d.f.create(QStringLiteral("Day"), trips.id);
        d.f.addDownload(d.f.folder(QStringLiteral("Trips/Day/a.mp4")), QStringLiteral("completed"), day.id);
        LibraryFixture::writeFile(d.f.folder(QStringLiteral("Trips/own.txt")), QByteArray(10, 'x'));
        // The link points at the temporary directory itself. A deletion that followed it would
        // take keep.txt, written there just below, and measuring through it would raise the
        // totals.
        QVERIFY(QFile::link(d.f.dir.path(), d.f.folder(QStringLiteral("Trips/out"))));
        LibraryFixture::writeFile(d.f.dir.filePath(QStringLiteral("keep.txt")));
        const LibraryFolderDeleteImpact impact = waitTask(d.service.measure(trips.id, d.f.root)).dataOrThrow();
        // The 15 is the ten bytes of own.txt plus five for a.mp4, so the link adds nothing to the
        // size.
        QCOMPARE(impact, (LibraryFolderDeleteImpact{2, 15, 1, 1}));

        QVERIFY(d.remove(trips, LibraryFolderDeleteMode::deleteContents).isSuccess());
        QVERIFY(!QFileInfo::exists(d.f.folder(QStringLiteral("Trips"))));
        QCOMPARE(d.f.count(QStringLiteral("library_collections")), 0);
        QCOMPARE(d.f.count(QStringLiteral("media_items")), 0);
        // The media item goes with the folder, but the download row is kept as history.
        QCOMPARE(d.f.count(QStringLiteral("downloads")), 1);
        QVERIFY(d.leftovers().isEmpty());
        QVERIFY(d.record().isEmpty());
        // The link went, not what it pointed at.
        QVERIFY(QFileInfo::exists(d.f.dir.filePath(QStringLiteral("keep.txt"))));
    }

    void movingContentsUpKeepsEverything()
    {
        Deletion d;
        const LibraryCollection music = d.f.create(QStringLiteral("Music"));
        const LibraryCollection rock = d.f.create(QStringLiteral("Rock"), music.id);
        const LibraryCollection live = d.f.create(QStringLiteral("Live"), rock.id);
        const qint64 id = d.f.addDownload(d.f.folder(QStringLiteral("Music/Rock/song.mp3")), QStringLiteral("completed"), rock.id);
        QVERIFY(d.remove(rock, LibraryFolderDeleteMode::moveContentsToParent).isSuccess());
        QVERIFY(QFileInfo(d.f.folder(QStringLiteral("Music/song.mp3"))).isFile());
        QVERIFY(QFileInfo(d.f.folder(QStringLiteral("Music/Live"))).isDir());
        // Live sat inside Rock, so it must be moved on disk and also be given Music as its parent.
        // The assignment of the song changes in the same way.
        QCOMPARE(d.f.text(QStringLiteral("SELECT parent_id FROM library_collections WHERE id = ?1"), {live.id}), music.id);
        QCOMPARE(d.f.text(QStringLiteral("SELECT collection_id FROM library_collection_assignments")), music.id);
        // save_path holds the folder of the file, not the file itself, so after the move it equals
        // Music without song.mp3.
        QCOMPARE(d.f.text(QStringLiteral("SELECT save_path FROM downloads WHERE id = ?1"), {id}), d.f.folder(QStringLiteral("Music")));

        // A clash in the parent moves nothing.
        const LibraryCollection other = d.f.create(QStringLiteral("Other"), music.id);
        // Music already holds song.mp3 from the first half of this case, which is what makes this
        // file clash.
        LibraryFixture::writeFile(d.f.folder(QStringLiteral("Music/Other/song.mp3")));
        QCOMPARE(libraryFailureText(d.remove(other, LibraryFolderDeleteMode::moveContentsToParent)),
                 QStringLiteral("A file or folder named \"song.mp3\" already exists in the parent folder"));
        QVERIFY(QFileInfo(d.f.folder(QStringLiteral("Music/Other/song.mp3"))).isFile());
    }

    void aFolderGoneOutsideIsForgottenInTheDatabase()
    {
        Deletion d;
        const LibraryCollection gone = d.f.create(QStringLiteral("Gone"));
        d.f.addDownload(d.f.folder(QStringLiteral("Gone/a.mp4")), QStringLiteral("completed"), gone.id);
        // Removing the folder behind the service's back leaves the collection and its item in the
        // database with nothing on disk.
        QVERIFY(QDir(d.f.folder(QStringLiteral("Gone"))).removeRecursively());
        QCOMPARE(waitTask(d.service.measure(gone.id, d.f.root)).dataOrThrow(), LibraryFolderDeleteImpact{});
        QVERIFY(d.remove(gone, LibraryFolderDeleteMode::deleteContents).isSuccess());
        QCOMPARE(d.f.count(QStringLiteral("library_collections")), 0);
        // Even with deleteContents the media item survives here. Compare the first case, where the
        // folder was still there and its item went too.
        QCOMPARE(d.f.count(QStringLiteral("media_items")), 1);
    }

    void aCrashBetweenStagingAndCommitIsRolledBack()
    {
        Deletion d;
        const LibraryCollection album = d.f.create(QStringLiteral("Album"));
        const QString staging = d.f.folder(QStringLiteral(".dunvale-trash-00000000-0000-4000-8000-000000000000"));
        // Puts the disk in the state of a deletion that has set the folder aside while its
        // collection row still exists.
        QVERIFY(QDir().rename(d.f.folder(QStringLiteral("Album")), staging));
        // The phase decides the direction of recovery: "prepared" means the database was not
        // changed yet, so the staging folder is renamed back to the original path. Passing all
        // three values to one arg call fills the markers in a single pass, so a percent sign
        // inside a path is not taken for a marker.
        d.setRecord(QStringLiteral("{\"original\":\"%1\",\"staging\":\"%2\",\"collectionId\":\"%3\",\"phase\":\"prepared\"}")
                        .arg(d.f.folder(QStringLiteral("Album")), staging, album.id));
        QVERIFY(waitTask(d.service.recoverPendingDelete()));
        QVERIFY(QFileInfo(d.f.folder(QStringLiteral("Album"))).isDir());
        QVERIFY(d.record().isEmpty());

        // After the commit the staging folder is what is left to delete.
        QDir().mkpath(staging + QStringLiteral("/inner"));
        d.setRecord(QStringLiteral("{\"original\":\"%1\",\"staging\":\"%2\",\"collectionId\":\"col_x\",\"phase\":\"database_committed\"}")
                        .arg(d.f.folder(QStringLiteral("Other")), staging));
        QVERIFY(waitTask(d.service.recoverPendingDelete()));
        QVERIFY(d.leftovers().isEmpty());
    }

    void anUnreadableRecordIsAClearError_data()
    {
        QTest::addColumn<QString>("record");
        QTest::newRow("not json") << "{{{";
        // Valid JSON, but "original" is a number instead of a path, so parsing alone is not enough
        // to accept a record.
        QTest::newRow("mistyped") << "{\"original\":1,\"staging\":\"/s\",\"collectionId\":\"c\"}";
    }

    void anUnreadableRecordIsAClearError()
    {
        QFETCH(QString, record);
        Deletion d;
        d.setRecord(record);
        // Recovery throws on a bad record rather than treating it as nothing to do, which would
        // lose track of a staged folder.
        QVERIFY_THROWS_EXCEPTION(FormatError, waitTask(d.service.recoverPendingDelete()));
        const LibraryCollection c = d.f.create(QStringLiteral("C"));
        // The bad record is still stored at this point. A new deletion reports failure through its
        // result and must leave the folder where it was.
        QVERIFY(d.remove(c, LibraryFolderDeleteMode::deleteContents).isFailure());
        QVERIFY(QFileInfo(d.f.folder(QStringLiteral("C"))).isDir());
    }
};

KORVEL_TEST_CLASS(LibraryFolderDeletionTest);
#include "tst_library_folder_deletion.moc"
