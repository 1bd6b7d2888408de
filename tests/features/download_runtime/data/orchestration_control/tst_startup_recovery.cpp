/*
 * Runs the startup recovery over rows as an interrupted session would leave them and checks where
 * each one ends up. Every test first puts rows, and where needed folders and checkpoints, in
 * place, then calls run() and reads the rows back. Recovery combines the stored status with what
 * is found on disk, the retry count and the YouTube checkpoints. It also clears workspaces,
 * sparing those of downloads that may still continue.
 */
#include "../../../downloads/domain/enum_compare.h"
#include "control_fixture.h"
#include "features/download_runtime/data/direct_download/direct_download_workspace.h"
#include "features/download_runtime/data/orchestration_control/startup_recovery.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// By default there is nothing to recover: no promotion, no checkpoint and no usable temp
// directory. Tests fill in promotion and checkpointed, while receipts and partial files are looked
// up on the real disk.
class FakeYouTubeCheckpoints final : public YouTubeStartupCheckpoints {
public:
    std::optional<Promotion> promotion;
    QSet<QString> checkpointed;
    bool hasPromotionReceipt(const QString& ws) const override { return QFile::exists(QDir(ws).filePath(".youtube-promotion-receipt.json")); }
    // Ignores its arguments and returns the prepared promotion, so a test decides the outcome in
    // advance.
    QCoro::Task<std::optional<Promotion>> reconcilePromotion(QString, qint64, QString) override { co_return promotion; }
    QCoro::Task<Verdict> verifyPromotedOutput(QString, QString) override { co_return Verdict{}; }
    QCoro::Task<Checkpoint> reconcileCheckpoint(qint64, std::optional<QString>) override { co_return Checkpoint{}; }
    QCoro::Task<bool> hasWorkingMediaPartial(QString ws) override
    {
        const auto parts = QDir(ws).entryInfoList({"*.part"}, QDir::Files);
        // Looks only at the first matching file, and an empty one counts as no partial.
        co_return !parts.isEmpty() && parts.first().size() > 0;
    }
    QCoro::Task<bool> hasMediaOutputCheckpoint(QString ws) override { co_return checkpointed.contains(ws); }
    QCoro::Task<bool> hasRecoverableTempDirectory(DownloadEntity) override { co_return false; }
};

} // namespace

class StartupRecoveryTest : public QObject {
    Q_OBJECT

    struct Recovery {
        ControlFixture f;
        std::shared_ptr<FakeYouTubeCheckpoints> youtube = std::make_shared<FakeYouTubeCheckpoints>();
        bool requeueOff = false;
        std::shared_ptr<DownloadStartupRecovery> recovery;
        Recovery()
        {
            StartupRecoveryDeps deps;
            deps.repository = f.repository;
            deps.ytdlp = f.ytdlp;
            deps.youtube = youtube;
            // Read through this each time it is called, so a test can set the switch after
            // construction. It also means that a Recovery must not be copied or moved.
            deps.requeueOff = [this] { return requeueOff; };
            deps.log = [this](LogLevel, const QString& line) { f.warnings << line; };
            recovery = std::make_shared<DownloadStartupRecovery>(deps);
        }
        // Gives the number of rows recovered, which covers those queued again and those completed
        // from a promotion. Rows that are failed, cancelled or left alone do not count. A failed
        // recovery throws here and so ends the test.
        qint64 run() { return waitTask(recovery->recoverDownloadsOnStartup()).dataOrThrow(); }
        // Always creates the folder under the engine's root, but writes a partial file only when
        // bytes are given. Without them the folder exists and holds nothing to resume from.
        QString workspace(const QString& name, const QByteArray& partial = {})
        {
            const QString path = QDir(f.ytdlp->root).filePath(name);
            QDir().mkpath(path);
            if (!partial.isEmpty()) {
                QFile file(QDir(path).filePath("video.mp4.part"));
                file.open(QIODevice::WriteOnly);
                file.write(partial);
            }
            return path;
        }
    };

private Q_SLOTS:
    void anInterruptedTransferIsQueuedWithWhatItKept()
    {
        Recovery r;
        // The partial holds 5 bytes, matching the progress stored on the next line, so the row
        // keeps both its count and its workspace.
        const qint64 kept = r.f.add(DownloadMethod::ytdlp, DownloadStatus::downloading, "a.mp4", r.workspace("1_work", "12345"));
        waitTask(r.f.data->updateDownloadProgressWithTotal(kept, 5, 9, 100));
        const qint64 empty = r.f.add(DownloadMethod::ytdlp, DownloadStatus::downloading, "b.mp4", r.workspace("2_work"));
        // The row claims 50 bytes but its folder is empty. Recovery trusts the disk: the count
        // falls to 0 and the path is cleared.
        waitTask(r.f.data->updateDownloadProgressWithTotal(empty, 50, 9, 100));
        QCOMPARE(r.run(), qint64(2));
        const auto a = r.f.row(kept);
        KORVEL_COMPARE_ENUM(a.status, DownloadStatus::queued);
        QCOMPARE(a.downloadedBytes, qint64(5));
        // The stored speed of 9 belongs to a transfer that no longer runs.
        QCOMPARE(a.speed, qint64(0));
        QVERIFY(a.tempDirPath);
        const auto b = r.f.row(empty);
        QCOMPARE(b.tempDirPath, std::nullopt);
        QCOMPARE(b.downloadedBytes, qint64(0));
        // Being interrupted by a restart does not spend a retry while the budget still has room.
        QCOMPARE(a.retryCount, 0);
    }

