/*
 * Exercises the life of a direct download's hidden workspace on real temporary folders. A
 * workspace is opened inside the save folder, bytes are written to its transfer file, and promote
 * moves them to the first free final name; a marker in the workspace can then record which name
 * was published. The tests also pin down which folders count as a download's own, what a failed
 * promotion leaves behind, and which files add up to the partial size.
 */
#include "core/utils/files/file_system_exception.h"
#include "features/download_runtime/data/direct_download/direct_download_workspace.h"
#include "support/task_wait.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using korvel::test::waitTask;

class DirectDownloadWorkspaceTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Opens with no earlier workspace to reuse, in the shared folder.
    DirectDownloadWorkspace openFresh(const QString& filename, qint64 id = 7)
    {
        return waitTask(DirectDownloadWorkspace::open(false, id, filename, std::nullopt, m_dir.path()));
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and skips the function if it fails.
    void init() { QVERIFY(m_dir.isValid()); }

    void openCreatesHiddenWorkspaceOfTheDownload()
    {
        const auto workspace = openFresh(QStringLiteral("clip.mp4"), 12);
        QVERIFY(QFileInfo(workspace.directory).isDir());
        QVERIFY(QFileInfo(workspace.directory).fileName().startsWith(QStringLiteral(".dunvale-direct-12-")));
        // The transfer file has a fixed base name and takes just the extension from the download's
        // file name.
        QCOMPARE(QFileInfo(workspace.transferFile).fileName(), QStringLiteral("transfer.mp4"));
        QVERIFY(DirectDownloadWorkspace::isOwnWorkspace(12, m_dir.path(), workspace.directory));
        // A trailing slash on either path must not change the answer.
        QVERIFY(DirectDownloadWorkspace::isOwnWorkspace(12, m_dir.path() + QStringLiteral("/"), workspace.directory + QStringLiteral("/")));
        // The prefix ends with the id and a hyphen: download 1 does not own download 12's folder.
        QVERIFY(!DirectDownloadWorkspace::isOwnWorkspace(1, m_dir.path(), workspace.directory));
        // The folder name fits download 12, but it lies one level too deep: a workspace must sit
        // directly in the save folder.
        const QString nested = m_dir.filePath(QStringLiteral("sub/.dunvale-direct-12-abc"));
        QVERIFY(!DirectDownloadWorkspace::isOwnWorkspace(12, m_dir.path(), nested));
    }

    void openReusesTheRowsWorkspaceAndRecreatesIt()
    {
        // Only the path is made up here; the folder does not exist until open creates it.
        const QString kept = m_dir.filePath(QStringLiteral(".dunvale-direct-3-kept"));
        writeFile(m_dir.filePath(QStringLiteral("movie.mkv")), "final bytes");
        const auto workspace = waitTask(DirectDownloadWorkspace::open(true, 3, QStringLiteral("movie.mkv"), kept, m_dir.path()));
        QCOMPARE(workspace.directory, kept);
        QVERIFY(QFileInfo(kept).isDir());
        // The row names a workspace already: the file at the final name is not the partial.
        QVERIFY(!QFile::exists(workspace.transferFile));
    }

    void openCopiesThePartialAtTheFinalNameOnlyForANewWorkspace()
    {
        writeFile(m_dir.filePath(QStringLiteral("movie.mkv")), "partial bytes");
        const auto workspace = waitTask(DirectDownloadWorkspace::open(true, 4, QStringLiteral("movie.mkv"), std::nullopt, m_dir.path()));
        QCOMPARE(readFile(workspace.transferFile), QByteArray("partial bytes"));
    }

    void promoteSkipsTakenNames_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("published");
        QTest::newRow("free") << "clip.mp4" << QStringList{} << "clip.mp4";
        // The number counts up from 1 until a name is free: clip.mp4 and clip (1).mp4 are taken,
        // so clip (2).mp4 is used.
        QTest::newRow("two taken") << "clip.mp4" << QStringList{"clip.mp4", "clip (1).mp4"} << "clip (2).mp4";
        QTest::newRow("no extension") << "ab" << QStringList{"ab"} << "ab (1)";
        // Only the last dot starts the extension, so the number goes after "a.b" and not after
        // "a".
        QTest::newRow("inner dots") << "a.b.mp4" << QStringList{"a.b.mp4"} << "a.b (1).mp4";
    }

    void promoteSkipsTakenNames()
    {
        QFETCH(QString, filename);
        QFETCH(QStringList, taken);
        QFETCH(QString, published);
        // Each row gets a fresh save folder, otherwise names published by one row would be taken
        // in the next.
        QTemporaryDir save;
        for (const QString& name : taken)
            writeFile(save.filePath(name), "theirs");
        const auto workspace = waitTask(DirectDownloadWorkspace::open(false, 9, filename, std::nullopt, save.path()));
        writeFile(workspace.transferFile, "ours");
        const QString target = waitTask(workspace.promote(save.path(), filename));
        QCOMPARE(QFileInfo(target).fileName(), published);
        QCOMPARE(readFile(target), QByteArray("ours"));
        // Promotion must not overwrite: the files that held the names keep their bytes.
        for (const QString& name : taken)
            QCOMPARE(readFile(save.filePath(name)), QByteArray("theirs"));
        QVERIFY(!QFile::exists(workspace.transferFile));
    }

    void promoteRefusesAMissingOrEmptyTransfer()
    {
        const auto workspace = openFresh(QStringLiteral("x.bin"));
        // The file exists with zero bytes, so this takes the empty case of the message below.
        writeFile(workspace.transferFile, "");
        const auto error = korvel::test::failureOf(workspace.promote(m_dir.path(), QStringLiteral("x.bin")));
        try {
            std::rethrow_exception(error);
        } catch (const FileSystemException& e) {
            QCOMPARE(e.message(), QStringLiteral("Direct output is missing or empty"));
            QCOMPARE(e.path(), workspace.transferFile);
        }
    }

    void promoteGivesUpAfterTheLastAlternativeName()
    {
        QTemporaryDir save;
        writeFile(save.filePath(QStringLiteral("f")), "x");
        // The bound is inclusive: with the plain "f" this occupies kMaxAlternativeNames + 1 names,
        // which is every candidate promote may try.
        for (int i = 1; i <= DirectDownloadWorkspace::kMaxAlternativeNames; ++i)
            writeFile(save.filePath(QStringLiteral("f (%1)").arg(i)), "x");
        const auto workspace = waitTask(DirectDownloadWorkspace::open(false, 2, QStringLiteral("f"), std::nullopt, save.path()));
        writeFile(workspace.transferFile, "ours");
        const auto error = korvel::test::failureOf(workspace.promote(save.path(), QStringLiteral("f")));
        try {
            std::rethrow_exception(error);
        } catch (const FileSystemException& e) {
            QCOMPARE(e.message(), QStringLiteral("No available download filename"));
        }
        // Giving up must not cost the user the downloaded bytes.
        QVERIFY(QFile::exists(workspace.transferFile));
    }

    // A failure that no taken name explains is the caller's to see, and the transfer stays.
    void promotePassesOnAFailureOtherThanATakenName()
    {
        const auto workspace = openFresh(QStringLiteral("x.bin"));
        writeFile(workspace.transferFile, "ours");
        // This folder is never created, so publishing fails for a reason that trying another
        // number cannot cure.
        const QString gone = m_dir.filePath(QStringLiteral("gone"));
        const auto error = korvel::test::failureOf(workspace.promote(gone, QStringLiteral("x.bin")));
        // A null pointer would mean that promote succeeded, and rethrow_exception must not be
        // given one.
        QVERIFY(error);
        try {
            std::rethrow_exception(error);
        } catch (const FileSystemException& e) {
            // Trying every alternative in a missing folder would end in this message and hide the
            // real cause.
            QVERIFY(e.message() != QStringLiteral("No available download filename"));
        }
        QVERIFY(QFile::exists(workspace.transferFile));
    }

    void markerNamesThePublishedFileUntilTheNextPromotion()
    {
        const auto workspace = openFresh(QStringLiteral("song.mp3"));
        QCOMPARE(waitTask(DirectDownloadWorkspace::promotedFilename(workspace.directory)), std::nullopt);
        // The marker is given a full path, but what is read back is the file name alone.
        waitTask(workspace.markPromoted(m_dir.filePath(QStringLiteral("song (1).mp3"))));
        QCOMPARE(waitTask(DirectDownloadWorkspace::promotedFilename(workspace.directory)), QStringLiteral("song (1).mp3"));
        writeFile(workspace.transferFile, "again");
        // A new promotion clears the old marker, so it cannot name a file from an earlier round;
        // the caller has to mark again.
        waitTask(workspace.promote(m_dir.path(), QStringLiteral("song.mp3")));
        QCOMPARE(waitTask(DirectDownloadWorkspace::promotedFilename(workspace.directory)), std::nullopt);
        // An empty marker counts as no marker, not as an empty file name.
        writeFile(QDir(workspace.directory).filePath(DirectDownloadWorkspace::kPromotedMarker), "");
        QCOMPARE(waitTask(DirectDownloadWorkspace::promotedFilename(workspace.directory)), std::nullopt);
        // A workspace that is gone also reads as not promoted rather than as an error.
        QCOMPARE(waitTask(DirectDownloadWorkspace::promotedFilename(m_dir.filePath(QStringLiteral("gone")))), std::nullopt);
    }

    void partialBytesCountTheTransferAndNumberedParts()
    {
        const auto workspace = openFresh(QStringLiteral("clip.mp4"));
        const QDir folder(workspace.directory);
        writeFile(folder.filePath(QStringLiteral("transfer.mp4")), "12345");
        writeFile(folder.filePath(QStringLiteral("transfer.mp4.part3")), "123");
        // Does not count, since no number follows ".part".
        writeFile(folder.filePath(QStringLiteral("transfer.mp4.part")), "1234567");
        // Does not count either: the name is compared with regard to case.
        writeFile(folder.filePath(QStringLiteral("Transfer.mp4.part1")), "1234567");
        // The name fits a numbered part, but it is a link; following it would count the transfer's
        // 5 bytes twice.
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("transfer.mp4")), folder.filePath(QStringLiteral("transfer.mp4.part9"))));
        // 5 bytes of the transfer plus 3 of part3 make 8.
        QCOMPARE(waitTask(DirectDownloadWorkspace::partialBytes(QStringLiteral("clip.mp4"), workspace.directory)), qint64(8));
        // A missing folder gives no value, which callers can tell apart from a partial of 0 bytes.
        QCOMPARE(waitTask(DirectDownloadWorkspace::partialBytes(QStringLiteral("clip.mp4"), m_dir.filePath(QStringLiteral("none")))),
                 std::nullopt);
    }
};

KORVEL_TEST_CLASS(DirectDownloadWorkspaceTest);
#include "tst_direct_download_workspace.moc"
