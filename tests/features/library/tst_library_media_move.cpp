/*
 * Checks moving media files between collection folders, and what the recovery at start-up makes of
 * a move that was cut short. The first tests call LibraryMediaMoveService through MoveFixture and
 * compare three things: the files on disk, the path in physical_assets and the collection
 * assignment. The later ones do no move at all. They build by hand the files and the
 * library_file_operations row that an interrupted move leaves, then run
 * LibraryFileOperationRecoveryService on the root. In either case the journal table should end up
 * empty, with no working files left behind.
 */
#include "features/library/data/library_journal.h"
#include "features/library/data/library_media_move.h"
#include "features/library/data/library_recovery_service.h"
#include "library_fixture.h"
#include "support/test_registry.h"

#include <QDirIterator>
#include <unistd.h>

using namespace korvel;
using namespace korvel::test;

namespace {

struct MoveFixture : LibraryFixture {
    LibraryMediaMoveService service{db, repository, {}, {}};

    // Waits for the whole batch and returns its one result; the library root is always the
    // fixture's own.
    Result<LibraryRepository::Done> move(std::optional<QString> collection, QList<LibraryMediaItem> items)
    {
        return waitTask(service.move(std::move(collection), std::move(items), root));
    }

    // Where the database believes the file to be, which the tests compare with the disk
    // separately.
    QString assetFile(const QString& mediaItemId)
    {
        return text(QStringLiteral("SELECT path || '/' || filename FROM physical_assets WHERE media_item_id = ?1"),
                    {mediaItemId});
    }

    // The tests expect an empty string here for an item that is filed nowhere.
    QString assignment(const QString& mediaItemId)
    {
        return text(QStringLiteral("SELECT collection_id FROM library_collection_assignments WHERE media_item_id = ?1"),
                    {mediaItemId});
    }

    // Names under the root that the library made for its own work.
    QStringList leftovers() const
    {
        QStringList out;
        // Hidden is needed because the names looked for begin with a dot, and QDir leaves such
        // entries out by default on Unix.
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        // The comma expression steps the iterator first and then tests the entry it has reached;
        // fileName() is not meaningful before next().
        while (it.hasNext())
            if (it.next(), it.fileName().startsWith(QLatin1String(".dunvale-")))
                out << it.filePath();
        return out;
    }
};

// A folder on another file system than the root, when the machine has one.
QString otherDevice()
{
    // An empty answer makes the caller skip the copying row. Only existence and write access are
    // checked here.
    const QString shm = QStringLiteral("/dev/shm");
    return QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QString();
}

} // namespace

class LibraryMediaMoveTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void looseFilesMoveUnderFreeNames_data()
    {
        QTest::addColumn<bool>("acrossDevices");
        // A rename cannot cross file systems, so the second row forces the path that copies the
        // file and deletes the source afterwards.
        QTest::newRow("one file system: renamed") << false;
        QTest::newRow("another file system: copied") << true;
    }

    void looseFilesMoveUnderFreeNames()
    {
        QFETCH(bool, acrossDevices);
        MoveFixture f;
        // Filled only for the second row. QTemporaryDir replaces the XXXXXX with a unique suffix
        // and removes the folder when the test ends.
        std::optional<QTemporaryDir> elsewhere;
        QString from = f.folder(QStringLiteral("in"));
        if (acrossDevices) {
            // QSKIP leaves the function, so just this row is skipped and the row on one file
            // system still counts.
            if (otherDevice().isEmpty())
                QSKIP("no second file system");
            elsewhere.emplace(otherDevice() + QStringLiteral("/korvel-move-XXXXXX"));
            from = elsewhere->path();
        }
        const LibraryCollection music = f.create(QStringLiteral("Music"));
        // Occupies the name the song would get, so the moved file has to become "song (1).mp3" and
        // not replace this one.
        LibraryFixture::writeFile(f.folder(QStringLiteral("Music/song.mp3")), "someone else's");
        const LibraryMediaItem song = f.addLooseFile(from + QStringLiteral("/song.mp3"), {}, "the song");
        const LibraryMediaItem clip = f.addLooseFile(from + QStringLiteral("/clip.mp4"));

        // The song is listed twice on purpose: the repeat must neither fail because the source is
        // gone nor move the file a second time.
        QVERIFY(f.move(music.id, {song, clip, song}).isSuccess());
        const QString moved = f.folder(QStringLiteral("Music/song (1).mp3"));
        QCOMPARE(f.assetFile(song.id), moved);
        QCOMPARE(f.assetFile(clip.id), f.folder(QStringLiteral("Music/clip.mp4")));
        // The content shows that the file under the new name is the song and not the one that held
        // the name before.
        QFile published(moved);
        QVERIFY(published.open(QIODevice::ReadOnly));
        QCOMPARE(published.readAll(), QByteArray("the song"));
        QVERIFY(!QFileInfo::exists(from + QStringLiteral("/song.mp3")));
        QVERIFY(!QFileInfo::exists(from + QStringLiteral("/clip.mp4")));
        QCOMPARE(f.assignment(song.id), music.id);
        QCOMPARE(f.count(QStringLiteral("library_file_operations")), 0);
        QCOMPARE(f.leftovers(), QStringList());
    }

    void anItemAlreadyThereOnlyChangesItsFiling()
    {
        MoveFixture f;
        const LibraryCollection music = f.create(QStringLiteral("Music"));
        const LibraryCollection other = f.create(QStringLiteral("Other"));
        // Disk and filing disagree from the start: a.mp3 already lies in Music's folder but is
        // filed under Other, and b.mp3 lies in the root but is filed under Music. The moves have
        // only the assignment to change.
        const LibraryMediaItem inMusic = f.addLooseFile(f.folder(QStringLiteral("Music/a.mp3")), other.id);
        const LibraryMediaItem inRoot = f.addLooseFile(f.folder(QStringLiteral("b.mp3")), music.id);
        QVERIFY(f.move(music.id, {inMusic}).isSuccess());
        // No collection means the root: the assignment row disappears and the file stays where it
        // is.
        QVERIFY(f.move(std::nullopt, {inRoot}).isSuccess());
        QCOMPARE(f.assignment(inMusic.id), music.id);
        QCOMPARE(f.count(QStringLiteral("library_collection_assignments"), QStringLiteral("media_item_id = '%1'").arg(inRoot.id)), 0);
        QCOMPARE(f.assetFile(inMusic.id), f.folder(QStringLiteral("Music/a.mp3")));
        QVERIFY(QFileInfo(f.folder(QStringLiteral("b.mp3"))).isFile());
        // An empty selection counts as a success, not as an error.
        QVERIFY(f.move(music.id, {}).isSuccess());
    }

    void aMissingFileStopsTheRestOnly()
    {
        MoveFixture f;
        const LibraryCollection music = f.create(QStringLiteral("Music"));
        const LibraryMediaItem first = f.addLooseFile(f.folder(QStringLiteral("1.mp3")));
        const LibraryMediaItem gone = f.addLooseFile(f.folder(QStringLiteral("2.mp3")));
        const LibraryMediaItem last = f.addLooseFile(f.folder(QStringLiteral("3.mp3")));
        // Deletes only the file; the database still lists the item, so the move finds out when it
        // reaches it.
        QFile::remove(f.folder(QStringLiteral("2.mp3")));
        // Items are handled in the given order. 1.mp3 has been moved by the time 2.mp3 fails and
        // is not taken back, while 3.mp3 is not touched any more.
        const auto result = f.move(music.id, {first, gone, last});
        QVERIFY(result.isFailure());
        QCOMPARE(libraryFailureText(result), QStringLiteral("A selected file is unavailable"));
        QCOMPARE(f.assetFile(first.id), f.folder(QStringLiteral("Music/1.mp3")));
        QCOMPARE(f.assetFile(last.id), f.folder(QStringLiteral("3.mp3")));
        QVERIFY(QFileInfo(f.folder(QStringLiteral("3.mp3"))).isFile());
        QCOMPARE(f.count(QStringLiteral("library_file_operations")), 0);
    }

    void aLinkIsNotMoved()
    {
        MoveFixture f;
        const LibraryCollection music = f.create(QStringLiteral("Music"));
        LibraryFixture::writeFile(f.folder(QStringLiteral("real.mp3")));
        // The item is registered with an ordinary file, which is then replaced by a symbolic link
        // of the same name. The database row therefore looks normal, and only the disk shows that
        // it is a link.
        LibraryMediaItem link = f.addLooseFile(f.folder(QStringLiteral("placeholder.mp3")));
        QFile::remove(f.folder(QStringLiteral("placeholder.mp3")));
        QVERIFY(QFile::link(f.folder(QStringLiteral("real.mp3")), f.folder(QStringLiteral("placeholder.mp3"))));
        QVERIFY(f.move(music.id, {link}).isFailure());
        QVERIFY(QFileInfo(f.folder(QStringLiteral("placeholder.mp3"))).isSymLink());
        // Refusing must also leave nothing under the target name, neither the link nor a copy of
        // what it points to.
        QVERIFY(!QFileInfo::exists(f.folder(QStringLiteral("Music/placeholder.mp3"))));
    }

    // What a kill leaves at each step, and what the start-up makes of it:
    // one file, the database naming it, nothing of the move's own left.
    void aCutMoveEndsWithOneFile_data()
    {
        QTest::addColumn<QString>("cut");
        // endsMoved tells which way the recovery goes: back to the source while nothing has the
        // target name, forward once something does. databaseMoved marks the row where
        // physical_assets already names the new folder when the recovery starts.
        QTest::addColumn<bool>("endsMoved");
        QTest::addColumn<bool>("databaseMoved");
        QTest::newRow("before anything") << "journaled" << false << false;
        QTest::newRow("copying") << "part" << false << false;
        QTest::newRow("renamed, not committed") << "renamed" << true << false;
        QTest::newRow("copy published, not committed") << "published" << true << false;
        QTest::newRow("committed, source left") << "committed" << true << true;
        QTest::newRow("linked, not unlinked") << "linked" << true << false;
    }

    void aCutMoveEndsWithOneFile()
    {
        QFETCH(QString, cut);
        QFETCH(bool, endsMoved);
        QFETCH(bool, databaseMoved);
        MoveFixture f;
        const LibraryCollection music = f.create(QStringLiteral("Music"));
        const LibraryMediaItem item = f.addLooseFile(f.folder(QStringLiteral("a.mp3")), {}, "bytes");
        const QString source = f.folder(QStringLiteral("a.mp3"));
        const QString target = f.folder(QStringLiteral("Music/a.mp3"));
        // The move's working folder is derived from the operation id, so the journal row and the
        // folder have to use the same one.
        const QString operation = LibraryJournal::newOperationId();
        const QString moveFolder = LibraryMediaMove::moveFolder(f.folder(QStringLiteral("Music")), operation);
        // All cuts start from the same row in phase 'prepared', even the committed one. The
        // recovery has to tell them apart by the files and by physical_assets.
        f.exec(QStringLiteral("library_file_operations"),
               QStringLiteral("INSERT INTO library_file_operations (id, kind, media_item_id, old_path, new_path, phase)"
                              " VALUES (?1, 'media_move', ?2, ?3, ?4, 'prepared')"),
               {operation, item.id, source, target});
        // Only the cuts that copy have a working folder; a rename or a hard link goes straight to
        // the target name.
        if (cut != QLatin1String("journaled") && cut != QLatin1String("renamed") && cut != QLatin1String("linked"))
            QDir().mkpath(moveFolder);
        // Three of the five bytes, as if the kill came in the middle of the copy. This part must
        // be thrown away and the source kept.
        if (cut == QLatin1String("part"))
            LibraryFixture::writeFile(LibraryMediaMove::partFile(moveFolder), "byt");
        if (cut == QLatin1String("renamed"))
            QVERIFY(QFile::rename(source, target));
        if (cut == QLatin1String("published") || cut == QLatin1String("committed"))
            QVERIFY(QFile::copy(source, target));
        // This has to be a hard link, two names for one file. QFile::link would create a symbolic
        // link instead.
        if (cut == QLatin1String("linked"))
            QVERIFY(::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0);
        if (cut == QLatin1String("committed"))
            f.exec(QStringLiteral("physical_assets"),
                   QStringLiteral("UPDATE physical_assets SET path = ?1 WHERE media_item_id = ?2"),
                   {f.folder(QStringLiteral("Music")), item.id});

        const LibraryFileOperationRecoveryService recovery(f.db);
        const LibraryRecoveryReport report = waitTask(recovery.recover(f.root));
        QCOMPARE(report.unresolved, 0);
        // The two cuts that go back to the source are not counted as recovered, although their
        // journal rows are removed as well.
        QCOMPARE(report.recovered, endsMoved ? 1 : 0);
        QCOMPARE(QFileInfo::exists(source), !endsMoved);
        QCOMPARE(QFileInfo::exists(target), endsMoved);
        QCOMPARE(f.assetFile(item.id), endsMoved ? target : source);
        // Recovery files the item under Music only when it also has to update the database. For
        // "renamed" that gives music.id. For "committed" the test changed nothing but the path,
        // the recovery leaves the filing alone, and the assignment stays empty.
        QCOMPARE(f.assignment(item.id), endsMoved && !databaseMoved ? music.id : QString());
        QCOMPARE(f.count(QStringLiteral("library_file_operations")), 0);
        QCOMPARE(f.leftovers(), QStringList());
    }

    // A file moved in from outside the root: the move is finished, and
    // nothing outside the root is deleted.
    void aCutMoveFromOutsideDeletesNothingThere()
    {
        MoveFixture f;
        f.create(QStringLiteral("Music"));
        // The folder lies beside the root, within the fixture's temporary directory, so it is
        // cleaned up with the rest.
        const QString source = QDir(f.dir.path()).filePath(QStringLiteral("outside/a.mp3"));
        const LibraryMediaItem item = f.addLooseFile(source, {}, "bytes");
        // Copied, not moved, so that the source is still there when the recovery runs. That is the
        // state after a commit whose source has not been deleted yet.
        QVERIFY(QFile::copy(source, f.folder(QStringLiteral("Music/a.mp3"))));
        f.exec(QStringLiteral("physical_assets"), QStringLiteral("UPDATE physical_assets SET path = ?1 WHERE media_item_id = ?2"),
               {f.folder(QStringLiteral("Music")), item.id});
        f.exec(QStringLiteral("library_file_operations"),
               QStringLiteral("INSERT INTO library_file_operations (id, kind, media_item_id, old_path, new_path, phase)"
                              " VALUES (?1, 'media_move', ?2, ?3, ?4, 'database_committed')"),
               {LibraryJournal::newOperationId(), item.id, source, f.folder(QStringLiteral("Music/a.mp3"))});
        const LibraryFileOperationRecoveryService recovery(f.db);
        QCOMPARE(waitTask(recovery.recover(f.root)).recovered, 1);
        // In the "committed" row of the test above the source inside the root is removed. Here the
        // same leftover lies outside the root and has to survive.
        QVERIFY(QFileInfo(source).isFile());
        QCOMPARE(f.count(QStringLiteral("library_file_operations")), 0);
        QCOMPARE(f.assetFile(item.id), f.folder(QStringLiteral("Music/a.mp3")));
    }

    // A file that was at the target name before the move began is never
    // taken for the move's copy: both stay, the row goes.
    void aStrangerAtTheTargetIsLeftAlone()
    {
        MoveFixture f;
        f.create(QStringLiteral("Music"));
        const LibraryMediaItem item = f.addLooseFile(f.folder(QStringLiteral("a.mp3")), {}, "bytes");
        LibraryFixture::writeFile(f.folder(QStringLiteral("Music/a.mp3")), "other");
        const QString operation = LibraryJournal::newOperationId();
        const QString moveFolder = LibraryMediaMove::moveFolder(f.folder(QStringLiteral("Music")), operation);
        // The part file is complete and equals the source, yet it still lies in the working
        // folder, so it was never given the target name. In the "published" cut above the working
        // folder is empty.
        LibraryFixture::writeFile(LibraryMediaMove::partFile(moveFolder), "bytes");
        f.exec(QStringLiteral("library_file_operations"),
               QStringLiteral("INSERT INTO library_file_operations (id, kind, media_item_id, old_path, new_path, phase)"
                              " VALUES (?1, 'media_move', ?2, ?3, ?4, 'prepared')"),
               {operation, item.id, f.folder(QStringLiteral("a.mp3")), f.folder(QStringLiteral("Music/a.mp3"))});
        const LibraryFileOperationRecoveryService recovery(f.db);
        // Counted as discarded: the move is dropped, the item keeps its old path and the working
        // folder goes, part file included.
        QCOMPARE(waitTask(recovery.recover(f.root)).discarded, 1);
        QVERIFY(QFileInfo(f.folder(QStringLiteral("a.mp3"))).isFile());
        QVERIFY(QFileInfo(f.folder(QStringLiteral("Music/a.mp3"))).isFile());
        QCOMPARE(f.assetFile(item.id), f.folder(QStringLiteral("a.mp3")));
        QCOMPARE(f.leftovers(), QStringList());
    }
};

KORVEL_TEST_CLASS(LibraryMediaMoveTest);
#include "tst_library_media_move.moc"
