/*
 * Checks what cancelling and deleting do to a row, its files and its engine task, including when
 * the engine refuses. Commands run at two levels: the use cases, which turn down a forbidden
 * status before an engine is touched, and the control operations, which are also called directly
 * to reach the cases behind that check. Each test starts from a fresh fixture, so the first row it
 * adds has id 1, and expected strings such as "cancel 1" or "task-1" rely on that. Deleting either
 * hides a row or removes it, and the tests keep these outcomes apart.
 */
#include "control_fixture.h"
#include "features/download_runtime/data/orchestration_control/download_command_use_cases.h"
#include "support/test_registry.h"
#include "../../../downloads/domain/download_status_metatype.h"
#include "../../../downloads/domain/enum_compare.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

class CancelAndDeleteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void useCasesRefuseWhatTheStatusForbids_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("method");
        QTest::addColumn<DownloadStatus>("status");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("cancel completed") << "cancel" << DownloadMethod::ytdlp << DownloadStatus::completed
                                          << "Download cannot be cancelled in current state: downloadStatus.completed";
        // The refusal text calls the downloading status downloadStatus.active, so it cannot be
        // built from the enum's name.
        QTest::newRow("delete downloading") << "delete" << DownloadMethod::ytdlp << DownloadStatus::downloading
                                            << "Download cannot be deleted in current state: downloadStatus.active";
        // The same failed row may be deleted by the plain command; here the refusal comes from the
        // completed-only argument.
        QTest::newRow("delete failed, completed only") << "deleteCompleted" << DownloadMethod::ytdlp << DownloadStatus::failed
                                                       << "Download cannot be deleted in current state: downloadStatus.failed";
        QTest::newRow("pause queued") << "pause" << DownloadMethod::ytdlp << DownloadStatus::queued
                                      << "Download cannot be paused in current state: downloadStatus.queued";
        // The post-once methods are refused in both directions: pausing while downloading here,
        // and resuming while paused in the rows below.
        QTest::newRow("pause one-shot post") << "pause" << DownloadMethod::directPostOnce << DownloadStatus::downloading
                                             << "Download cannot be paused in current state: downloadStatus.active";
        QTest::newRow("resume post once") << "resume" << DownloadMethod::ytdlpPostOnce << DownloadStatus::paused
                                          << "Download cannot be resumed in current state: downloadStatus.paused";
        QTest::newRow("resume native post paused") << "resume" << DownloadMethod::directPostOnce << DownloadStatus::paused
                                                   << "Download cannot be resumed in current state: downloadStatus.paused";
    }

    void useCasesRefuseWhatTheStatusForbids()
    {
        QFETCH(QString, command);
        QFETCH(QString, method);
        QFETCH(DownloadStatus, status);
        QFETCH(QString, refusal);
        ControlFixture f;
        const qint64 id = f.add(method, status);
        Result<std::monostate> result;
        if (command == QLatin1String("cancel"))
            result = waitTask(CancelDownloadUseCase(f.repository, f.control).call(id));
        else if (command == QLatin1String("delete"))
            result = waitTask(DeleteDownloadUseCase(f.repository, f.control).call(id, true));
        else if (command == QLatin1String("deleteCompleted"))
            result = waitTask(DeleteDownloadUseCase(f.repository, f.control).call(id, false, true));
        else if (command == QLatin1String("pause"))
            result = waitTask(PauseDownloadUseCase(f.repository, f.control).call(id));
        else
            result = waitTask(ResumeDownloadUseCase(f.repository, f.control).call(id));
        // A success gives an empty text and fails here. QCOMPARE then leaves the test, so the
        // rethrow below always has an exception to work with.
        QCOMPARE(failureText(result), refusal);
        try {
            std::rethrow_exception(result.exceptionOrNull());
        } catch (const AppException& e) {
            QCOMPARE(e.data()["downloadId"].get<qint64>(), id);
            // The exception's data holds toString of the status, separate from the wording of the
            // message.
            QCOMPARE(QString::fromStdString(e.data()["status"].get<std::string>()), toString(status));
        }
        KORVEL_COMPARE_ENUM(f.row(id).status, status);
        // The refusal happens before the engines are asked, so neither fake has seen a call.
        QVERIFY(f.ytdlp->calls.isEmpty() && f.native->calls.isEmpty());
    }

    void cancelOfAMissingRowSucceeds()
    {
        ControlFixture f;
        // The database is empty, so there is nothing to stop, and cancelling counts as done rather
        // than as an error.
        QVERIFY(waitTask(f.control->cancelDownload(404)).isSuccess());
    }

    void cancelStopsYtDlpAndRetriesAFailedDiscard()
    {
        ControlFixture f;
        // Names the folder for id 1, which the row added below will get. It is also the path the
        // fake engine gives as that row's durable workspace.
        const QString workspace = QDir(f.ytdlp->root).filePath(QStringLiteral("1_work"));
        QDir().mkpath(workspace);
        const qint64 id = f.add(DownloadMethod::ytdlp, DownloadStatus::downloading, QStringLiteral("a.mp4"), workspace);
        f.ytdlp->discardAnswer = false;
        QCOMPARE(failureText(waitTask(f.control->cancelDownload(id))), QStringLiteral("The download checkpoint could not be removed."));
        // The row is cancelled although the operation failed: the failed discard does not bring
        // the old status back.
        KORVEL_COMPARE_ENUM(f.row(id).status, DownloadStatus::cancelled);
        // The path must stay on the row, or the repeated cancel would not know which folder to
        // remove.
        QCOMPARE(f.row(id).tempDirPath, workspace);
        // A repeated cancel of the cancelled row repeats the engine clean-up.
        f.ytdlp->discardAnswer = true;
        QVERIFY(waitTask(f.control->cancelDownload(id)).isSuccess());
        QCOMPARE(f.row(id).tempDirPath, std::nullopt);
        QVERIFY(!QFileInfo::exists(workspace));
        // Both rounds run in full. The second cancel does not stop early because the row is
        // already cancelled.
        QCOMPARE(f.ytdlp->calls, (QStringList{"cancel 1", "discard 1", "cancel 1", "discard 1"}));
    }

    void cancelLosesToACompletion()
    {
        ControlFixture f;
        const qint64 id = f.add(DownloadMethod::ytdlp, DownloadStatus::completed);
        // Called without the use case, so this message comes from the control operation's own
        // check and differs from the use case's refusal.
        QCOMPARE(failureText(waitTask(f.control->cancelDownload(id))), QStringLiteral("This download can no longer be cancelled."));
        KORVEL_COMPARE_ENUM(f.row(id).status, DownloadStatus::completed);
        QVERIFY(f.ytdlp->calls.isEmpty());
    }

    void cancelOfANativeTaskTheEngineForgotSucceeds()
    {
        ControlFixture f;
        const qint64 id = f.add(DownloadMethod::direct, DownloadStatus::downloading);
        // The text names task-1, the id the fake derives from row 1. The engine no longer knowing
        // the task is taken as the goal already reached.
        f.native->failWith = QStringLiteral("Download not found: task-1");
        QVERIFY(waitTask(f.control->cancelDownload(id)).isSuccess());
        // Clean-up still follows the failed cancel, since the engine may hold leftovers of a task
        // it has forgotten.
        QCOMPARE(f.native->calls, (QStringList{"cancel task-1", "cleanup task-1"}));
        const qint64 other = f.add(DownloadMethod::direct, DownloadStatus::paused, QStringLiteral("b.bin"));
        // Any other engine error is passed on to the caller, yet the row remains cancelled as in
        // the yt-dlp case.
        f.native->failWith = QStringLiteral("engine exploded");
        QCOMPARE(failureText(waitTask(f.control->cancelDownload(other))), QStringLiteral("engine exploded"));
        KORVEL_COMPARE_ENUM(f.row(other).status, DownloadStatus::cancelled);
    }

    // With the daemon switched off nobody else can release a row's engine
    // link: cancel and delete release it here instead of leaving the row stuck.
    void aDaemonLinkedRowCanBeCancelledAndDeletedWithTheDaemonOff()
    {
        ControlFixture f;
        const qint64 id = f.add(DownloadMethod::direct, DownloadStatus::downloading);
        // Ties the row to a daemon command. From here on the row counts as daemon-owned, although
        // no daemon runs in this fixture.
        waitTask(f.data->prepareDaemonOwnership(QStringLiteral("cmd-1"), id));
        // Pausing needs the daemon and therefore fails, while the cancel on the next line can do
        // without it.
        QCOMPARE(failureText(waitTask(f.control->pauseDownload(id))), QStringLiteral("The download daemon service is unavailable"));
        QVERIFY(waitTask(f.control->cancelDownload(id)).isSuccess());
        KORVEL_COMPARE_ENUM(f.row(id).status, DownloadStatus::cancelled);
        QVERIFY(!waitTask(f.repository->isDaemonOwned(id)).dataOrThrow());
        // The native engine is left alone, because the linked row's task was never its own.
        QVERIFY(f.native->calls.isEmpty());

        const qint64 linked = f.add(DownloadMethod::direct, DownloadStatus::queued, QStringLiteral("c.bin"));
        waitTask(f.data->prepareDaemonOwnership(QStringLiteral("cmd-2"), linked));
        QVERIFY(waitTask(f.control->deleteDownload(linked, true, true)).isSuccess());
        // The row is removed altogether, not just hidden, even though it was queued and linked
        // when the delete came.
        QVERIFY(!f.stored(linked));
    }

    void deleteWithoutFileCancelsAWaitingRowAndHidesIt()
    {
        ControlFixture f;
        const QString file = f.writeSaved(QStringLiteral("clip.mp4"));
        const qint64 id = f.add(DownloadMethod::ytdlp, DownloadStatus::pending);
        QVERIFY(waitTask(DeleteDownloadUseCase(f.repository, f.control).call(id, false)).isSuccess());
        KORVEL_COMPARE_ENUM(f.row(id).status, DownloadStatus::cancelled);
        // Without file deletion the row is only hidden. It is still stored, which is why its
        // status can be read just above.
        QVERIFY(!f.visible(id));
        QVERIFY(QFile::exists(file));
    }

    void deleteWithFileRemovesOnlyAFileTheDownloadWrote_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<DownloadStatus>("status");
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<bool>("fileRemoved");
        QTest::newRow("yt-dlp completed") << DownloadMethod::ytdlp << DownloadStatus::completed << "clip.mp4" << "" << true;
        // Differs from the next row in its status and in the d1_ prefix of the name; there a file
        // of the same name as the row is left alone.
        QTest::newRow("gallery output") << DownloadMethod::galleryDl << DownloadStatus::completed << "d1_post.jpg" << "" << true;
        QTest::newRow("gallery request row") << DownloadMethod::galleryDl << DownloadStatus::failed << "post.jpg" << "" << false;
        // The row failed before it had a file of its own, so a file that happens to bear its name
        // must survive.
        QTest::newRow("extraction failure") << DownloadMethod::ytdlp << DownloadStatus::failed << "watch.URL" << "" << false;
        // For the failed native rows the marker in the workspace decides. The saved file goes only
        // if the marker names exactly that file, so "clip (1).mp4" does not cover clip.mp4.
        QTest::newRow("native, marker names it") << DownloadMethod::direct << DownloadStatus::failed << "clip.mp4" << "clip.mp4" << true;
        QTest::newRow("native, marker names another") << DownloadMethod::direct << DownloadStatus::failed << "clip.mp4" << "clip (1).mp4" << false;
    }

    void deleteWithFileRemovesOnlyAFileTheDownloadWrote()
    {
        QFETCH(QString, method);
        QFETCH(DownloadStatus, status);
        QFETCH(QString, filename);
        QFETCH(QString, marker);
        QFETCH(bool, fileRemoved);
        ControlFixture f;
        // Written in every case, also where the download did not produce it. The keep cases depend
        // on a file of that name being there.
        const QString file = f.writeSaved(filename);
        std::optional<QString> workspace;
        // An empty marker means the row gets no workspace at all, rather than one with an empty
        // marker file.
        if (!marker.isEmpty()) {
            workspace = QDir(f.saveDir).filePath(QStringLiteral(".dunvale-direct-1-x"));
            QDir().mkpath(*workspace);
            // Declared inside this block so that it closes, and its text reaches the disk, before
            // the delete reads it.
            QFile markerFile(QDir(*workspace).filePath(QStringLiteral(".promoted")));
            QVERIFY(markerFile.open(QIODevice::WriteOnly));
            markerFile.write(marker.toUtf8());
        }
        const qint64 id = f.add(method, status, filename, workspace);
        QVERIFY(waitTask(DeleteDownloadUseCase(f.repository, f.control).call(id, true)).isSuccess());
        QCOMPARE(QFile::exists(file), !fileRemoved);
        // The row goes in every case, even when the file was recognised as foreign and kept.
        QVERIFY(!f.stored(id));
        if (workspace)
            QVERIFY(!QFileInfo::exists(*workspace));
    }

    void deleteRefusesAFileOutsideItsSaveFolder()
    {
        ControlFixture f;
        const QString outside = f.dir.filePath(QStringLiteral("outside.mp4"));
        // Opening for writing is enough to create the file; it stays empty.
        QFile(outside).open(QIODevice::WriteOnly);
        // From the save folder, ../outside.mp4 leads one level up, to the file just made next to
        // that folder.
        const qint64 id = f.add(DownloadMethod::ytdlp, DownloadStatus::completed, QStringLiteral("../outside.mp4"));
        QCOMPARE(failureText(waitTask(f.control->deleteDownload(id, true, true))), QStringLiteral("download_file_not_deleted"));
        // The row stays when its file was not deleted, so the entry does not vanish while the file
        // remains.
        QVERIFY(f.stored(id));
        QVERIFY(QFile::exists(outside));
        QVERIFY(f.warnings.contains(QStringLiteral("Refused to delete download file outside its save directory: #%1").arg(id)));
    }

    void clearingFailedDownloadsKeepsTheRowsWhoseFileStays()
    {
        ControlFixture f;
        const qint64 a = f.add(DownloadMethod::ytdlp, DownloadStatus::failed, QStringLiteral("a.mp4"));
        // Points outside the save folder, so its deletion is refused even though no such file was
        // ever written.
        const qint64 stuck = f.add(DownloadMethod::ytdlp, DownloadStatus::failed, QStringLiteral("../b.mp4"));
        const qint64 waiting = f.add(DownloadMethod::ytdlp, DownloadStatus::failed, QStringLiteral("c.mp4"));
        const qint64 done = f.add(DownloadMethod::ytdlp, DownloadStatus::completed, QStringLiteral("d.mp4"));
        const QString aFile = f.writeSaved(QStringLiteral("a.mp4"));
        // The second argument lists rows to leave out, here one that has failed like the others.
        // Only a and stuck are tried.
        const auto removed = waitTask(f.control->deleteFailedDownloads(true, {waiting}));
        // One refused file does not stop the rest: a is removed and counted, stuck is not.
        QCOMPARE(removed.dataOrThrow(), qint64(1));
        QVERIFY(!f.stored(a));
        QVERIFY(!QFile::exists(aFile));
        QVERIFY(f.visible(stuck));
        QVERIFY(f.visible(waiting));
        QVERIFY(f.visible(done));
        // Counts just the row whose file could not be deleted, not the one that was left out on
        // request.
        QVERIFY(f.warnings.contains(QStringLiteral("Kept 1 download(s) whose files could not be deleted")));

        QCOMPARE(waitTask(f.control->deleteCompletedDownloads(false)).dataOrThrow(), qint64(1));
        QVERIFY(!f.visible(done));
        // Hiding a finished row leaves its status as it was, unlike the pending row above, which
        // had to be cancelled first.
        KORVEL_COMPARE_ENUM(f.row(done).status, DownloadStatus::completed);
    }
};

KORVEL_TEST_CLASS(CancelAndDeleteTest);
#include "tst_cancel_and_delete.moc"
