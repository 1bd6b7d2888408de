/*
 * Starts a child process that downloads from a local server, kills it with SIGKILL while the
 * server withholds the rest of the body, then builds a second app in the test process over the
 * same database and folders. ChildApp owns the folders and the process, and RestartedApp reads
 * their paths from it, so the ChildApp has to outlive the restart. The tests share one server and
 * its gated routes: a gate is closed before the child starts and opened only after the kill. After
 * startup recovery has set the rows, the interrupted transfer is run again, and the file's bytes
 * and the last Range header show that it continued instead of starting over.
 */
#include "support/direct_connection.h"
#include "../../../downloads/domain/enum_compare.h"
#include "core/database/app_database.h"
#include "end_to_end_fixture.h"
#include "features/download_runtime/data/orchestration/workspace_startup_checkpoints.h"
#include "features/download_runtime/data/orchestration_control/download_command_use_cases.h"
#include "features/download_runtime/data/orchestration_control/native_direct_download_route.h"
#include "features/download_runtime/data/orchestration_control/startup_recovery.h"
#include "features/download_runtime/data/orchestration_control/progress_write_throttle.h"
#include "gated_route.h"
#include "real_engine.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "ytdlp_fixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <sys/time.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// The app in a child process on a database file and folders of the test's.
struct ChildApp {
    // Declared first because the path initialisers below read it. It is also destroyed last, so
    // the folder outlives the process object that works in it.
    QTemporaryDir home;
    QString databasePath = QDir(home.path()).filePath(QStringLiteral("korvel.db"));
    QString tempFolder = QDir(home.path()).filePath(QStringLiteral("tmp"));
    QString saveFolder = QDir(home.path()).filePath(QStringLiteral("Videos"));
    QProcess process;
    QString output;

    void start(const QString& url, const QStringList& extra = {}) {
        QDir().mkpath(tempFolder);
        QDir().mkpath(saveFolder);
        // Only the error output goes to the test's own; standard output stays readable here, and
        // line() depends on it.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child is killed and never removes its own temporary folders
        // (the engine's panic folder among them): they go with `home`.
        const QString childTemp = QDir(home.path()).filePath(QStringLiteral("child-temp"));
        QDir().mkpath(childTemp);
        // setProcessEnvironment replaces the whole environment, so the copy starts from the
        // system's and changes just the one variable.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), childTemp);
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/download_recovery_child"),
                      QStringList{databasePath, tempFolder, saveFolder, url} + extra);
    }
    // The next line the app prints; empty when it ended first.
    QString line() {
        // qWaitFor keeps the event loop running, which lets the process object take in output and
        // notice the child's end. The result is ignored because a timeout also ends in an empty
        // string, which the callers' checks reject.
        [[maybe_unused]] const bool ended = QTest::qWaitFor(
            [&] {
                // One read can bring half a line or several lines, so the text gathers in a member
                // that lasts between calls.
                output += QString::fromUtf8(process.readAllStandardOutput());
                return output.contains(QLatin1Char('\n')) || process.state() == QProcess::NotRunning;
            },
            120000);
        const qsizetype end = output.indexOf(QLatin1Char('\n'));
        const QString first = end < 0 ? QString() : output.left(end);
        // With "ready 1 2 /w" and "paused" both waiting, the first newline is at index 12: 13
        // characters go and "paused" stays for the next call. Without a newline, end is -1, so
        // nothing is removed and an unfinished line stays in the buffer.
        output.remove(0, end + 1);
        return first;
    }
    // SIGKILL cannot be caught, so the child gets no chance to store a final state or tidy up. The
    // wait afterwards lets callers treat the child as gone before they open a gate or read its
    // files.
    void kill() {
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished(30000);
    }
};

// The app started again: its store on the same database file, a new engine
// on the same folders.
struct RestartedApp {
    // Declared before the run that is built on it, so the run is destroyed first.
    std::shared_ptr<YtDlpDataSource> source;
    std::unique_ptr<RunFixture> run;