    // A row waiting for its start time never began: a restart leaves it
    // waiting, while a pending row without a time is queued like any other.
    void aScheduledRowKeepsWaitingForItsTime()
    {
        Recovery r;
        const qint64 scheduled = r.f.add(DownloadMethod::ytdlp, DownloadStatus::pending, "s.mp4");
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(1'900'000'000'000, Qt::UTC);
        waitTask(r.f.data->updateScheduledAt(scheduled, at));
        const qint64 unscheduled = r.f.add(DownloadMethod::ytdlp, DownloadStatus::pending, "u.mp4");
        // Only the unscheduled row counts; the scheduled one is not touched.
        QCOMPARE(r.run(), qint64(1));
        KORVEL_COMPARE_ENUM(r.f.row(scheduled).status, DownloadStatus::pending);
        QVERIFY(r.f.row(scheduled).scheduledAt);
        KORVEL_COMPARE_ENUM(r.f.row(unscheduled).status, DownloadStatus::queued);
    }

    void aDirectRowKeepsItsWorkspaceBytes()
    {
        Recovery r;
        const auto workspace = waitTask(DirectDownloadWorkspace::open(false, 1, "file.bin", std::nullopt, r.f.saveDir));
        QFile transfer(workspace.transferFile);
        QVERIFY(transfer.open(QIODevice::WriteOnly));
        transfer.write(QByteArray(777, 'x'));
        // Closing flushes the data, so recovery sees the full size of the file.
        transfer.close();
        const qint64 id = r.f.add(DownloadMethod::direct, DownloadStatus::downloading, "file.bin", workspace.directory);
        QCOMPARE(r.run(), qint64(1));
        // No progress was stored for this row, so 777 can only come from measuring the transfer
        // file.
        QCOMPARE(r.f.row(id).downloadedBytes, qint64(777));
        QCOMPARE(r.f.row(id).tempDirPath, workspace.directory);
    }

    void aSpentBudgetGetsOneMoreRunThenFails_data()
    {
        QTest::addColumn<bool>("requeueOff");
        QTest::addColumn<QString>("secondFailure");
        // secondFailure is checked only here; with the switch on, the test ends after the first
        // start.
        QTest::newRow("switch off") << false << "App was interrupted during download";
        QTest::newRow("switch on") << true << "";
    }

    void aSpentBudgetGetsOneMoreRunThenFails()
    {
        QFETCH(bool, requeueOff);
        QFETCH(QString, secondFailure);
        Recovery r;
        r.requeueOff = requeueOff;
        const qint64 id = r.f.add(DownloadMethod::ytdlp, DownloadStatus::downloading);
        // Three retries use up the maximum of 3 before the first start.
        for (int i = 0; i < 3; ++i)
            waitTask(r.f.data->incrementRetryCount(id));
        r.run();
        // With the switch on there is no extra run: the row fails at the first start.
        if (requeueOff) {
            KORVEL_COMPARE_ENUM(r.f.row(id).status, DownloadStatus::failed);
            QVERIFY(r.f.row(id).errorMessage->contains("Maximum retry attempts reached"));
            return;
        }
        KORVEL_COMPARE_ENUM(r.f.row(id).status, DownloadStatus::queued);
        // The extra run is paid for by raising the count from 3 to 4. Being above the maximum is
        // what marks it as used, so the next interruption ends in failure.
        QCOMPARE(r.f.row(id).retryCount, 4);
        // Puts the row back to downloading, as if the app had been closed during the extra run.
        waitTask(r.f.data->updateDownloadStatus(id, DownloadStatus::downloading));
        QCOMPARE(r.run(), qint64(0));
        KORVEL_COMPARE_ENUM(r.f.row(id).status, DownloadStatus::failed);
        QVERIFY(r.f.row(id).errorMessage->contains(secondFailure));
        QVERIFY(r.f.warnings.contains(
            "♻️ Download #1 was stale but already exceeded max retries (3); marking failed instead of re-queueing."));
    }

