#include "../../../downloads/domain/enum_compare.h"
#include "end_to_end_fixture.h"
#include "features/download_runtime/data/orchestration_control/download_command_use_cases.h"
#include "gated_route.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "ytdlp_fixture.h"

#include <QDir>
#include <QTest>
#include <csignal>

using namespace korvel;
using namespace korvel::test;

namespace {

QStringList savedFiles(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// The size of the ".part" file yt-dlp writes in the workspace; -1 without one.
qint64 partialBytes(const QString& workspace) {
    const auto parts = QDir(workspace).entryInfoList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
    return parts.isEmpty() ? -1 : parts.first().size();
}

// The processes of a run other than its supervisor.
QList<qint64> workersOf(const QString& workspace) {
    QList<qint64> workers;
    for (const qint64 pid : processesWith(workspace)) {
        if (!commandLineOf(pid).contains("korvel-supervisor")) {
            workers << pid;
        }
    }
    return workers;
}

} // namespace

// The user's commands on yt-dlp downloads in flight: real yt-dlp, a local
// server whose transfers hold at the middle of the file until the test lets
// them go, and the store on a database file.
class ControlEndToEndTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_media;
    LocalHttpServer m_server;
    std::unique_ptr<GatedRoute> m_gated;

    QString gatedUrl() const { return m_server.baseUrl() + QStringLiteral("/gated.mp4"); }

    // Starts a download of the gated file and waits until its transfer holds
    // at the middle; answers the row's id and workspace. (The pause that
    // outlives the app is in the start-up recovery test, with a real crash.)
    std::pair<qint64, QString> startHeld(EndToEnd& e) {
        m_gated->close();
        const auto started = e.start(gatedUrl());
        if (!started.isSuccess()) {
            return {0, {}};
        }
        const qint64 id = started.dataOrThrow().id;
        QString workspace;
        const bool held = QTest::qWaitFor(
            [&] {
                workspace = e.run.row(id).tempDirPath.value_or(QString());
                return m_gated->holding() && !workspace.isEmpty() && partialBytes(workspace) > 0;
            },
            120000);
        if (!held) {
            const DownloadEntity row = e.run.row(id);
            qWarning() << "not held:" << toString(row.status) << row.errorMessage.value_or(QString())
                       << "holding" << m_gated->holding() << "ranges" << m_gated->ranges().size()
                       << "workspace" << workspace << QDir(workspace).entryList(QDir::Files | QDir::Hidden)
                       << partialBytes(workspace) << "middle" << m_gated->middle();
        }
        return {held ? id : 0, workspace};
    }

    struct PausedInPlace {
        qint64 id = 0;
        QString workspace;
        QList<qint64> workers;
    };
    // Starts a held download and pauses it; answers once every worker of its
    // tree is stopped (an id of 0 when that never happened).
    PausedInPlace pauseHeld(EndToEnd& e, const std::shared_ptr<DownloadControlOperations>& control) {
        const auto [id, workspace] = startHeld(e);
        if (id == 0 || !waitTask(PauseDownloadUseCase(e.run.store, control).call(id)).isSuccess()) {
            return {};
        }
        const QList<qint64> workers = workersOf(workspace);
        const bool stopped = !workers.isEmpty() && QTest::qWaitFor(
                                                       [&] {
                                                           for (const qint64 pid : workers) {
                                                               if (processState(pid) != 'T') {
                                                                   return false;
                                                               }
                                                           }
                                                           return true;
                                                       },
                                                       30000);
        return stopped ? PausedInPlace{id, workspace, workers} : PausedInPlace{};
    }

private Q_SLOTS:
    void initTestCase() {
        const QByteArray clip = makeClip(m_media.path());
        QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the test clip");
        std::string body;
        while (body.size() < 2u * 1024 * 1024) {
            body.append(clip.toStdString());
        }
        m_gated = std::make_unique<GatedRoute>(m_server, "/gated.mp4", std::move(body));
        m_server.start();
    }
    void cleanup() { m_gated->open(); }
    void cleanupTestCase() {
        m_gated->open();
        m_server.stop();
    }