    explicit RestartedApp(const ChildApp& child) {
        // The fixture is local to the constructor; only its data source is kept. Pointing the
        // temporary folder at the child's is what lets the new engine find the workspaces the
        // killed one left.
        YtDlpFixture engine(std::make_shared<FixedToolRegistry>(), {},
                            [&](YtDlpDataSource::Dependencies& deps) { deps.tempFolder = child.tempFolder; });
        source = std::move(engine.source);
        run = std::make_unique<RunFixture>(std::make_shared<YtDlpDataSourceRunEngine>(source),
                                           std::make_shared<SystemClock>(), std::make_shared<QtTimerSource>(),
                                           std::make_shared<AppDatabase>(child.databasePath));
    }
    // Runs a queued row as the queue does (no back-off, no attempt counted) to its end.
    DownloadEntity runQueued(qint64 id) {
        // The plan comes from the stored row, not from the test, so the run depends on what
        // survived in the database.
        const auto plan = RetryDownloadPlan::tryFromJsonString(run->row(id).executionPlanJson);
        if (!waitTask(controlOperations(*run, source)->retryDownload(id, false, false, plan)).isSuccess()) {
            return run->row(id);
        }
        // Holds the last row read. On a timeout that row is returned with its unfinished status,
        // and the caller's check for completed fails.
        DownloadEntity done;
        [[maybe_unused]] const bool settled = QTest::qWaitFor(
            [&] {
                done = run->row(id);
                return done.status == DownloadStatus::completed || done.status == DownloadStatus::failed;
            },
            120000);
        return done;
    }
};

// Size of the first ".part" file in the workspace. With none there, value(0) gives an empty
// QFileInfo of size 0, which the callers rule out by requiring more than 0.
qint64 partFileBytes(const QString& workspace) {
    return QDir(workspace).entryInfoList({QStringLiteral("*.part")}, QDir::Files).value(0).size();
}

} // namespace

// The app killed with SIGKILL in the middle of its work, and the next start
// settling what it left: a real child process owns the database file, runs
// real yt-dlp against a local server and keeps a conversion checkpoint.
class StartupRecoveryEndToEndTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_media;
    LocalHttpServer m_server;
    std::unique_ptr<GatedRoute> m_gated;
    std::unique_ptr<GatedRoute> m_direct;