    void aConversionWithAMediaCheckpointSpendsOneRetry()
    {
        Recovery r;
        const qint64 id = r.f.add(DownloadMethod::ytdlp, DownloadStatus::converting);
        waitTask(r.f.data->incrementRetryCount(id));
        // The row names no workspace. The checkpoint is found through the durable path the engine
        // derives from the id.
        r.youtube->checkpointed.insert(r.f.ytdlp->durableWorkspaceFor(id));
        const qint64 gallery = r.f.add(DownloadMethod::galleryDl, DownloadStatus::converting, "g.jpg");
        QCOMPARE(r.run(), qint64(1));
        KORVEL_COMPARE_ENUM(r.f.row(id).status, DownloadStatus::queued);
        // One retry was already used and queueing the conversion again costs another, so 1 becomes
        // 2.
        QCOMPARE(r.f.row(id).retryCount, 2);
        // A converting gallery row has nothing to continue from. It fails with an explanation and
        // is left out of the count above.
        KORVEL_COMPARE_ENUM(r.f.row(gallery).status, DownloadStatus::failed);
        QVERIFY(r.f.row(gallery).errorMessage->contains("This older gallery download has no saved retry data."));
    }

    void postsPausesHiddenAndDaemonRows()
    {
        Recovery r;
        // A one-time POST must not be sent again, so even a paused one is failed, whereas an
        // ordinary paused row stays paused.
        const qint64 post = r.f.add(DownloadMethod::ytdlpPostOnce, DownloadStatus::paused);
        const qint64 paused = r.f.add(DownloadMethod::ytdlp, DownloadStatus::paused, "p.mp4");
        const qint64 hidden = r.f.add(DownloadMethod::ytdlp, DownloadStatus::waitingForNetwork, "h.mp4");
        // A hidden row waiting for the network could not be seen or stopped by the user, so it is
        // cancelled; its visible counterpart keeps waiting.
        waitTask(r.f.data->hideDownloadFromHistory(hidden, false));
        const qint64 visibleWaiting = r.f.add(DownloadMethod::ytdlp, DownloadStatus::waitingForNetwork, "v.mp4");
        const qint64 daemon = r.f.add(DownloadMethod::direct, DownloadStatus::downloading, "d.bin");
        // The row looks like an interrupted transfer, but it is owned by the daemon, so recovery
        // leaves its status alone.
        waitTask(r.f.data->prepareDaemonOwnership("cmd", daemon));
        // Two of the five rows change status, yet none is queued again or completed, so the count
        // is 0.
        QCOMPARE(r.run(), qint64(0));
        KORVEL_COMPARE_ENUM(r.f.row(post).status, DownloadStatus::failed);
        QVERIFY(r.f.row(post).errorMessage->contains("replay is disabled."));
        KORVEL_COMPARE_ENUM(r.f.row(paused).status, DownloadStatus::paused);
        KORVEL_COMPARE_ENUM(r.f.row(hidden).status, DownloadStatus::cancelled);
        KORVEL_COMPARE_ENUM(r.f.row(visibleWaiting).status, DownloadStatus::waitingForNetwork);
        KORVEL_COMPARE_ENUM(r.f.row(daemon).status, DownloadStatus::downloading);
    }

    // The sweep spares the workspaces of rows that may still resume, also a
    // durable workspace the row no longer names.
    void theSweepSparesWorkspacesOfRowsThatMayResume()
    {
        Recovery r;
        const QString pausedWorkspace = r.workspace("1_work", "x");
        const qint64 paused = r.f.add(DownloadMethod::ytdlp, DownloadStatus::paused, "p.mp4", pausedWorkspace);
        const qint64 converting = r.f.add(DownloadMethod::ytdlp, DownloadStatus::converting, "c.mp4");
        r.youtube->checkpointed.insert(r.f.ytdlp->durableWorkspaceFor(converting));
        const qint64 done = r.f.add(DownloadMethod::ytdlp, DownloadStatus::completed, "d.mp4", r.workspace("3_work"));
        r.run();
        QVERIFY(r.f.ytdlp->sweptProtected.contains(pausedWorkspace));
        QVERIFY(r.f.ytdlp->sweptProtected.contains(r.f.ytdlp->durableWorkspaceFor(converting)));
        // The fallback covers a row whose path has been cleared, since the protected set does not
        // hold that text either.
        QVERIFY(!r.f.ytdlp->sweptProtected.contains(r.f.row(done).tempDirPath.value_or("-")));
        Q_UNUSED(paused);
    }

