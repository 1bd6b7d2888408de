/*
 * Checks the pause and resume commands for yt-dlp, subtitle and direct rows, using fakes for both
 * engines. Each command case stores a row in a chosen status, sets how the fake will answer, runs
 * the command and then checks the row, the failure text and the calls the fake recorded. The row
 * and the calls are checked together because a refused command must change neither. Another case
 * takes the collaborators away one at a time and expects construction to fail.
 */
#include "../../../downloads/domain/enum_compare.h"
#include "control_fixture.h"
#include "features/download_runtime/data/orchestration_control/download_command_use_cases.h"
#include "support/fixed_random.h"
#include "support/missing_port.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

class PauseAndResumeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The user's commands cannot be built with an engine's route or another
    // collaborator left out.
    void aMissingPortFailsAtConstruction_data() {
        QTest::addColumn<QString>("port");
        // Each text does two jobs: it selects the branch that drops the collaborator, and it must
        // be named in the failure message.
        for (const char* port : {"repository", "yt-dlp control", "vault admission", "gallery route",
                                 "direct download route", "yt-dlp retry side", "random source"})
            QTest::newRow(port) << QString::fromLatin1(port);
    }
    void aMissingPortFailsAtConstruction() {
        QFETCH(QString, port);
        ControlFixture f;
        DownloadControlDeps deps;
        deps.repository = f.repository;
        deps.ytdlp = f.ytdlp;
        deps.vaultAdmission = std::make_shared<NoVaultDirectDownloadAdmission>();
        deps.gallery = std::make_shared<IdleGalleryControl>();
        deps.native = f.native;
        deps.ytdlpRetry = std::make_shared<IdleRetryRuns>();
        deps.random = std::make_shared<FixedRandom>();
        // The full set has to build first, which shows that the later failure comes from the one
        // collaborator taken away.
        QVERIFY(missingPortMessage([&] { DownloadControlOperations built(deps); }).isEmpty());
        if (port == QStringLiteral("repository"))
            deps.repository.reset();
        else if (port == QStringLiteral("yt-dlp control"))
            deps.ytdlp.reset();
        else if (port == QStringLiteral("vault admission"))
            deps.vaultAdmission.reset();
        else if (port == QStringLiteral("gallery route"))
            deps.gallery.reset();
        else if (port == QStringLiteral("direct download route"))
            deps.native.reset();
        else if (port == QStringLiteral("yt-dlp retry side"))
            deps.ytdlpRetry.reset();
        else
            deps.random.reset();
        QVERIFY(namesMissingPort(missingPortMessage([&] { DownloadControlOperations built(deps); }), port));
    }

    void pauseSuspendsYtDlpAndCommitsThePause()
    {
        ControlFixture f;
        const qint64 id = f.add(DownloadMethod::ytdlp, DownloadStatus::downloading);
        QVERIFY(waitTask(PauseDownloadUseCase(f.repository, f.control).call(id)).isSuccess());
        KORVEL_COMPARE_ENUM(f.row(id).status, DownloadStatus::paused);
        // One pause call for row 1, the first id in a fresh fixture.
        QCOMPARE(f.ytdlp->calls, QStringList{"pause 1"});
    }

    void pauseWithoutAProcessFailsAndLeavesTheRow()
    {
        ControlFixture f;
        // The fake answers that it has no process to suspend.
        f.ytdlp->pauseAnswer = false;
        const qint64 id = f.add(DownloadMethod::ytdlp, DownloadStatus::downloading);
        QCOMPARE(failureText(waitTask(f.control->pauseDownload(id))), QStringLiteral("The active yt-dlp process could not be found."));
        // The pause is not committed when the engine could not suspend anything, so the row does
        // not claim to be paused.
        KORVEL_COMPARE_ENUM(f.row(id).status, DownloadStatus::downloading);
    }

    // A download may finish just before the user's pause arrives. That counts as success: the row
    // stays completed and the engine is not asked.
    void pauseAfterACompletionSucceedsWithoutChange()
    {
        ControlFixture f;
        const qint64 id = f.add(DownloadMethod::ytdlp, DownloadStatus::completed);
        QVERIFY(waitTask(f.control->pauseDownload(id)).isSuccess());
        KORVEL_COMPARE_ENUM(f.row(id).status, DownloadStatus::completed);
        QVERIFY(f.ytdlp->calls.isEmpty());
    }

    // The yt-dlp control is not called for a subtitle run; the pause exists in the row alone.
    void pauseOfASubtitleRunChangesOnlyTheRow()
    {
        ControlFixture f;
        const qint64 id = f.add(DownloadMethod::ytdlpSubtitle, DownloadStatus::downloading);
        QVERIFY(waitTask(f.control->pauseDownload(id)).isSuccess());
        KORVEL_COMPARE_ENUM(f.row(id).status, DownloadStatus::paused);
        QVERIFY(f.ytdlp->calls.isEmpty());
    }

    // A cancel that arrives after a pause won keeps the row cancelled, and a
    // late pause commit never overrides a cancel.
    void pauseNeverOverridesACancelThatWon()
    {
        ControlFixture f;
        const qint64 id = f.add(DownloadMethod::ytdlpSubtitle, DownloadStatus::cancelled);
        // Unlike a completed row, a cancelled one answers with a failure, so the caller learns
        // that the pause did not happen.
        QCOMPARE(failureText(waitTask(f.control->pauseDownload(id))), QStringLiteral("This download can no longer be paused."));
        KORVEL_COMPARE_ENUM(f.row(id).status, DownloadStatus::cancelled);
    }

    void resumeContinuesTheSuspendedTreeInPlace()
    {
        ControlFixture f;
        // The engine still holds the suspended process and continues it, so the row goes straight
        // to downloading without passing through the queue.
        f.ytdlp->resumeAnswer = true;
        const qint64 id = f.add(DownloadMethod::ytdlp, DownloadStatus::paused);
        QVERIFY(waitTask(ResumeDownloadUseCase(f.repository, f.control).call(id)).isSuccess());
        KORVEL_COMPARE_ENUM(f.row(id).status, DownloadStatus::downloading);
    }

    void resumeWithoutTheProcessRequeuesAndResetsASpentBudget_data()
    {
        QTest::addColumn<int>("retries");
        QTest::addColumn<int>("retriesAfter");
        // Three retries count as a spent budget and go back to 0, which lets the queued row be
        // tried again. With two the count is kept.
        QTest::newRow("budget spent") << 3 << 0;
        QTest::newRow("budget left") << 2 << 2;
    }

    void resumeWithoutTheProcessRequeuesAndResetsASpentBudget()
    {
        QFETCH(int, retries);
        QFETCH(int, retriesAfter);
        ControlFixture f;
        const qint64 id = f.add(DownloadMethod::ytdlp, DownloadStatus::failed);
        // Stores an error text, so the check at the end can show that the resume clears it.
        waitTask(f.data->updateDownloadStatus(id, DownloadStatus::failed, QStringLiteral("network: gone")));
        // The count is raised one step at a time, so "budget spent" runs this three times.
        for (int i = 0; i < retries; ++i)
            waitTask(f.data->incrementRetryCount(id));
        QVERIFY(waitTask(f.control->resumeDownload(id)).isSuccess());
        const auto row = f.row(id);
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::queued);
        QCOMPARE(row.retryCount, retriesAfter);
        QCOMPARE(row.errorMessage, std::nullopt);
    }

    void resumeOfAnOrphanedHlsPartialRestartsFromTheBeginning()
    {
        ControlFixture f;
        f.ytdlp->orphanedHls = true;
        // The folder name uses the id the row is going to get: it is the first in this fixture, so
        // 1.
        const QString workspace = QDir(f.ytdlp->root).filePath(QStringLiteral("1_work"));
        QDir().mkpath(workspace);
        const qint64 id = f.add(DownloadMethod::ytdlp, DownloadStatus::paused, QStringLiteral("live.mp4"), workspace);
        // Gives the row 500 of 1000 bytes, so the 0 checked below shows a real reset.
        waitTask(f.data->updateDownloadProgressWithTotal(id, 500, 0, 1000));
        QVERIFY(waitTask(f.control->resumeDownload(id)).isSuccess());
        const auto row = f.row(id);
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::queued);
        // The row lets go of its old workspace, so the restart does not build on the orphaned
        // partial.
        QCOMPARE(row.tempDirPath, std::nullopt);
        QCOMPARE(row.downloadedBytes, qint64(0));
        QVERIFY(f.warnings.contains(QStringLiteral(
            "The original HLS process for paused download 1 is no longer available; restarting the row from the beginning.")));
    }

    void resumeOfANativeTaskTheEngineForgotStartsItAgain()
    {
        ControlFixture f;
        const qint64 id = f.add(DownloadMethod::direct, DownloadStatus::paused);
        // With this engine error, resume falls back to a fresh start in the same command and still
        // reports success. Hence the recorded order: "resume task-1", then "start 1".
        f.native->failWith = QStringLiteral("Download not found");
        QVERIFY(waitTask(f.control->resumeDownload(id)).isSuccess());
        QCOMPARE(f.native->calls, (QStringList{"resume task-1", "start 1"}));
        f.native->failWith.reset();
        // Emptied so that the second list shows the second resume alone. With the error gone, the
        // engine's resume is enough and no start follows.
        f.native->calls.clear();
        QVERIFY(waitTask(f.control->resumeDownload(id)).isSuccess());
        QCOMPARE(f.native->calls, QStringList{"resume task-1"});
        KORVEL_COMPARE_ENUM(f.row(id).status, DownloadStatus::downloading);
    }

    void resumeOfADaemonLinkedRowFailsWhileTheDaemonIsOff()
    {
        ControlFixture f;
        const qint64 id = f.add(DownloadMethod::direct, DownloadStatus::paused);
        // Links the row to a daemon command, which takes its resume away from the native route.
        waitTask(f.data->prepareDaemonOwnership(QStringLiteral("cmd"), id));
        QCOMPARE(failureText(waitTask(f.control->resumeDownload(id))), QStringLiteral("The download daemon service is unavailable"));
        // The row stays paused after the refusal and the native engine is not called as a
        // substitute, so the resume can be tried again later.
        KORVEL_COMPARE_ENUM(f.row(id).status, DownloadStatus::paused);
        QVERIFY(f.native->calls.isEmpty());
    }
};

KORVEL_TEST_CLASS(PauseAndResumeTest);
#include "tst_pause_and_resume.moc"
