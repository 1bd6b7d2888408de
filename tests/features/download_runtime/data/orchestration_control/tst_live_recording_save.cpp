/*
 * Runs stopAndSaveDownload against a yt-dlp fake and checks the stored row, then checks how
 * liveRecordingOutputFor picks a container, audio mode and bitrate from a row. The control cases
 * set the fake's fields, add a row through addLiveRecording, wait for the operation and compare
 * its answer with the row and with the calls the fake recorded. The output cases need no fixture,
 * since they build a DownloadEntity in memory.
 */
#include "../../../downloads/domain/enum_compare.h"
#include "control_fixture.h"
#include "features/download_model/domain/entities/retry_download_plan.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;


namespace {
// Stores a yt-dlp row that is mid-download, then writes an execution plan marked as a live stream.
// It also turns savableLive on, so a case that wants that refusal must turn the flag off after
// this call.
qint64 addLiveRecording(ControlFixture& f, const QString& filename = QStringLiteral("Live.mp4"))
{
    const QString workspace = f.dir.filePath(QStringLiteral("root/1_work"));
    // The folder is made on disk, so the path handed to the row names a workspace that exists.
    QDir().mkpath(workspace);
    const qint64 id = f.add(DownloadMethod::ytdlp, DownloadStatus::downloading, filename, workspace);
    RetryDownloadPlan plan;
    plan.isLiveStream = true;
    waitTask(f.data->updateExecutionPlanJson(id, plan.toJsonString()));
    f.ytdlp->savableLive = true;
    return id;
}
} // namespace

class LiveRecordingSaveTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The saved file completes the row, and the workspaces are let go.
    void savesWhatWasRecorded()
    {
        ControlFixture f;
        f.ytdlp->published = QByteArray("recorded media");
        const qint64 id = addLiveRecording(f);
        const auto saved = waitTask(f.control->stopAndSaveDownload(id));
        QVERIFY2(saved.isSuccess(), qPrintable(failureText(saved)));
        const DownloadEntity row = f.row(id);
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::completed);
        // "recorded media" is 14 bytes long, so the row must carry the size of what was published.
        QCOMPARE(row.totalBytes, qint64(14));
        QCOMPARE(row.tempDirPath, std::optional<QString>());
        // The order counts: the workspaces may go only after the save, because the save still
        // reads the recording from them. The 1 is the id of the first row in a fresh fixture.
        QCOMPARE(f.ytdlp->calls, (QStringList{"save 1", "discard 1"}));
        QCOMPARE(f.ytdlp->savedOutput->container, QStringLiteral("mp4"));
    }

    // A save that publishes nothing usable fails the row with the reason and
    // keeps the workspace that still exists; the operation fails with the same error.
    void aFailedSaveFailsTheRow_data()
    {
        QTest::addColumn<bool>("emptyFile");
        QTest::addColumn<bool>("engineRefuses");
        // The stored text is an error code, a colon and the message. The row keeps all of it,
        // while the operation reports only the message.
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty file") << true << false << "ffmpegError:The live recording could not be saved.";
        // With both flags false the fake's published field stays untouched, which stands for an
        // engine that leaves no file at all.
        QTest::newRow("no file") << false << false << "pathNotFound:The live recording could not be saved.";
        QTest::newRow("engine failure") << false << true
                                        << "binaryNotAvailable:FFmpeg is needed to save the live recording";
    }
    void aFailedSaveFailsTheRow()
    {
        QFETCH(bool, emptyFile);
        QFETCH(bool, engineRefuses);
        QFETCH(QString, stored);
        ControlFixture f;
        // An assigned empty array and an untouched field are different cases: the first ends in
        // ffmpegError, the second in pathNotFound.
        if (emptyFile)
            f.ytdlp->published = QByteArray();
        if (engineRefuses)
            f.ytdlp->refuseSave = AppException::download(QStringLiteral("FFmpeg is needed to save the live recording"),
                                                         std::nullopt, Json("binaryNotAvailable"));
        const qint64 id = addLiveRecording(f);
        const auto saved = waitTask(f.control->stopAndSaveDownload(id));
        QVERIFY(saved.isFailure());
        // section from index 1 takes everything after the first colon, so "pathNotFound:The live
        // recording could not be saved." is compared as "The live recording could not be saved."
        QCOMPARE(failureText(saved), stored.section(QLatin1Char(':'), 1));
        const DownloadEntity row = f.row(id);
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::failed);
        QCOMPARE(row.errorMessage, std::optional<QString>(stored));
        // The engine's finalisation workspace exists and is the one kept.
        QCOMPARE(row.tempDirPath, std::optional<QString>(QDir(f.ytdlp->root).filePath(QStringLiteral("1_final"))));
    }

    // Two refusals with their own messages: a plain row without a live plan, and a live row for
    // which the engine has nothing to save.
    void refusesWhatIsNotASavableRecording()
    {
        ControlFixture f;
        const qint64 plain = f.add(DownloadMethod::ytdlp, DownloadStatus::downloading);
        QCOMPARE(failureText(waitTask(f.control->stopAndSaveDownload(plain))),
                 QStringLiteral("This download is not a savable live recording."));
        const qint64 live = addLiveRecording(f);
        // Has to come after addLiveRecording, which sets the flag to true.
        f.ytdlp->savableLive = false;
        QCOMPARE(failureText(waitTask(f.control->stopAndSaveDownload(live))),
                 QStringLiteral("The live recording contains no captured media bytes."));
        KORVEL_COMPARE_ENUM(f.row(live).status, DownloadStatus::downloading);
        // Covers both attempts: neither a save nor a discard reached the engine, so a refused
        // recording keeps running with its workspace.
        QVERIFY(f.ytdlp->calls.isEmpty());
    }

    void choosesTheOutputFromThePlan_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<QString>("planJson");
        QTest::addColumn<QString>("container");
        QTest::addColumn<bool>("audioOnly");
        QTest::addColumn<qint64>("bitrate");
        RetryDownloadPlan mp3;
        mp3.extractAudio = true;
        mp3.audioFormat = QStringLiteral("mp3");
        mp3.audioBitrateKbps = 192;
        // Copies the mp3 plan, so the two rows differ in the bitrate alone.
        RetryDownloadPlan noBitrate = mp3;
        noBitrate.audioBitrateKbps = 0;
        RetryDownloadPlan universal;
        universal.enforceUniversalPlaybackProfile = true;
        // The plan and the filename both say webm, yet the expected container is mp4: the
        // universal playback flag outranks both.
        universal.videoFormat = QStringLiteral("webm");
        QTest::newRow("mp3 at 192") << "Live.m4a" << mp3.toJsonString() << "mp3" << true << qint64(192);
        QTest::newRow("no bitrate") << "Live.m4a" << noBitrate.toJsonString() << "mp3" << true << qint64(0);
        QTest::newRow("universal playback") << "Live.webm" << universal.toJsonString() << "mp4" << false << qint64(0);
        // Without a plan the container comes from the filename's extension in lower case, so
        // "Live.MKV" gives "mkv".
        QTest::newRow("no plan") << "Live.MKV" << QString() << "mkv" << false << qint64(0);
    }
    void choosesTheOutputFromThePlan()
    {
        QFETCH(QString, filename);
        QFETCH(QString, planJson);
        QFETCH(QString, container);
        QFETCH(bool, audioOnly);
        QFETCH(qint64, bitrate);
        DownloadEntity row;
        row.filename = filename;
        // The field is left unset for the row without a plan, rather than set to an empty text.
        if (!planJson.isEmpty())
            row.executionPlanJson = planJson;
        const MediaOutputRequest output = liveRecordingOutputFor(row);
        QCOMPARE(output.container, container);
        QCOMPARE(output.audioOnly, audioOnly);
        // A 0 in the table also matches an output that carries no bitrate.
        QCOMPARE(output.audioBitrateKbps.value_or(0), bitrate);
    }
};

// Q_OBJECT in a .cpp file needs the generated .moc included after the class, which is why that
// include ends the file.
KORVEL_TEST_CLASS(LiveRecordingSaveTest);
#include "tst_live_recording_save.moc"
