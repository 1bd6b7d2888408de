/*
 * Prepares rows and workspaces as an interrupted run would leave them, runs start-up recovery
 * once, and checks both the rows and the folders. A row is tied to its workspace by the temp path
 * stored on it, and what recovery finds in that folder decides whether the row is completed,
 * queued or failed. The workspace root must exist before attempt folders are made, and files,
 * records and row links must all be in place before recovery starts.
 */
#include "../../../downloads/domain/enum_compare.h"
#include "end_to_end_fixture.h"
#include "features/download_runtime/data/orchestration/workspace_startup_checkpoints.h"
#include "features/ytdlp/data/recovery/youtube_promotion_receipt.h"
#include "features/download_runtime/data/orchestration_control/startup_recovery.h"
#include "recorded_checkpoint.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QDateTime>
#include <QDir>
#include <QTest>
#include <sys/time.h>

using namespace korvel;
using namespace korvel::test;

namespace {
// All rows share this address, so they can be told apart only by id, file name and workspace.
const QString kWatchUrl = QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk");

} // namespace

class YouTubeStartupRecoveryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // At start-up, what an earlier run left in YouTube workspaces is read:
    // a journaled promotion completes its row, a recovery checkpoint is put
    // back before its row is queued, and a failed row whose checkpoint can
    // still be retried keeps its old workspace through the sweep.
    void recoveryReadsYouTubeWorkspaces() {
        EndToEnd e;
        auto& data = e.run.store->localDataSource();
        auto& workspaces = e.source->workspaces();
        workspaces.ensureRoot();

        const DownloadEntity promoted = e.run.downloadingRow(kWatchUrl, QStringLiteral("clip.mp4"));
        const QString promotion = workspaces.createAttemptFolder(promoted.id);
        // The size must agree with the 4096 bytes given in the receipt entry below.
        writeFile(QDir(promotion).filePath(QStringLiteral("clip.mp4")), QByteArray(4096, 'v'));
        const QList<YouTubePromotionEntry> entries{{QStringLiteral("clip.mp4"), QStringLiteral("clip.mp4"), 4096, true}};
        QVERIFY(waitTask(YouTubePromotionReceipt::writeAtomic(promotion, entries, promoted.id, e.run.saveFolder, true,
                                                              true)));
        // Links the row to the folder. This is how recovery gets from the row to the receipt
        // inside it.
        waitTask(data.updateTempDirPath(promoted.id, promotion));

        const DownloadEntity interrupted = e.run.downloadingRow(kWatchUrl, QStringLiteral("other.mp4"));
        const QString transfer = workspaces.createAttemptFolder(interrupted.id);
        // The partial file is longer than its checkpoint: 5000 bytes of s against 3000 recorded
        // bytes of k. Different letters and lengths show afterwards which of the two survived.
        writeFile(QDir(transfer).filePath(QStringLiteral("other.mp4.part")), QByteArray(5000, 's'));
        recordCheckpoint(transfer, interrupted.id, QStringLiteral("other.mp4.part"), QByteArray(3000, 'k'));
        waitTask(data.updateTempDirPath(interrupted.id, transfer));

        const DownloadEntity failed = e.run.downloadingRow(kWatchUrl, QStringLiteral("failed.mp4"));
        const QString kept = workspaces.createAttemptFolder(failed.id);
        recordCheckpoint(kept, failed.id, QStringLiteral("failed.mp4.part"), QByteArray(2000, 'f'));
        waitTask(data.updateTempDirPath(failed.id, kept));
        waitTask(data.updateDownloadStatus(failed.id, DownloadStatus::failed, QStringLiteral("accessDenied:403")));
        // Aged after the checkpoint is written, because creating files in a folder renews its
        // modification time.
        ageFolder(kept, 2);

        const DownloadEntity done = e.run.downloadingRow(kWatchUrl, QStringLiteral("done.mp4"));
        const QString stale = workspaces.createAttemptFolder(done.id);
        recordCheckpoint(stale, done.id, QStringLiteral("done.mp4.part"), QByteArray(1000, 'd'));
        waitTask(data.updateTempDirPath(done.id, stale));
        waitTask(data.updateDownloadStatus(done.id, DownloadStatus::completed));
        // Has the same age as the failed row's folder, so the sweep can tell the two apart only by
        // their rows: this one is completed and needs its checkpoint no longer.
        ageFolder(stale, 2);

        StartupRecoveryDeps deps;
        deps.repository = e.run.store;
        deps.ytdlp = std::make_shared<YtDlpDataSourceControl>(e.source);
        deps.youtube = std::make_shared<WorkspaceStartupCheckpoints>();
        deps.log = e.run.services.runtimeLog();
        const auto recovery = std::make_shared<DownloadStartupRecovery>(deps);
        // Two rows move on: the promoted one to completed and the interrupted one to queued. The
        // rows that were already failed or completed do not add to the count.
        QCOMPARE(waitTask(recovery->recoverDownloadsOnStartup()).dataOrThrow(), qint64(2));

        const DownloadEntity completed = e.run.row(promoted.id);
        KORVEL_COMPARE_ENUM(completed.status, DownloadStatus::completed);
        QCOMPARE(completed.downloadedBytes, qint64(4096));
        QCOMPARE(completed.qualityLabel, std::optional<QString>(QStringLiteral("HLS fallback")));
        // The link is cleared together with the folder it named, so the completed row does not
        // point at a removed path.
        QCOMPARE(completed.tempDirPath, std::nullopt);
        QCOMPARE(readFile(QDir(e.run.saveFolder).filePath(QStringLiteral("clip.mp4"))), QByteArray(4096, 'v'));
        QVERIFY(!QFileInfo::exists(promotion));

        const DownloadEntity queued = e.run.row(interrupted.id);
        KORVEL_COMPARE_ENUM(queued.status, DownloadStatus::queued);
        // Progress is set back to the checkpoint's 3000 bytes, matching the file. Keeping 5000
        // would make the row claim bytes that the restored file does not have.
        QCOMPARE(queued.downloadedBytes, qint64(3000));
        QCOMPARE(readFile(QDir(transfer).filePath(QStringLiteral("other.mp4.part"))), QByteArray(3000, 'k'));

        // The folder of the failed row survives although it is as old as the one checked next,
        // which is swept.
        QVERIFY(QFileInfo::exists(kept));
        QVERIFY(!QFileInfo::exists(stale));
    }

    // A checkpoint that no longer matches its record fails the row and keeps
    // the partial data.
    void unreadableCheckpointFailsTheRow() {
        EndToEnd e;
        auto& workspaces = e.source->workspaces();
        workspaces.ensureRoot();
        const DownloadEntity row = e.run.downloadingRow(kWatchUrl, QStringLiteral("clip.mp4"));
        const QString workspace = workspaces.createAttemptFolder(row.id);
        writeFile(QDir(workspace).filePath(QStringLiteral("clip.mp4.part")), QByteArray(5000, 's'));
        recordCheckpoint(workspace, row.id, QStringLiteral("clip.mp4.part"), QByteArray(3000, 'k'));
        // Ten bytes replace the checkpoint that was recorded with 3000, so the content no longer
        // fits the record while the record itself stays in place.
        writeFile(QDir(workspace).filePath(QStringLiteral("clip.mp4.part.korvel-checkpoint")), QByteArray(10, 'x'));
        waitTask(e.run.store->localDataSource().updateTempDirPath(row.id, workspace));

        // No log is set here, so recovery has to get through this failure path without one.
        StartupRecoveryDeps deps;
        deps.repository = e.run.store;
        deps.ytdlp = std::make_shared<YtDlpDataSourceControl>(e.source);
        deps.youtube = std::make_shared<WorkspaceStartupCheckpoints>();
        const auto recovery = std::make_shared<DownloadStartupRecovery>(deps);
        // A row that ends as failed is not counted as recovered, yet the call as a whole still
        // succeeds.
        QCOMPARE(waitTask(recovery->recoverDownloadsOnStartup()).dataOrThrow(), qint64(0));
        const DownloadEntity failed = e.run.row(row.id);
        KORVEL_COMPARE_ENUM(failed.status, DownloadStatus::failed);
        // The stored text is a category, a colon and the message, the same form as
        // accessDenied:403 in the test above.
        QCOMPARE(failed.errorMessage.value_or(QString()),
                 QStringLiteral("unknown:The saved YouTube recovery checkpoint could not be reconciled. The partial "
                                "data was preserved."));
        // All 5000 bytes are still there: the partial file was neither cut to 3000 nor replaced by
        // the damaged checkpoint.
        QCOMPARE(readFile(QDir(workspace).filePath(QStringLiteral("clip.mp4.part"))), QByteArray(5000, 's'));
    }
};

KORVEL_TEST_CLASS(YouTubeStartupRecoveryTest);
#include "tst_youtube_startup_recovery.moc"
