/*
 * Checks what YtDlpLivePartials reports about download workspaces, using bytes made by real ffmpeg
 * runs. initTestCase fills m_recorded with an MPEG-TS recording and m_mp4 with the same streams in
 * an mp4; if it fails, Qt Test skips the other tests, so they can rely on both being filled. The
 * table rows name workspace files by a kind prefix, and readsTheWorkspace writes them into a fresh
 * folder before asking both questions of it.
 */
#include "features/ytdlp/data/ytdlp/ytdlp_live_partials.h"
#include "support/local_http_server.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <httplib.h>

using namespace korvel;
using namespace korvel::test;

namespace {
// True only for a normal exit with code 0 within two minutes. A program that cannot be started
// gives false too, because waitForFinished fails then.
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
} // namespace

// The markers read what a recording of an HLS stream leaves behind: ffmpeg
// segments a clip, the local server serves the playlist, and ffmpeg records
// it into a ".part" the way yt-dlp's live recording does.
class YtDlpLivePartialsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_media;
    LocalHttpServer m_server;
    QByteArray m_recorded;
    QByteArray m_mp4;

private Q_SLOTS:
    void initTestCase() {
        const QDir media(m_media.path());
        // At 25 frames per second, -g 25 puts in a keyframe at least every second, so -hls_time 1
        // can cut the 3 s clip into segments of about one second. -hls_list_size 0 keeps all of
        // them in the playlist.
        QVERIFY(run(QStringLiteral("ffmpeg"),
                    {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25",
                     "-f", "lavfi", "-i", "sine=frequency=440", "-t", "3", "-c:v", "libx264", "-g", "25", "-pix_fmt",
                     "yuv420p", "-c:a", "aac", "-f", "hls", "-hls_time", "1", "-hls_list_size", "0",
                     media.filePath(QStringLiteral("live.m3u8"))}));
        m_server.server().set_mount_point("/", m_media.path().toStdString());
        m_server.start();
        const QString recording = media.filePath(QStringLiteral("Live.mp4.part"));
        // ffmpeg cannot tell a container from the .part ending, so -f mpegts has to name it.
        QVERIFY(run(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-i",
                                               m_server.baseUrl() + QStringLiteral("/live.m3u8"), "-c", "copy", "-f",
                                               "mpegts", recording}));
        m_recorded = readFile(recording);
        // An MPEG-TS packet is 188 bytes, so the recording must hold more than one.
        QVERIFY(m_recorded.size() > 188);
        QVERIFY(run(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-i", recording, "-c",
                                               "copy", media.filePath(QStringLiteral("whole.mp4"))}));
        m_mp4 = readFile(media.filePath(QStringLiteral("whole.mp4")));
        QVERIFY(!m_mp4.isEmpty());
    }

    void readsTheWorkspace_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("savable");
        QTest::addColumn<bool>("orphaned");
        // "ts:" the recorded stream, "mp4:" a finished mp4, "frag:" a fragment, else empty.
        QTest::newRow("recorded stream") << QStringList{"ts:Live.mp4.part"} << true << true;
        // The .ytdl file changes only the second answer: the stream stays savable but is no longer
        // orphaned.
        QTest::newRow("stream with yt-dlp state") << QStringList{"ts:Live.mp4.part", "empty:Live.mp4.ytdl"} << true
                                                  << false;
        // Fragments alone cannot be saved, yet without a .ytdl file they count as orphaned.
        QTest::newRow("fragments only") << QStringList{"frag:Live.mp4.part-Frag3"} << false << true;
        QTest::newRow("fragments with state") << QStringList{"frag:Live.mp4.part-Frag3", "empty:Live.mp4.ytdl"}
                                              << false << false;
        // The .part ending is not enough: with mp4 bytes, or none, both answers are false.
        QTest::newRow("an mp4 partial") << QStringList{"mp4:Clip.mp4.part"} << false << false;
        QTest::newRow("an empty partial") << QStringList{"empty:Live.mp4.part"} << false << false;
        QTest::newRow("a finished stream file") << QStringList{"ts:Live.ts"} << false << false;
        QTest::newRow("nothing") << QStringList{} << false << false;
    }
    void readsTheWorkspace() {
        QFETCH(QStringList, files);
        QFETCH(bool, savable);
        QFETCH(bool, orphaned);
        QTemporaryDir workspace;
        for (const QString& entry : files) {
            // Splits at the first colon: "ts:Live.mp4.part" gives the kind "ts" and the name
            // "Live.mp4.part".
            const QString kind = entry.section(QLatin1Char(':'), 0, 0);
            const QString name = entry.section(QLatin1Char(':'), 1);
            // A fragment is the first 188 * 4 = 752 bytes of the recording, which is four whole
            // packets.
            const QByteArray bytes = kind == QLatin1String("ts")    ? m_recorded
                                     : kind == QLatin1String("mp4") ? m_mp4
                                     : kind == QLatin1String("frag") ? m_recorded.left(188 * 4)
                                                                     : QByteArray();
            writeFile(QDir(workspace.path()).filePath(name), bytes);
        }
        QCOMPARE(YtDlpLivePartials::hasSavableLiveRecording(workspace.path()), savable);
        QCOMPARE(YtDlpLivePartials::hasOrphanedHlsPartial(workspace.path()), orphaned);
    }

    void aMissingWorkspaceHoldsNothing() {
        // This folder is never created, so the calls below must cope with a path that does not
        // exist.
        const QString gone = QDir(m_media.path()).filePath(QStringLiteral("gone"));
        QVERIFY(!YtDlpLivePartials::hasSavableLiveRecording(gone));
        QVERIFY(!YtDlpLivePartials::hasOrphanedHlsPartial(gone));
        QVERIFY(!YtDlpLivePartials::largestHlsPartial(gone));
    }
};

KORVEL_TEST_CLASS(YtDlpLivePartialsTest);
#include "tst_ytdlp_live_partials.moc"