    // A download killed mid-attempt and finished by a later one leaves the
    // dead attempt's folder; a kill after the completed write leaves the last
    // one. Both go at the next start; folders of downloads that may still
    // run or be retried stay.
    void theFoldersOfSettledDownloadsGoAtOnce()
    {
        Recovery r;
        const qint64 done = r.f.add(DownloadMethod::ytdlp, DownloadStatus::completed, "d.mp4");
        const QString finished = r.workspace(QStringLiteral("%1_20001").arg(done));
        // The row points at this folder, as after a kill between the completed write and the
        // cleanup.
        waitTask(r.f.data->updateTempDirPath(done, finished));
        // No row points here. The only link to the finished download is the id at the start of the
        // folder name, and the partial inside does not save it.
        const QString killed = r.workspace(QStringLiteral("%1_10001").arg(done), "halves");
        const qint64 cancelled = r.f.add(DownloadMethod::ytdlp, DownloadStatus::cancelled, "c.mp4");
        const QString dropped = r.workspace(QStringLiteral("%1_10002").arg(cancelled));
        const qint64 failed = r.f.add(DownloadMethod::ytdlp, DownloadStatus::failed, "f.mp4");
        const QString retryable = r.workspace(QStringLiteral("%1_10003").arg(failed));
        const qint64 paused = r.f.add(DownloadMethod::ytdlp, DownloadStatus::paused, "p.mp4");
        const QString resumable = r.workspace(QStringLiteral("%1_10004").arg(paused), "x");
        // No row has id 99, so there is no settled download to justify removing this folder.
        const QString unknown = r.workspace("99_10005");
        r.run();
        QVERIFY(!QFileInfo::exists(finished));
        QVERIFY(!QFileInfo::exists(killed));
        QVERIFY(!QFileInfo::exists(dropped));
        QVERIFY(QFileInfo::exists(retryable));
        QVERIFY(QFileInfo::exists(resumable));
        QVERIFY(QFileInfo::exists(unknown));
    }

    void aDanglingPointerInsideTheRootIsCleared()
    {
        Recovery r;
        // Names a folder under the engine's root that was never created.
        const qint64 inside = r.f.add(DownloadMethod::ytdlp, DownloadStatus::completed, "a.mp4", QDir(r.f.ytdlp->root).filePath("9_gone"));
        const QString outsidePath = r.f.dir.filePath("elsewhere/gone");
        const qint64 outside = r.f.add(DownloadMethod::ytdlp, DownloadStatus::failed, "b.mp4", outsidePath);
        r.run();
        QCOMPARE(r.f.row(inside).tempDirPath, std::nullopt);
        // This path is missing as well, but it lies outside the root, so recovery does not clear
        // it.
        QCOMPARE(r.f.row(outside).tempDirPath, outsidePath);
    }

    void aReconciledPromotionCompletesTheRow()
    {
        Recovery r;
        const QString workspace = r.workspace("1_work");
        QFile receipt(QDir(workspace).filePath(".youtube-promotion-receipt.json"));
        // An empty file is enough, because the fake only asks whether the receipt exists.
        QVERIFY(receipt.open(QIODevice::WriteOnly));
        receipt.close();
        // The 64 bytes match the size claimed by the promotion on the next line.
        const QString output = r.f.writeSaved("promoted.mp4", QByteArray(64, 'v'));
        r.youtube->promotion = YouTubeStartupCheckpoints::Promotion{output, 64, true};
        // Built by hand because this row carries a YouTube address and platform, which the f.add
        // calls in the other tests do not pass.
        NewDownload row;
        row.url = "https://www.youtube.com/watch?v=abc";
        row.filename = "clip.mp4";
        row.savePath = r.f.saveDir;
        row.platform = "youtube";
        row.downloadMethod = DownloadMethod::ytdlp;
        const qint64 id = waitTask(r.f.repository->createDownload(row)).dataOrThrow().id;
        waitTask(r.f.data->updateDownloadStatus(id, DownloadStatus::downloading));
        waitTask(r.f.data->updateTempDirPath(id, workspace));
        QCOMPARE(r.run(), qint64(1));
        const auto done = r.f.row(id);
        KORVEL_COMPARE_ENUM(done.status, DownloadStatus::completed);
        // The name is taken from the promoted file and replaces the clip.mp4 the row was created
        // with.
        QCOMPARE(done.filename, QStringLiteral("promoted.mp4"));
        QCOMPARE(done.totalBytes, qint64(64));
        QCOMPARE(done.qualityLabel, QStringLiteral("HLS fallback"));
        // The output is now in the save folder, so the finished row no longer refers to a
        // workspace.
        QCOMPARE(done.tempDirPath, std::nullopt);
    }
};

KORVEL_TEST_CLASS(StartupRecoveryTest);
#include "tst_startup_recovery.moc"
