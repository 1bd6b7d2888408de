/*
 * Records a live HLS stream with real yt-dlp and saves it while it is still running. ffmpeg writes
 * short segments into a temporary folder, a local HTTP server offers that folder, and the download
 * source records from there. The stream is started once and shared by the tests, so it has to be
 * running before the first of them. One test saves a growing recording, the other asks to save a
 * workspace that holds nothing.
 */
#include "features/ytdlp/data/ytdlp/ytdlp_live_partials.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "ytdlp_fixture.h"

#include <QProcess>
#include <QTest>
#include <httplib.h>

using namespace korvel;
using namespace korvel::test;

namespace {
// Gives 0 while no HLS partial exists yet, so it can be polled from the very start of a recording.
qint64 partialBytes(const QString& workspace) {
    const auto partial = YtDlpLivePartials::largestHlsPartial(workspace);
    return partial ? QFileInfo(*partial).size() : 0;
}

} // namespace

// A live HLS stream that ffmpeg keeps making in real time, served by a local
// server, recorded by real yt-dlp and saved on command.
class YtDlpLiveHlsTest : public QObject {
    Q_OBJECT
private:
    // Members are destroyed from the bottom up: the server stops first, then the ffmpeg process
    // object goes, and the folder both of them use is removed last.
    QTemporaryDir m_stream;
    QProcess m_generator;
    LocalHttpServer m_server;

    QString playlistUrl() const { return m_server.baseUrl() + QStringLiteral("/live/live.m3u8"); }

    // The page's info as an extractor gives it for a stream that is live now.
    QString liveInfoJson() const {
        // The marker %1 occurs twice and one arg call fills both, so the page and its only format
        // share the playlist URL. is_live and live_status mark the stream as live.
        return QStringLiteral(R"({"id": "live1", "title": "live show", "extractor": "generic",
            "extractor_key": "Generic", "webpage_url": "%1", "is_live": true, "live_status": "is_live",
            "formats": [{"format_id": "hls", "url": "%1", "protocol": "m3u8", "ext": "mp4",
                         "vcodec": "avc1.64000c", "acodec": "mp4a.40.2"}]})")
            .arg(playlistUrl());
    }