private Q_SLOTS:
    void initTestCase() {
        const QByteArray clip = makeClip(m_media.path());
        QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the test clip");
        std::string body;
        // Whole copies are added until the body reaches 2097152 bytes: a clip of 300000 bytes
        // would take seven, 2100000 in all. An empty clip would loop forever, hence the check
        // above.
        while (body.size() < 2u * 1024 * 1024) {
            body.append(clip.toStdString());
        }
        // This route is made first because the next line moves the body away.
        m_direct = std::make_unique<GatedRoute>(m_server, "/direct.mp4", body, true);
        m_gated = std::make_unique<GatedRoute>(m_server, "/gated.mp4", std::move(body));
        m_server.start();
    }
    // A check that fails returns from its test at once and can leave a gate closed. Both are
    // opened first so that no request is still held when the server stops.
    void cleanupTestCase() {
        m_direct->open();
        m_gated->open();
        m_server.stop();
    }

    void recoversWhatAKilledAppLeft() {
        ChildApp app;
        // Closed before the child starts; otherwise the transfer could finish before the kill.
        m_gated->close();
        app.start(m_server.baseUrl() + QStringLiteral("/gated.mp4"));
        const QStringList fields = app.line().split(QLatin1Char(' '));
        // Four fields are expected: the word, two row ids and the workspace. A child that ended
        // early gives an empty line, which splits into one empty field and fails here.
        QVERIFY2(fields.size() == 4 && fields.first() == QStringLiteral("ready"),
                 qPrintable(fields.join(' ')));
        const qint64 transferId = fields.at(1).toLongLong();
        const qint64 conversionId = fields.at(2).toLongLong();
        const QString workspace = fields.at(3);
        QTRY_VERIFY_WITH_TIMEOUT(m_gated->holding(), 60000);
        // Shows that the process search finds something now, so that the empty result after the
        // kill means something.
        QVERIFY(!processesWith(workspace).isEmpty());

        app.kill();
        // Its whole process tree went with it.
        QTRY_VERIFY_WITH_TIMEOUT(processesWith(workspace).isEmpty(), 30000);
        // Opened only when the old processes are gone; one still alive could take the rest of the
        // body and change the ".part" file.
        m_gated->open();

        // What an earlier run left in the temporary root: an old stray entry
        // goes, the interrupted download's old workspace is protected.
        RestartedApp restarted(app);
        const QString root = restarted.source->workspaces().root();
        const QString stray = QDir(root).filePath(QStringLiteral("stray_work"));
        const QString fresh = QDir(root).filePath(QStringLiteral("fresh_work"));
        QDir().mkpath(stray);
        QDir().mkpath(fresh);
        ageFolder(stray, 2);
        // Aged exactly like the stray folder, so its survival cannot be put down to being recent.
        // The folder left fresh covers the opposite case: no download owns it, yet it stays.
        ageFolder(workspace, 2);
        // Measured between the kill and the new run, as the resumed request is compared with it:
        // 1048576 bytes here must give a header starting "bytes=1048576-".
        const qint64 partial = partFileBytes(workspace);
        QVERIFY(partial > 0);

        // Opening the database again changes nothing by itself: both rows still hold the status
        // they had at the kill, and the changes checked below come from the recovery.
        const DownloadEntity before = restarted.run->row(transferId);
        KORVEL_COMPARE_ENUM(before.status, DownloadStatus::downloading);
        QVERIFY(before.downloadedBytes > 0);
        KORVEL_COMPARE_ENUM(restarted.run->row(conversionId).status, DownloadStatus::converting);

        StartupRecoveryDeps deps;
        deps.repository = restarted.run->store;
        deps.ytdlp = std::make_shared<YtDlpDataSourceControl>(restarted.source);
        deps.youtube = std::make_shared<WorkspaceStartupCheckpoints>();
        deps.log = restarted.run->services.runtimeLog();
        const auto recovery = std::make_shared<DownloadStartupRecovery>(deps);
        // The two rows are the transfer and the conversion.
        QCOMPARE(waitTask(recovery->recoverDownloadsOnStartup()).dataOrThrow(), qint64(2));

        const DownloadEntity queued = restarted.run->row(transferId);
        KORVEL_COMPARE_ENUM(queued.status, DownloadStatus::queued);
        // The byte count is kept for the resume, while the speed belonged to a transfer that no
        // longer runs.
        QCOMPARE(queued.downloadedBytes, before.downloadedBytes);
        QCOMPARE(queued.speed, qint64(0));
        QCOMPARE(queued.retryCount, 0);
        QCOMPARE(queued.tempDirPath, std::optional<QString>(workspace));
        const DownloadEntity converting = restarted.run->row(conversionId);
        KORVEL_COMPARE_ENUM(converting.status, DownloadStatus::queued);
        QCOMPARE(converting.retryCount, 2);
        QVERIFY(!QFileInfo::exists(stray));
        QVERIFY(QFileInfo::exists(fresh));
        QVERIFY(QFileInfo::exists(workspace));
        QVERIFY(QFileInfo::exists(restarted.source->workspaces().durableWorkspaceFor(conversionId)));

        // The queue runs it again: it continues from the ".part" file.
        const DownloadEntity done = restarted.runQueued(transferId);
        QVERIFY2(done.status == DownloadStatus::completed, qPrintable(done.errorMessage.value_or(QString())));
        QFile file(QDir(app.saveFolder).filePath(done.filename));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Comparing every byte also catches a resume that joined the two parts at the wrong
        // offset.
        QCOMPARE(file.readAll(), m_gated->body());
        // The list also holds what earlier requests asked for, so the last entry is read, and only
        // after the run has ended.
        const QString resumed = QString::fromStdString(m_gated->ranges().back());
        QVERIFY2(resumed.startsWith(QStringLiteral("bytes=%1-").arg(partial)), qPrintable(resumed));
        qInfo() << "killed with" << partial << "bytes in the .part file; resumed with" << resumed;
    }

    // Paused (the tree stopped in place), then the app is killed. The next
    // start leaves the paused row alone; the user's resume puts it back in
    // the queue with its workspace, and the run asks the server only for
    // what the ".part" file lacks.
    void aPauseOutlivesTheAppAndResumesFromThePartialFile() {
        ChildApp app;
        m_gated->close();
        app.start(m_server.baseUrl() + QStringLiteral("/gated.mp4"), {QStringLiteral("pause")});
        const QStringList fields = app.line().split(QLatin1Char(' '));
        QVERIFY2(fields.size() == 4 && fields.first() == QStringLiteral("ready"),
                 qPrintable(fields.join(' ')));
        const qint64 id = fields.at(1).toLongLong();
        const QString workspace = fields.at(3);
        // The second line is the child's word that the pause went through; the process states are
        // looked at only after it.
        QCOMPARE(app.line(), QStringLiteral("paused"));
        for (const qint64 pid : processesWith(workspace)) {
            if (!commandLineOf(pid).contains("korvel-supervisor")) {
                // Polled, since a process may take a moment to show as stopped. The supervisor is
                // left out of this check.
                QTRY_COMPARE(processState(pid), 'T');
            }
        }
        app.kill();
        // Stopped processes have to disappear too, although the kill was aimed at the app alone.
        QTRY_VERIFY_WITH_TIMEOUT(processesWith(workspace).isEmpty(), 30000);
        m_gated->open();
        const qint64 partial = partFileBytes(workspace);
        QVERIFY(partial > 0);

        RestartedApp restarted(app);
        StartupRecoveryDeps deps;
        deps.repository = restarted.run->store;
        deps.ytdlp = std::make_shared<YtDlpDataSourceControl>(restarted.source);
        deps.youtube = std::make_shared<WorkspaceStartupCheckpoints>();
        // The count is not compared here; dataOrThrow only makes a failed recovery end the test.
        waitTask(std::make_shared<DownloadStartupRecovery>(deps)->recoverDownloadsOnStartup()).dataOrThrow();
        KORVEL_COMPARE_ENUM(restarted.run->row(id).status, DownloadStatus::paused);

        const auto control = controlOperations(*restarted.run, restarted.source);
        // Resuming only queues the row. The transfer itself starts in runQueued below.
        QVERIFY(waitTask(ResumeDownloadUseCase(restarted.run->store, control).call(id)).isSuccess());
        const DownloadEntity queued = restarted.run->row(id);
        KORVEL_COMPARE_ENUM(queued.status, DownloadStatus::queued);
        QCOMPARE(queued.tempDirPath, std::optional<QString>(workspace));

        const DownloadEntity done = restarted.runQueued(id);
        QVERIFY2(done.status == DownloadStatus::completed, qPrintable(done.errorMessage.value_or(QString())));
        // Neither the pause nor the restart may count as a retry.
        QCOMPARE(done.retryCount, 0);
        QFile file(QDir(app.saveFolder).filePath(done.filename));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_gated->body());
        const QString resumed = QString::fromStdString(m_gated->ranges().back());
        QVERIFY2(resumed.startsWith(QStringLiteral("bytes=%1-").arg(partial)), qPrintable(resumed));
        qInfo() << "paused with" << partial << "bytes in the .part file; resumed after the restart with"
                << resumed;
    }

    // A native direct download killed with the app in the middle of its
    // transfer: the next start queues it with the bytes its workspace kept,
    // and its new start asks the server for the rest only.
    void aKilledDirectDownloadResumesWithARangeRequest() {
        ChildApp app;
        m_direct->close();
        app.start(m_server.baseUrl() + QStringLiteral("/direct.mp4"), {QStringLiteral("direct")});
        const QStringList fields = app.line().split(QLatin1Char(' '));
        // Three fields in this mode, with the row id second; no workspace path is read, so the
        // later checks rely on the row's byte count.
        QVERIFY2(fields.size() == 3 && fields.first() == QStringLiteral("ready"),
                 qPrintable(fields.join(' ')));
        const qint64 id = fields.at(1).toLongLong();
        QTRY_VERIFY_WITH_TIMEOUT(m_direct->holding(), 60000);
        app.kill();
        m_direct->open();

        RestartedApp restarted(app);
        StartupRecoveryDeps deps;
        deps.repository = restarted.run->store;
        deps.ytdlp = std::make_shared<YtDlpDataSourceControl>(restarted.source);
        deps.youtube = std::make_shared<WorkspaceStartupCheckpoints>();
        QCOMPARE(waitTask(std::make_shared<DownloadStartupRecovery>(deps)->recoverDownloadsOnStartup())
                     .dataOrThrow(),
                 qint64(1));
        const DownloadEntity queued = restarted.run->row(id);
        KORVEL_COMPARE_ENUM(queued.status, DownloadStatus::queued);
        // Must be above 0, or the range check at the end would accept a download that began from
        // the first byte.
        QVERIFY(queued.downloadedBytes > 0);

        NativeDirectDownloadDeps routeDeps;
        routeDeps.repository = restarted.run->store;
        routeDeps.native = std::make_shared<DownloadNativeDataSource>(realEngineSource());
        routeDeps.proxy = std::make_shared<DirectConnection>();
        routeDeps.timers = std::make_shared<QtTimerSource>();
        // Takes the timers from the same struct, so they have to be set before this line.
        routeDeps.progressWrites = std::make_shared<ProgressWriteThrottle>(std::make_shared<SystemClock>(), routeDeps.timers);
        const auto route = std::make_shared<NativeDirectDownloadRoute>(routeDeps);
        // An exception from the initialisation does not end the test; the start and the completed
        // row below decide the outcome.
        try {
            waitTask(realEngine().downloadManagerInit(4));
        } catch (...) {
        }
        QVERIFY(waitTask(route->startDownload(id)).isSuccess());
        // A successful start is not taken as the end of the transfer, so the row is polled until
        // it completes before the file is read.
        QTRY_VERIFY_WITH_TIMEOUT(restarted.run->row(id).status == DownloadStatus::completed, 60000);
        QFile file(QDir(app.saveFolder).filePath(restarted.run->row(id).filename));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_direct->body());
        const QString resumed = QString::fromStdString(m_direct->ranges().back());
        QVERIFY2(resumed.startsWith(QStringLiteral("bytes=%1-").arg(queued.downloadedBytes)),
                 qPrintable(resumed));
        qInfo() << "killed with" << queued.downloadedBytes << "bytes in the workspace; resumed with"
                << resumed;
    }
};

KORVEL_TEST_CLASS(StartupRecoveryEndToEndTest);
#include "tst_startup_recovery_end_to_end.moc"
