/*
 * Moves completed downloads between folders through the repository and checks three things
 * together: the files on disk, the rows that name them, and the journal of file operations. Each
 * test adds downloads, marks them as movable, and then moves them as one batch. A batch either
 * succeeds for each file in it or leaves disk and database as they were, and in both cases the
 * journal must end empty.
 */
#include "library_fixture.h"
#include "support/test_registry.h"

using namespace korvel;
using namespace korvel::test;

namespace {

// Changes each row in the table, so it has to run after the downloads are added and before a test
// gives one of them another method.
void makeMovable(LibraryFixture& f)
{
    f.exec(QStringLiteral("downloads"), QStringLiteral("UPDATE downloads SET download_method = 'native_direct'"));
}

// An empty optional as the collection means the library root itself. The call waits for the task,
// so disk and rows can be checked as soon as it returns.
Result<LibraryRepository::Done> moveTo(LibraryFixture& f, std::optional<QString> collection, QList<qint64> ids)
{
    return waitTask(f.repository->moveCompletedDownloads(std::move(collection), std::move(ids), f.root));
}

} // namespace

class LibraryDownloadMoveTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filesMoveIntoTheCollectionUnderFreeNames()
    {
        LibraryFixture f;
        const LibraryCollection music = f.create(QStringLiteral("Music"));
        const qint64 first = f.addDownload(f.folder(QStringLiteral("a/clip.mp4")));
        const qint64 second = f.addDownload(f.folder(QStringLiteral("b/clip.mp4")));
        const qint64 third = f.addDownload(f.folder(QStringLiteral("c/clip (2).mp4")));
        // This file has no database row. Only a look at the disk shows that the name is taken.
        LibraryFixture::writeFile(f.folder(QStringLiteral("Music/clip (2).mp4")));
        makeMovable(f);
        // The first id is given twice and must count once; the counts of 3 below would not hold if
        // it were moved or filed again.
        QVERIFY(moveTo(f, music.id, {first, second, first, third}).isSuccess());
        QCOMPARE(f.text(QStringLiteral("SELECT filename FROM downloads WHERE id = ?1"), {first}), QStringLiteral("clip.mp4"));
        // The first clip.mp4 has already claimed the plain name within this batch, so the second
        // one gets a number before its ending.
        QCOMPARE(f.text(QStringLiteral("SELECT filename FROM downloads WHERE id = ?1"), {second}),
                 QStringLiteral("clip (1).mp4"));
        // Taken on disk: numbered after its own name.
        QCOMPARE(f.text(QStringLiteral("SELECT filename FROM downloads WHERE id = ?1"), {third}),
                 QStringLiteral("clip (2) (1).mp4"));
        for (const char* name : {"clip.mp4", "clip (1).mp4", "clip (2) (1).mp4"})
            QVERIFY(QFileInfo(f.folder(QStringLiteral("Music/") + QLatin1String(name))).isFile());
        QCOMPARE(f.count(QStringLiteral("library_collection_assignments"), QStringLiteral("collection_id = '%1'").arg(music.id)), 3);
        // Three and not four, because the file written by hand into Music has no asset row.
        QCOMPARE(f.count(QStringLiteral("physical_assets"), QStringLiteral("path = '%1'").arg(f.folder(QStringLiteral("Music")))), 3);
        // A renamed file's asset takes the new name, folded for search too; a kept one keeps its own.
        for (const auto& [id, name] : {std::pair{second, "clip (1).mp4"}, std::pair{first, "clip.mp4"}})
            QCOMPARE(f.text(QStringLiteral("SELECT filename || '|' || filename_folded FROM physical_assets WHERE media_item_id = "
                                           "(SELECT media_item_id FROM downloads WHERE id = ?1)"), {id}),
                     QLatin1String(name) + QLatin1Char('|') + QLatin1String(name));
        // A journal row that stayed behind would make the finished move look like one cut off
        // halfway.
        QCOMPARE(f.count(QStringLiteral("library_file_operations")), 0);

        // Into the folder it lies in: nothing moves; to the root: filed nowhere.
        QVERIFY(moveTo(f, music.id, {first}).isSuccess());
        // Filing at the root means having no assignment row at all, which is why the count for
        // this download drops to 0.
        QVERIFY(moveTo(f, std::nullopt, {first}).isSuccess());
        QVERIFY(QFileInfo(f.folder(QStringLiteral("clip.mp4"))).isFile());
        QCOMPARE(f.count(QStringLiteral("library_collection_assignments"), QStringLiteral("download_id = %1").arg(first)), 0);
        // Nothing to move needs no root at all.
        QVERIFY(waitTask(f.repository->moveCompletedDownloads(music.id, {}, QString())).isSuccess());
    }

    void aBatchIsRefusedWholeBeforeAnythingMoves_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        // The message for a vaulted download reads as if the file were gone and does not mention
        // the vault.
        QTest::newRow("vaulted") << "vaulted" << "A selected file no longer exists";
        QTest::newRow("paused") << "paused" << "Only completed files can be moved between Collections";
        QTest::newRow("file gone") << "gone" << "Downloaded file is missing";
        QTest::newRow("no output manifest") << "ytdlp" << "Move unavailable because this older download has no output manifest";
        QTest::newRow("converting") << "converting" << "Move unavailable while a linked Conversion job is queued, active, or paused";
    }

    // The good file comes first in the batch and the bad one second. If files were checked and
    // moved one at a time, ok.mp4 would already lie in Music when the second is refused.
    void aBatchIsRefusedWholeBeforeAnythingMoves()
    {
        QFETCH(QString, second);
        QFETCH(QString, message);
        LibraryFixture f;
        const LibraryCollection music = f.create(QStringLiteral("Music"));
        const qint64 ok = f.addDownload(f.folder(QStringLiteral("ok.mp4")));
        const qint64 other = f.addDownload(f.folder(QStringLiteral("other.mp4")),
                                           second == QLatin1String("paused") ? QStringLiteral("paused")
                                                                             : QStringLiteral("completed"));
        // Has to come before the changes below: run later, it would turn the 'ytdlp' row back into
        // 'native_direct' and that case would not be refused.
        makeMovable(f);
        if (second == QLatin1String("vaulted"))
            f.exec(QStringLiteral("downloads"), QStringLiteral("UPDATE downloads SET is_vaulted = 1 WHERE id = ?1"), {other});
        if (second == QLatin1String("gone"))
            QFile::remove(f.folder(QStringLiteral("other.mp4")));
        if (second == QLatin1String("ytdlp"))
            f.exec(QStringLiteral("downloads"), QStringLiteral("UPDATE downloads SET download_method = 'ytdlp' WHERE id = ?1"), {other});
        // The job carries no download id. What ties it to the download is its input path, which is
        // the full path of other.mp4.
        if (second == QLatin1String("converting"))
            f.exec(QStringLiteral("conversion_jobs"),
                   QStringLiteral("INSERT INTO conversion_jobs (id, input_path, output_path, input_filename, output_filename,"
                                  " status, config_json, created_at) VALUES ('j1', ?1, '/elsewhere/out.mp3', 'x', 'out.mp3',"
                                  " 'converting', '{}', 0)"),
                   {f.folder(QStringLiteral("other.mp4"))});
        // The folder for the move exists and ok.mp4 could go there, so the refusal can come only
        // from the second download.
        QCOMPARE(libraryFailureText(moveTo(f, music.id, {ok, other})), message);
        QVERIFY(QFileInfo(f.folder(QStringLiteral("ok.mp4"))).isFile());
        QCOMPARE(f.count(QStringLiteral("library_file_operations")), 0);
        QCOMPARE(f.count(QStringLiteral("library_collection_assignments")), 0);
    }

    void aFailedCommitPutsEveryFileBack()
    {
        LibraryFixture f;
        const LibraryCollection music = f.create(QStringLiteral("Music"));
        QList<qint64> ids;
        for (const char* name : {"one.mp4", "two.mp4", "three.mp4"})
            ids << f.addDownload(f.folder(QLatin1String(name)));
        makeMovable(f);
        // The trigger lets the rows of one.mp4 and two.mp4 through and aborts on three.mp4, so the
        // failure strikes in the middle of the database work. It watches save_path alone, so other
        // updates of the row pass.
        f.exec(QStringLiteral("downloads"),
               QStringLiteral("CREATE TRIGGER refuse_third BEFORE UPDATE OF save_path ON downloads WHEN"
                              " old.filename = 'three.mp4' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        QVERIFY(moveTo(f, music.id, ids).isFailure());
        // Both ends are checked for each file: a copy left in Music would be as wrong as a file
        // missing from its old place.
        for (const char* name : {"one.mp4", "two.mp4", "three.mp4"}) {
            QVERIFY(QFileInfo(f.folder(QLatin1String(name))).isFile());
            QVERIFY(!QFileInfo::exists(f.folder(QStringLiteral("Music/") + QLatin1String(name))));
        }
        // save_path holds the folder without the file name, so all three rows must still show the
        // root, including the two whose updates were accepted before the abort.
        QCOMPARE(f.count(QStringLiteral("downloads"), QStringLiteral("save_path = '%1'").arg(f.root)), 3);
        QCOMPARE(f.count(QStringLiteral("library_file_operations")), 0);
    }
};

KORVEL_TEST_CLASS(LibraryDownloadMoveTest);
#include "tst_library_download_move.moc"