    // Pause stops the whole tree where it is; resume continues the same
    // transfer, which the server never sees asked again.
    void pauseAndResumeInPlace() {
        EndToEnd e;
        const auto control = controlOperations(e.run, e.source);
        const auto [id, workspace, workers] = pauseHeld(e, control);
        QVERIFY2(id > 0, "the held transfer was not paused in place");
        KORVEL_COMPARE_ENUM(e.run.row(id).status, DownloadStatus::paused);
        const auto askedBeforePause = m_gated->ranges();

        // The rest of the file stays held until the resumed row is seen
        // downloading, so the transfer cannot finish first.
        QVERIFY(waitTask(ResumeDownloadUseCase(e.run.store, control).call(id)).isSuccess());
        KORVEL_COMPARE_ENUM(e.run.row(id).status, DownloadStatus::downloading);
        for (const qint64 pid : workers) {
            QTRY_VERIFY(processState(pid) != 'T');
        }
        m_gated->open();
        const DownloadEntity done = e.settled(id);
        QVERIFY2(done.status == DownloadStatus::completed, qPrintable(done.errorMessage.value_or(QString())));
        QFile file(QDir(e.run.saveFolder).filePath(done.filename));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_gated->body());
        QCOMPARE(m_gated->ranges(), askedBeforePause);
        qInfo() << "paused in place with" << askedBeforePause.size() << "range requests, the last"
                << QString::fromStdString(askedBeforePause.back()) << "; none after the pause";
    }

    // The stopped tree of a paused download is killed from outside while the
    // app runs: the pause keeps the row, with its workspace, and resume
    // queues it to continue from the ".part" file.
    void aPausedTreeKilledFromOutsideStaysPaused() {
        EndToEnd e;
        const auto control = controlOperations(e.run, e.source);
        const auto [id, workspace, workers] = pauseHeld(e, control);
        QVERIFY2(id > 0, "the held transfer was not paused in place");
        const qint64 partial = partialBytes(workspace);
        QVERIFY(partial > 0);

        for (const qint64 pid : processesWith(workspace)) {
            ::kill(pid_t(pid), SIGKILL);
        }
        QTRY_VERIFY_WITH_TIMEOUT(processesWith(workspace).isEmpty(), 30000);
        const auto attemptSettled = [&] {
            for (const QString& line : *e.run.logLines) {
                if (line.contains(QStringLiteral("[yt-dlp] Paused")) || line.contains(QStringLiteral("[yt-dlp] Error"))) {
                    return true;
                }
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(attemptSettled(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!e.source->ownsDownloadWork(id), 30000);
        QVERIFY2(!e.run.logLines->join('\n').contains(QStringLiteral("[yt-dlp] Error")),
                 qPrintable(e.run.logLines->join('\n')));
        const DownloadEntity paused = e.run.row(id);
        KORVEL_COMPARE_ENUM(paused.status, DownloadStatus::paused);
        QCOMPARE(paused.errorMessage, std::optional<QString>());
        QCOMPARE(paused.tempDirPath, std::optional<QString>(workspace));
        QCOMPARE(partialBytes(workspace), partial);

        m_gated->open();
        QVERIFY(waitTask(ResumeDownloadUseCase(e.run.store, control).call(id)).isSuccess());
        KORVEL_COMPARE_ENUM(e.run.row(id).status, DownloadStatus::queued);
        const auto plan = RetryDownloadPlan::tryFromJsonString(e.run.row(id).executionPlanJson);
        QVERIFY(waitTask(control->retryDownload(id, false, false, plan)).isSuccess());
        const DownloadEntity done = e.settled(id);
        QVERIFY2(done.status == DownloadStatus::completed, qPrintable(done.errorMessage.value_or(QString())));
        QFile file(QDir(e.run.saveFolder).filePath(done.filename));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_gated->body());
        const QString resumed = QString::fromStdString(m_gated->ranges().back());
        QVERIFY2(resumed.startsWith(QStringLiteral("bytes=%1-").arg(partial)), qPrintable(resumed));
        qInfo() << "the paused tree was killed with" << partial << "bytes kept; resumed with" << resumed;
    }

    // A cancel in the middle of the transfer: the row is cancelled, the
    // process tree is gone and so is the workspace; nothing is published.
    void cancelMidTransfer() {
        EndToEnd e;
        const auto control = controlOperations(e.run, e.source);
        const auto [id, workspace] = startHeld(e);
        QVERIFY2(id > 0, "the transfer never reached the middle of the file");
        QVERIFY(!processesWith(workspace).isEmpty());

        QVERIFY(waitTask(CancelDownloadUseCase(e.run.store, control).call(id)).isSuccess());
        KORVEL_COMPARE_ENUM(e.run.row(id).status, DownloadStatus::cancelled);
        QTRY_VERIFY_WITH_TIMEOUT(processesWith(workspace).isEmpty(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(workspace), 30000);
        QCOMPARE(savedFiles(e.run.saveFolder), QStringList());
        // The engine's end of the run never brings the row back.
        QTRY_VERIFY(!e.source->ownsDownloadWork(id));
        KORVEL_COMPARE_ENUM(e.run.row(id).status, DownloadStatus::cancelled);
    }

    // A cancel that arrives once the engine has published the file: either
    // the cancel won and the file is gone, or the completion won and both
    // the row and the file stay.
    void cancelRacingCompletion() {
        EndToEnd e;
        const auto control = controlOperations(e.run, e.source);
        const auto [id, workspace] = startHeld(e);
        QVERIFY2(id > 0, "the transfer never reached the middle of the file");
        m_gated->open();
        QTRY_VERIFY_WITH_TIMEOUT(!savedFiles(e.run.saveFolder).isEmpty(), 60000);
        const auto cancelled = waitTask(control->cancelDownload(id));
        QTRY_VERIFY_WITH_TIMEOUT(!e.source->ownsDownloadWork(id), 30000);
        const DownloadEntity row = e.run.row(id);
        // A cancel that loses says so and stops nothing.
        QCOMPARE(cancelled.isSuccess(), row.status == DownloadStatus::cancelled);
        if (!cancelled.isSuccess())
            QVERIFY(errorText(cancelled.exceptionOrNull()).contains(QStringLiteral("This download can no longer be cancelled.")));
        if (row.status == DownloadStatus::cancelled) {
            QTRY_COMPARE(savedFiles(e.run.saveFolder), QStringList());
            qInfo() << "the cancel won: the published output was removed";
        } else {
            KORVEL_COMPARE_ENUM(row.status, DownloadStatus::completed);
            QCOMPARE(savedFiles(e.run.saveFolder), QStringList{row.filename});
            QCOMPARE(QFileInfo(QDir(e.run.saveFolder).filePath(row.filename)).size(), m_gated->size());
            qInfo() << "the completion won: the row and its file stay";
        }
    }
};

KORVEL_TEST_CLASS(ControlEndToEndTest);
#include "tst_control_end_to_end.moc"
