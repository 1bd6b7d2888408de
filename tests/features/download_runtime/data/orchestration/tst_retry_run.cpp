#include "../../../downloads/domain/enum_compare.h"
#include "core/platform/timer_source.h"
#include "fake_run_engine.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/orchestration/ytdlp_engine_bindings.h"
#include "features/download_runtime/data/orchestration/ytdlp_retry_run.h"
#include "recorded_checkpoint.h"
#include "run_fixture.h"
#include "support/manual_clock.h"
#include "support/missing_port.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// A retry run of one downloading row on a scripted engine, awaited with its supervision.
struct RetryRun {
    std::shared_ptr<FakeRunEngine> engine = std::make_shared<FakeRunEngine>();
    std::shared_ptr<TimerSource> timers;
    RunFixture run;
    DownloadEntity row =
        run.downloadingRow(QStringLiteral("https://media.example.org/clip.mp4"), QStringLiteral("Clip.mp4"));

    // `timers`: Qt's unless the test drives time itself.
    explicit RetryRun(std::shared_ptr<TimerSource> runTimers = std::make_shared<QtTimerSource>())
        : timers(runTimers)
        , run(engine, std::make_shared<SystemClock>(), std::move(runTimers)) {
        run.services.fileIntegrity = passingIntegrityChecks();
    }

    YtDlpRetryServices services() const { return {run.services, run.store}; }
    DownloadEntity runWith(FakeRunEngine::Script script, std::optional<RetryDownloadPlan> plan = {}) {
        waitTask(start(std::move(script), std::move(plan)));
        return run.row(row.id);
    }
    // The supervised run, started and not yet awaited.
    QCoro::Task<> start(FakeRunEngine::Script script, std::optional<RetryDownloadPlan> plan = {}) {
        engine->scripts = {std::move(script)};
        YtDlpRetryRunArgs args;
        args.downloadId = row.id;
        args.filename = row.filename;
        args.saveFolder = row.savePath;
        args.url = row.url;
        args.plan = std::move(plan);
        auto retry = std::make_shared<YtDlpRetryRun>(services(), args);
        return monitorYtdlpRetry(services(), row.id, retry->run(), false);
    }
    QString writeOutput(const QString& name) {
        const QString path = QDir(run.saveFolder).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(10, 'x'));
        return path;
    }
};

FakeRunEngine::Script progressOnly() {
    return [](YtDlpEventStream& stream, const YtDlpDownloadRequest&) {
        YtDlpProgress progress;
        progress.percent = 40;
        progress.downloadedBytes = 40;
        progress.totalBytes = 100;
        stream.push(YtDlpProgressUpdate{progress});
        stream.close();
    };
}

} // namespace

class RetryRunTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The retries cannot be built with a collaborator every run needs left
    // out; the ones only a new row needs may be.
    void aMissingPortFailsAtConstruction_data() {
        QTest::addColumn<QString>("port");
        QTest::newRow("run settings") << QStringLiteral("run settings");
        QTest::newRow("live-start records") << QStringLiteral("live-start records");
        QTest::newRow("progress registry") << QStringLiteral("progress registry");
        QTest::newRow("run log") << QStringLiteral("run log");
        QTest::newRow("run texts") << QStringLiteral("run texts");
        QTest::newRow("output checks") << QStringLiteral("output checks");
        QTest::newRow("encode reports") << QStringLiteral("encode reports");
        QTest::newRow("hardware encoders") << QStringLiteral("hardware encoders");
        QTest::newRow("none: no launch ports") << QString();
    }
    void aMissingPortFailsAtConstruction() {
        QFETCH(QString, port);
        RetryRun r;
        YtDlpRetryServices services = r.services();
        YtDlpRunServices& run = services.run;
        if (port == QStringLiteral("run settings"))
            run.settings.reset();
        else if (port == QStringLiteral("live-start records"))
            run.liveStarts.reset();
        else if (port == QStringLiteral("progress registry"))
            run.progressRegistry.reset();
        else if (port == QStringLiteral("run log"))
            run.log.reset();
        else if (port == QStringLiteral("run texts"))
            run.texts.reset();
        else if (port == QStringLiteral("output checks"))
            run.fileIntegrity.reset();
        else if (port == QStringLiteral("encode reports"))
            run.encodeReports.reset();
        else if (port == QStringLiteral("hardware encoders"))
            run.hardwareEncoders.reset();
        else {
            run.errorReports.reset();
            run.slotAdmission.reset();
            run.refererHolder.reset();
        }
        const QString message = missingPortMessage([&] { YtDlpRetryRunner runner(services); });
        if (port.isEmpty())
            QCOMPARE(message, QString());
        else
            QVERIFY2(namesMissingPort(message, port), qPrintable(message));
    }

    void settlesEachEnding_data() {
        QTest::addColumn<int>("ending");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("only progress") << 0 << "failed"
                                       << "Download ended unexpectedly";
        QTest::newRow("cancelled") << 1 << "cancelled"
                                   << "";
        QTest::newRow("engine error") << 2 << "failed"
                                      << "HTTP Error 404";
        // A pause leaves the row as the pause wrote it; nothing settles it.
        QTest::newRow("paused") << 3 << "downloading"
                                << "";
        QTest::newRow("interrupted") << 4 << "downloading"
                                     << "";
    }
    void settlesEachEnding() {
        QFETCH(int, ending);
        QFETCH(QString, status);
        QFETCH(QString, message);
        RetryRun r;
        waitTask(r.run.store->localDataSource().updateTempDirPath(r.row.id, QStringLiteral("/tmp/x_1")));
        QList<FakeRunEngine::Script> scripts;
        scripts << progressOnly() << endsWith(YtDlpDownloadCancelled{})
                << failsWith(YtDlpException(YtDlpErrorType::notFound, QStringLiteral("HTTP Error 404")))
                << endsWith(YtDlpDownloadPaused{}) << endsWith(YtDlpDownloadInterrupted{});
        const DownloadEntity row = r.runWith(scripts.at(ending));
        QCOMPARE(toString(row.status), status);
        if (message.isEmpty())
            QVERIFY(!row.errorMessage || row.errorMessage->isEmpty());
        else
            QVERIFY2(row.errorMessage.value_or(QString()).endsWith(message),
                     qPrintable(row.errorMessage.value_or("")));
        QVERIFY(!r.run.store->inFlight().ytdlpRetryStoppedIds.contains(r.row.id));
        if (ending == 1)
            QVERIFY(!row.tempDirPath);
        if (ending == 0)
            QVERIFY(r.run.logLines->contains(
                QStringLiteral("yt-dlp retry for #%1 ended without a terminal status (unknown); row settled")
                    .arg(r.row.id)));
    }

    // The stored plan's values reach the engine as stored.
    // A YouTube retry whose kept workspace holds the download's recovery
    // receipt continues that chain: the engine is told the receipt's chain,
    // the next process attempt index and the recorded auth mode's attempt.
    void youtubeRetryContinuesTheRecordedChain() {
        RetryRun r;
        const QString workspace = QDir(r.run.dir.path()).filePath(QStringLiteral("kept"));
        QVERIFY(QDir().mkpath(workspace));
        recordCheckpoint(workspace, r.row.id, QStringLiteral("v.mp4.part"), QByteArray(8, 'k'),
                         QStringLiteral("authenticated"), 2);
        r.engine->scripts = {endsWith(YtDlpDownloadCancelled{})};
        YtDlpRetryRunArgs args;
        args.downloadId = r.row.id;
        args.filename = r.row.filename;
        args.saveFolder = r.row.savePath;
        args.url = QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk");
        args.existingWorkspace = workspace;
        auto retry = std::make_shared<YtDlpRetryRun>(r.services(), args);
        waitTask(monitorYtdlpRetry(r.services(), r.row.id, retry->run(), false));
        QCOMPARE(r.engine->requests.size(), 1);
        const auto& options = r.engine->requests.first().options;
        QCOMPARE(options.youtubeRecoveryChainId, std::optional<QString>(QStringLiteral("chain-0001")));
        QCOMPARE(options.youtubeProcessAttemptIndex, 3);
        QVERIFY(!options.youtubeHlsFallback);
        QVERIFY(options.youtubeAttempt);
        QVERIFY(options.youtubeAttempt->authMode == YouTubeAuthMode::authenticated);
        QCOMPARE(options.youtubeAttempt->stageIndex, 1);
        QCOMPARE(options.existingTempDir, std::optional<QString>(workspace));
    }

    void passesThePlanAsStored() {
        RetryRun r;
        RetryDownloadPlan plan;
        plan.extractAudio = true;
        plan.audioFormat = QStringLiteral("opus");
        plan.audioBitrateKbps = 160;
        plan.downloadOptions = {
            .embedChapters = true, .forceRemux = true, .proxyUrl = QStringLiteral("http://127.0.0.1:3128")};
        r.runWith(endsWith(YtDlpDownloadCancelled{}), plan);
        QCOMPARE(r.engine->requests.size(), 1);
        const auto& options = r.engine->requests.first().options;
        // A retry remuxes and fetches as the first run did.
        QCOMPARE(options.downloadOptions, plan.downloadOptions);
        QVERIFY(options.extractAudio);
        QCOMPARE(options.audioFormat, std::optional<QString>(QStringLiteral("opus")));
        QCOMPARE(options.audioBitrateKbps, std::optional<int>(160));
        QVERIFY(r.engine->requests.first().requireProcessTreeContainment);
    }

    // A retry's file is held against the length the row was extracted with,
    // as the first run's was; a row that never had one asks for none.
    void aRetryCarriesTheRowsLength_data() {
        QTest::addColumn<std::optional<qint64>>("stored");
        QTest::addColumn<std::optional<double>>("carried");
        QTest::newRow("extracted") << std::optional<qint64>(60) << std::optional<double>(60.0);
        QTest::newRow("unknown") << std::optional<qint64>() << std::optional<double>();
        QTest::newRow("zero") << std::optional<qint64>(0) << std::optional<double>();
    }
    void aRetryCarriesTheRowsLength() {
        QFETCH(std::optional<qint64>, stored);
        QFETCH(std::optional<double>, carried);
        RetryRun r;
        r.row = r.run.downloadingRow(QStringLiteral("https://media.example.org/long.mp4"), QStringLiteral("Long.mp4"),
                                     stored);
        r.runWith(endsWith(YtDlpDownloadCancelled{}));
        QCOMPARE(r.engine->requests.size(), 1);
        QCOMPARE(r.engine->requests.first().extractedSeconds, carried);
    }

    void completesTheRowWithTheOutput() {
        RetryRun r;
        const QString path = r.writeOutput(QStringLiteral("Clip.mp4"));
        const DownloadEntity row = r.runWith(completesWith(path));
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::completed);
        QCOMPARE(row.downloadedBytes, qint64(10));
        QVERIFY(r.run.logLines->contains(QStringLiteral("✅ yt-dlp retry completed for #%1: %2")
                                             .arg(r.row.id)
                                             .arg(QFileInfo(path).canonicalFilePath())));
    }

    void aMissingOutputFailsTheRow() {
        RetryRun r;
        const DownloadEntity row =
            r.runWith(completesWith(QDir(r.run.saveFolder).filePath(QStringLiteral("gone.mp4"))));
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::failed);
        QVERIFY(row.errorMessage.value_or(QString()).startsWith(
            QStringLiteral("pathNotFound:Download could not be finalized")));
    }

    // A row cancelled before the completion arrived is not completed, and its
    // quality label is left as it was.
    void aRefusedCommitEndsTheRunWithoutLabels() {
        RetryRun r;
        const QString path = r.writeOutput(QStringLiteral("Clip.mp4"));
        waitTask(r.run.store->localDataSource().updateDownloadStatus(r.row.id, DownloadStatus::cancelled));
        const DownloadEntity row = r.runWith(completesWith(path));
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::cancelled);
        QCOMPARE(row.qualityLabel, r.row.qualityLabel);
    }

    // A conversion that outlives its budget is killed with its workspace kept,
    // and the row fails with the FFmpeg time-out instead of being cancelled.
    void aPostProcessingTimeoutFailsTheRow() {
        auto timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
        RetryRun r(timers);
        RetryDownloadPlan plan;
        plan.videoFormat = QStringLiteral("mp4");
        auto running = r.start(
            [](YtDlpEventStream& stream, const YtDlpDownloadRequest&) {
                YtDlpProgress converting;
                converting.percent = 100;
                converting.status = YtDlpDownloadStatus::converting;
                stream.push(YtDlpProgressUpdate{converting});
            },
            plan);
        QTRY_VERIFY(timers->pendingCount() > 0);
        QTRY_VERIFY(r.run.row(r.row.id).status == DownloadStatus::converting);
        timers->advance(std::chrono::hours(12));
        waitTask(std::move(running));
        QCOMPARE(r.engine->cancels, (QList<std::pair<qint64, bool>>{{r.row.id, true}}));
        const DownloadEntity row = r.run.row(r.row.id);
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::failed);
        QVERIFY2(row.errorMessage.value_or(QString()).startsWith(QStringLiteral("ffmpegError:FFmpeg post-processing exceeded ")) &&
                     row.errorMessage->endsWith(QStringLiteral(" while converting to MP4 (retry).")),
                 qPrintable(row.errorMessage.value_or(QString())));
        QVERIFY(r.run.logLines->contains(
            QStringLiteral("⏰ [FFmpeg retry] Post-processing timeout — killing process for #%1").arg(r.row.id)));
    }
};

KORVEL_TEST_CLASS(RetryRunTest);
#include "tst_retry_run.moc"
