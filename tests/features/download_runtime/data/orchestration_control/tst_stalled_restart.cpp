/*
 * Checks when a stalled download may be stopped for a restart and what the stop leaves behind.
 * canRestartStalledDownload only answers the question, while stopStalledDownloadForRestart applies
 * the same conditions again before it touches the process or the row. A refusal must therefore
 * have no side effects, and a granted stop must leave a row that can be resumed.
 */
#include "../../../downloads/domain/enum_compare.h"
#include "control_fixture.h"
#include "features/download_model/domain/entities/retry_download_plan.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {
// Compared in full, so a change to the wording in the control code has to be repeated here.
const QString kRefusal = QStringLiteral("This download cannot be restarted without losing what it already downloaded.");
}

class StalledRestartTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The process is stopped, the engine is waited for, and the row is left
    // paused with its workspace for the resume to continue from.
    void stopsTheProcessAndKeepsTheWorkspace()
    {
        ControlFixture f;
        f.ytdlp->stoppable = true;
        // Must have run down from 3 to 0 by the time the stop returns. A stop that came back while
        // the engine still owned the download would leave a remainder.
        f.ytdlp->ownedPolls = 3;
        const QString workspace = f.dir.filePath(QStringLiteral("root/1_work"));
        const qint64 id = f.add(DownloadMethod::ytdlp, DownloadStatus::downloading, QStringLiteral("clip.mp4"), workspace);
        QVERIFY(waitTask(f.control->canRestartStalledDownload(id)));
        const auto stopped = waitTask(f.control->stopStalledDownloadForRestart(id));
        QVERIFY2(stopped.isSuccess(), qPrintable(failureText(stopped)));
        // The whole call list is compared, so a second stop or any other recorded call fails the
        // test as well.
        QCOMPARE(f.ytdlp->calls, QStringList{"stop 1"});
        QCOMPARE(f.ytdlp->ownedPolls, 0);
        const DownloadEntity row = f.row(id);
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::paused);
        QCOMPARE(row.tempDirPath, std::optional<QString>(workspace));
    }

    // The accepted case is a ytdlp download that is downloading, stoppable, keeps its progress and
    // is not live. Each row changes exactly one of these, so each refusal has a single cause.
    void refusesWhatWouldLoseProgress_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stoppable");
        QTest::addColumn<bool>("keepsProgress");
        QTest::addColumn<bool>("live");
        QTest::newRow("paused") << DownloadMethod::ytdlp << int(DownloadStatus::paused) << true << true << false;
        QTest::newRow("one-shot POST") << DownloadMethod::ytdlpPostOnce << int(DownloadStatus::downloading) << true << true << false;
        QTest::newRow("no process") << DownloadMethod::ytdlp << int(DownloadStatus::downloading) << false << true << false;
        QTest::newRow("orphaned partial") << DownloadMethod::ytdlp << int(DownloadStatus::downloading) << true << false << false;
        QTest::newRow("live recording") << DownloadMethod::ytdlp << int(DownloadStatus::downloading) << true << true << true;
        QTest::newRow("direct") << DownloadMethod::direct << int(DownloadStatus::downloading) << true << true << false;
    }
    void refusesWhatWouldLoseProgress()
    {
        QFETCH(QString, method);
        QFETCH(int, status);
        QFETCH(bool, stoppable);
        QFETCH(bool, keepsProgress);
        QFETCH(bool, live);
        ControlFixture f;
        f.ytdlp->stoppable = stoppable;
        f.ytdlp->keepsProgress = keepsProgress;
        const qint64 id = f.add(method, DownloadStatus(status));
        // Whether a download is live is known only from its saved execution plan, so the flag has
        // to be stored as JSON before the question is asked.
        if (live) {
            RetryDownloadPlan plan;
            plan.isLiveStream = true;
            waitTask(f.data->updateExecutionPlanJson(id, plan.toJsonString()));
        }
        QVERIFY(!waitTask(f.control->canRestartStalledDownload(id)));
        // The stop is called despite the negative answer above and must refuse on its own, before
        // any call to the engine and without changing the status.
        QCOMPARE(failureText(waitTask(f.control->stopStalledDownloadForRestart(id))), kRefusal);
        QVERIFY(f.ytdlp->calls.isEmpty());
        KORVEL_COMPARE_ENUM(f.row(id).status, DownloadStatus(status));
    }

    void aMissingRowIsNotRestartable()
    {
        ControlFixture f;
        // Nothing was added, so id 42 does not exist. The answer is a plain no and not an error.
        QVERIFY(!waitTask(f.control->canRestartStalledDownload(42)));
    }
};

KORVEL_TEST_CLASS(StalledRestartTest);
#include "tst_stalled_restart.moc"