private Q_SLOTS:
    void initTestCase() {
        m_generator.setProgram(QStringLiteral("ffmpeg"));
        m_generator.setWorkingDirectory(m_stream.path());
        // The options fit together: 15 frames a second with a key frame every 15 frames allows a
        // cut each second, which is what -hls_time 1 asks for. -re holds the picture to real time.
        // The playlist lists six segments and older ones are deleted, so a recorder sees a moving
        // window of about six seconds.
        m_generator.setArguments({"-hide_banner",
                                  "-loglevel",
                                  "error",
                                  "-re",
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  // Noise keeps the picture from compressing, so the
                                  // recording grows by about 100 KiB a second.
                                  "testsrc=size=160x120:rate=15,noise=alls=100:allf=t",
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  "sine=frequency=440",
                                  "-c:v",
                                  "libx264",
                                  "-g",
                                  "15",
                                  "-pix_fmt",
                                  "yuv420p",
                                  "-c:a",
                                  "aac",
                                  "-f",
                                  "hls",
                                  "-hls_time",
                                  "1",
                                  "-hls_list_size",
                                  "6",
                                  "-hls_flags",
                                  "delete_segments",
                                  "live.m3u8"});
        m_generator.start();
        // If ffmpeg cannot be started, this fails the setup and Qt Test runs none of the tests.
        QVERIFY(m_generator.waitForStarted());
        m_server.server().set_mount_point("/live", m_stream.path().toStdString());
        m_server.start();
        // A few segments, so the recorder has a live window to start in.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(m_stream.path()).filePath(QStringLiteral("live2.ts"))),
                                 60000);
    }

    void cleanupTestCase() {
        // The generated input has no end, so ffmpeg would not stop by itself. Waiting for it
        // ensures that it no longer writes when the folder is removed.
        m_generator.kill();
        m_generator.waitForFinished();
    }

    // Takes a recording through its whole life: wait for data, save, then check the published
    // file, the events of the recording and the two folders.
    void stopAndSavePublishesWhatWasRecorded() {
        YtDlpFixture fx;
        auto request = fx.request(playlistUrl(), 31);
        request.outputTemplate = QStringLiteral("%(id)s.%(ext)s");
        // Hands the source the media info ready-made, marked as live.
        request.options.resolvedMediaInfoJson = liveInfoJson();
        QString workspace;
        request.onWorkspace = [&workspace](QString folder) -> QCoro::Task<> {
            workspace = folder;
            co_return;
        };
        const auto stream = fx.source->downloadWithProgress(request);
        // The path is tested first because the partial can only be looked for once the workspace
        // is known. At about 100 KiB a second, 64 KiB is less than a second of stream; the long
        // limit covers the start of yt-dlp.
        QTRY_VERIFY_WITH_TIMEOUT(!workspace.isEmpty() && partialBytes(workspace) >= 64 * 1024, 120000);
        QVERIFY(YtDlpLivePartials::hasSavableLiveRecording(workspace));
        QVERIFY(fx.source->ownsDownloadWork(31));

        QString finalization;
        auto onFinalization = [&finalization](QString folder) -> QCoro::Task<> {
            finalization = folder;
            co_return;
        };
        MediaOutputRequest output;
        output.container = QStringLiteral("mp4");
        // The task is kept and not waited for yet, so the second save below meets one that is
        // still under way.
        auto saving = fx.source->stopAndFinalizeLiveHls(QStringLiteral("live show.mp4"), 31, onFinalization,
                                                        fx.saveFolder, output, workspace);
        // A second save of the same recording while the first runs is refused.
        auto again = fx.source->stopAndFinalizeLiveHls(QStringLiteral("live show.mp4"), 31, {}, fx.saveFolder,
                                                       output, workspace);
        // The refused save is waited for first. A task can only be moved, hence the std::move.
        QVERIFY_THROWS_EXCEPTION(YtDlpException, waitTask(std::move(again)));
        const QString published = waitTask(std::move(saving));

        QCOMPARE(QFileInfo(published).absolutePath(), QFileInfo(fx.saveFolder).absoluteFilePath());
        QCOMPARE(QFileInfo(published).fileName(), QStringLiteral("live show.mp4"));
        // Both tracks must survive the save, the picture first and the sound second.
        QCOMPARE(streamTypes(published), (QStringList{QStringLiteral("video"), QStringLiteral("audio")}));
        // The recording stopped as a pause, its workspace given up; the save's own stays for its caller.
        const auto rest = drain(stream);
        QCOMPARE(rest.terminalCount(), 1);
        QVERIFY(rest.has<YtDlpDownloadPaused>());
        QVERIFY(!QFileInfo::exists(workspace));
        QVERIFY(QFileInfo(finalization).isDir());
        QVERIFY(processesWith(workspace).isEmpty());
        QVERIFY(!fx.source->ownsDownloadWork(31));
    }

    // A folder that was just created holds no partial, so the save must fail with a clear message,
    // publish nothing and release the id.
    void nothingCapturedIsRefused() {
        YtDlpFixture fx;
        fx.source->workspaces().ensureRoot();
        const QString empty = fx.source->workspaces().createAttemptFolder(32);
        try {
            waitTask(fx.source->stopAndFinalizeLiveHls(QStringLiteral("live.mp4"), 32, {}, fx.saveFolder, {},
                                                       empty));
            // QFAIL returns from the function rather than throwing, so the catch below cannot
            // swallow it.
            QFAIL("an empty recording was saved");
        } catch (const YtDlpException& error) {
            QCOMPARE(error.message(), QStringLiteral("The live recording contains no captured media bytes."));
        }
        QVERIFY(QDir(fx.saveFolder).isEmpty());
        QVERIFY(!fx.source->ownsDownloadWork(32));
    }
};

KORVEL_TEST_CLASS(YtDlpLiveHlsTest);
#include "tst_ytdlp_live_hls.moc"
