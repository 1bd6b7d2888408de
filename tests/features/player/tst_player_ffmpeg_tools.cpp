/*
 * Runs the trimming and preview code against the real ffmpeg and ffprobe programs, and checks what
 * comes out by its length, codecs and pixels. The tool path is handed in as a coroutine, so the
 * same code also runs as if ffmpeg were not installed. Argument building, progress parsing and the
 * frame cache are checked without starting a program. Asynchronous calls are driven to their end
 * through waitTask, and files are written to a temporary folder that goes with the test.
 */
#include "features/player/data/player_ffmpeg_tools.h"
#include "features/player/domain/preview_frame_extractor.h"
#include "features/player/domain/thumbnail_preview_service.h"
#include "player_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace korvel;
using namespace korvel::test;

namespace {

// Gives the bare program name, not a full path, so the tests that use it need ffmpeg on the search
// path of the test process.
PlayerFfmpegTools::ToolPath onPath()
{
    return []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("ffmpeg"); };
}

// An empty answer stands for a machine without ffmpeg: previews then give no frame and a trim ends
// in an error step.
PlayerFfmpegTools::ToolPath missing()
{
    return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
}

QString codecsOf(const QString& file)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", file});
    // If ffprobe cannot start or takes over 30 s, the output stays empty or partial and the
    // caller's comparison fails.
    probe.waitForFinished(30000);
    // ffprobe prints one codec name per line in stream order; simplified() turns the line breaks
    // into single spaces, so a video and an audio stream read as "vp9 opus".
    return QString::fromUtf8(probe.readAllStandardOutput()).simplified();
}

// A 6 s VP9 and Opus clip.
QString webmClip(const QTemporaryDir& folder)
{
    const QString file = folder.filePath(QStringLiteral("clip.webm"));
    QProcess ffmpeg;
    // Both generated sources are endless, so the 6 s limit on the output is what lets ffmpeg
    // finish.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                            "testsrc=size=160x120:rate=25", "-f", "lavfi", "-i", "sine", "-t", "6",
                                            "-c:v", "libvpx-vp9", "-deadline", "realtime", "-c:a", "libopus", file});
    // An empty name tells the caller that ffmpeg did not start, ran over two minutes or ended with
    // an error code.
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0 ? file : QString();
}

// Frames that answer at once with the position asked for, or none while
// `fails` is set; every request is kept.
struct CountedFrames final : PreviewFrameExtractor {
    QList<qint64> asked;
    bool fails = false;
    QCoro::Task<std::optional<QByteArray>> extractFrameAt(QString, qint64 positionMs) override
    {
        asked.append(positionMs);
        // The frame is the position as decimal text, so a test can read from the answer which
        // position reached the extractor: 2000 gives "2000".
        co_return fails ? std::nullopt : std::optional(QByteArray::number(positionMs));
    }
};

} // namespace

class TstPlayerFfmpegTools : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void progressLinesRead_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<qint64>("lengthMs");
        QTest::addColumn<qint64>("processedMs");
        QTest::addColumn<double>("progress");
        // 1 min 2.5 s is 62500 ms, half of 125000.
        QTest::newRow("hundredths") << "frame=1 time=00:01:02.50 bitrate=1" << qint64(125000) << qint64(62500) << 0.5;
        // Microseconds are cut to whole milliseconds, 1.234567 s to 1234, which is exactly half of
        // 2468.
        QTest::newRow("progress pipe") << "out_time=00:00:01.234567" << qint64(2468) << qint64(1234) << 0.5;
        // Only the fraction is capped at 1.0; the processed time keeps its full hour.
        QTest::newRow("past the end") << "time=01:00:00.000" << qint64(1000) << qint64(3600000) << 1.0;
        // A length of zero gives progress 0.0 instead of a division by zero, and the time is still
        // read.
        QTest::newRow("no length") << "time=00:00:01.00" << qint64(0) << qint64(1000) << 0.0;
    }
    void progressLinesRead()
    {
        QFETCH(QString, line);
        QFETCH(qint64, lengthMs);
        QFETCH(qint64, processedMs);
        QFETCH(double, progress);
        const std::optional<TrimProgress> step = parseTrimProgressLine(line, lengthMs);
        QVERIFY(step);
        QCOMPARE(step->processedMs, processedMs);
        QCOMPARE(step->progress, progress);
        QCOMPARE(step->status, TrimProgress::Status::processing);
        // A line with no time in it gives no step at all, which differs from a step at zero.
        QVERIFY(!parseTrimProgressLine(QStringLiteral("speed=1x"), 1000));
    }

    // Both modes seek before the input and take the length; a precise trim
    // into WebM encodes VP9 and Opus, and only MP4-like files get faststart.
    void trimArgumentsSuitTheContainer()
    {
        const QStringList fast = trimArguments("/in.mp4", "/out.mp4", 10000, 25000, TrimMode::fast);
        QVERIFY(fast.indexOf("-ss") < fast.indexOf("-i"));
        // Seeking before the input makes ffmpeg count time from the mark, so the end is 25000 -
        // 10000 = 15 s; passing 25 s would keep too much.
        QCOMPARE(fast.at(fast.indexOf("-to") + 1), QStringLiteral("00:00:15.000"));
        QVERIFY(fast.contains("copy") && fast.contains("+faststart"));
        const QStringList webm = trimArguments("/in.webm", "/out.webm", 0, 3723004, TrimMode::precise);
        // 3723004 ms is 1 h, 2 min, 3 s and 4 ms, which covers every field and the zero padding.
        QCOMPARE(webm.at(webm.indexOf("-to") + 1), QStringLiteral("01:02:03.004"));
        QVERIFY(webm.contains("libvpx-vp9") && webm.contains("libopus"));
        QVERIFY(!webm.contains("+faststart") && !webm.contains("libx264"));
        QVERIFY(trimArguments("/in.mkv", "/out.mkv", 0, 1000, TrimMode::precise).contains("libx264"));
        // Hours neither wrap at 24 nor stop at two digits: 360000000 / 3600000 = 100.
        QCOMPARE(ffmpegTimestamp(360000000), QStringLiteral("100:00:00.000"));
    }

    void aPreviewFrameIs160PixelsWide()
    {
        const auto tools = std::make_shared<PlayerFfmpegTools>(onPath());
        ThumbnailPreviewService previews(tools);
        const std::optional<QByteArray> frame = waitTask(previews.getFrameAt(patternClip(), 2400));
        QVERIFY(frame);
        const QImage picture = QImage::fromData(*frame, "JPEG");
        QCOMPARE(picture.width(), 160);
        QVERIFY(!waitTask(tools->extractFrameAt(QStringLiteral("/no/such/file.mp4"), 0)));
        QVERIFY(!waitTask(PlayerFfmpegTools(missing()).extractFrameAt(patternClip(), 0)));
        // A disposed service starts nothing.
        previews.dispose();
        QVERIFY(!waitTask(previews.getFrameAt(patternClip(), 2400)));
        // The extension is matched whatever its case, and a path without one does not count as
        // audio.
        QVERIFY(ThumbnailPreviewService::isAudioOnlyByExtension(QStringLiteral("/m/song.FLAC")));
        QVERIFY(!ThumbnailPreviewService::isAudioOnlyByExtension(QStringLiteral("/m/noextension")));
    }

    // A service that goes while ffmpeg draws its frame answers none and
    // keeps nothing: the frame arrives after the cache is gone.
    void aServiceGoneDuringTheFrameAnswersNone()
    {
        auto previews = std::make_unique<ThumbnailPreviewService>(std::make_shared<PlayerFfmpegTools>(onPath()));
        // A QCoro task starts running when it is called, so the request is already under way when
        // the service is destroyed on the next line.
        auto asking = previews->getFrameAt(patternClip(), 2400);
        previews.reset();
        QVERIFY(!waitTask(std::move(asking)));
    }

    // Frames are kept per file and whole second; a failed one is asked for
    // again the next time.
    void previewFramesAreKeptPerWholeSecondButFailuresAreNot()
    {
        const auto frames = std::make_shared<CountedFrames>();
        ThumbnailPreviewService previews(frames);
        const QString a = QStringLiteral("/m/a.mp4");
        const auto frameAt = [&](const QString& path, qint64 positionMs) {
            // A missing frame becomes "none", so hits and failures can be compared in the same
            // way.
            return waitTask(previews.getFrameAt(path, positionMs)).value_or(QByteArray("none"));
        };
        frames->fails = true;
        QCOMPARE(frameAt(a, 2400), QByteArray("none"));
        frames->fails = false;
        // 2900 is rounded down to 2000, not to the nearest second. The extractor is asked again
        // because the failure for that second was not stored.
        QCOMPARE(frameAt(a, 2900), QByteArray("2000"));
        // This falls in the same second, so it is answered from the cache and adds nothing to the
        // asked list.
        QCOMPARE(frameAt(a, 2100), QByteArray("2000"));
        QCOMPARE(frameAt(QStringLiteral("/m/b.mp4"), 2000), QByteArray("2000"));
        // A position before the start is raised to 0.
        QCOMPARE(frameAt(a, -50), QByteArray("0"));
        // Five calls make four requests: the failure, its retry, the same second of the other
        // file, and 0.
        QCOMPARE(frames->asked, (QList<qint64>{2000, 2000, 2000, 0}));
    }

    // The preview decodes what it needs of the picture only, yet shows the
    // frame at the place asked for, not the key frame before it (the clip
    // has one each second).
    void aPreviewFrameIsTheFrameAtThePlace_data()
    {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<double>("keyFrameSeconds");
        QTest::newRow("mid-way") << qint64(2600) << 2.0;
        // 4960 ms is 40 ms before the key frame at 5 s, so a decoder that stops at the preceding
        // key frame would show the picture from 4 s.
        QTest::newRow("last frame before the next key") << qint64(4960) << 4.0;
    }
    void aPreviewFrameIsTheFrameAtThePlace()
    {
        QFETCH(qint64, positionMs);
        QFETCH(double, keyFrameSeconds);
        const std::optional<QByteArray> frame = waitTask(PlayerFfmpegTools(onPath()).extractFrameAt(patternClip(), positionMs));
        QVERIFY(frame);
        const QImage picture = QImage::fromData(*frame, "JPEG");
        const double atPlace = meanDifference(picture, referenceFrame(double(positionMs) / 1000));
        const double atKey = meanDifference(picture, referenceFrame(keyFrameSeconds));
        // The second condition proves that the two reference pictures differ enough to tell apart:
        // a difference of 0.03 at the place needs more than 0.06 at the key frame.
        QVERIFY2(atPlace < 0.05 && atPlace * 2 < atKey,
                 qPrintable(QStringLiteral("at the place %1, at the key frame %2").arg(atPlace).arg(atKey)));
    }

    // A fast trim of 1-4 s lasts 3 s, or up to the key frame before; a precise trim of a WebM clip
    // works; neither leaves its hidden file behind, and nothing in the way
    // is replaced.
    void trimsWriteTheMarkedPart()
    {
        QTemporaryDir folder;
        PlayerFfmpegTools tools(onPath());
        QList<TrimProgress::Status> seen;
        const auto follow = [&seen](const TrimProgress& step) { seen.append(step.status); };
        const QString output = folder.filePath(QStringLiteral("Trip (trimmed).mkv"));
        const TrimProgress fast = waitTask(tools.trimVideo(playerClip(), output, 1000, 4000, TrimMode::fast, follow));
        QCOMPARE(fast, TrimProgress::completed(output));
        // A copy starts at the key frame before the mark: the clip has one, at 0.
        const double copied = mediaSeconds(output);
        // Starting at the mark gives about 3 s, starting at the key frame at 0 about 4 s; the
        // bounds admit both with a little slack.
        QVERIFY2(copied >= 2.9 && copied <= 4.5, qPrintable(QString::number(copied)));
        // Only the first and last steps are fixed, as the number of processing steps between them
        // depends on how ffmpeg reports.
        QCOMPARE(seen.first(), TrimProgress::Status::starting);
        QCOMPARE(seen.last(), TrimProgress::Status::completed);

        const QString webm = webmClip(folder);
        QVERIFY(!webm.isEmpty());
        const QString cut = folder.filePath(QStringLiteral("clip (trimmed).webm"));
        // The empty callback shows that a trim also runs with nobody following it.
        const TrimProgress precise = waitTask(tools.trimVideo(webm, cut, 1000, 3000, TrimMode::precise, {}));
        QCOMPARE(precise, TrimProgress::completed(cut));
        QCOMPARE(codecsOf(cut), QStringLiteral("vp9 opus"));
        // Encoding anew can cut between key frames, so the length has to be close to the marked 2
        // s.
        QVERIFY(qAbs(mediaSeconds(cut) - 2.0) < 0.3);

        QFile taken(folder.filePath(QStringLiteral("taken.mkv")));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("mine");
        taken.close();
        const TrimProgress refused = waitTask(tools.trimVideo(playerClip(), taken.fileName(), 0, 2000, TrimMode::fast, {}));
        QCOMPARE(refused.status, TrimProgress::Status::error);
        // Reading the file back proves that the refusal came without touching its content.
        QVERIFY(taken.open(QIODevice::ReadOnly));
        QCOMPARE(taken.readAll(), QByteArray("mine"));
        // Hidden files are listed only when asked for. The finished outputs say "trimmed", so the
        // filter picks out work files alone.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot).filter("trimming"),
                 QStringList());
    }

    // Both failures come back as an ordinary result with an error status: one before ffmpeg can
    // start, one after it ran on a source that does not exist.
    void trimFailuresAreSteps()
    {
        QTemporaryDir folder;
        const QString output = folder.filePath(QStringLiteral("out.mkv"));
        const TrimProgress noTool = waitTask(PlayerFfmpegTools(missing()).trimVideo(playerClip(), output, 0, 2000, TrimMode::fast, {}));
        QCOMPARE(noTool, TrimProgress::failed(QStringLiteral("FFmpeg binary not found. Please install FFmpeg.")));
        const TrimProgress broken = waitTask(PlayerFfmpegTools(onPath()).trimVideo(folder.filePath("none.mkv"), output, 0, 2000, TrimMode::fast, {}));
        QCOMPARE(broken.status, TrimProgress::Status::error);
        // Only the start of the message is compared, leaving the exit code open.
        QVERIFY(broken.error->startsWith(QStringLiteral("FFmpeg exited with code ")));
        QVERIFY(!QFileInfo::exists(output));
    }

    // A cancelled trim ends cancelled, with nothing after it and no file.
    void aCancelledTrimLeavesNothing()
    {
        QTemporaryDir folder;
        PlayerFfmpegTools tools(onPath());
        const QString output = folder.filePath(QStringLiteral("slow.mkv"));
        QList<TrimProgress::Status> seen;
        // A precise trim of the whole 6 s has to encode, which leaves time for the cancel to
        // arrive while ffmpeg works.
        QCoro::Task<TrimProgress> trimming = tools.trimVideo(
            playerClip(), output, 0, 6000, TrimMode::precise, [&seen, &tools](const TrimProgress& step) {
                seen.append(step.status);
                // The zero timer delays the cancel to a later turn of the event loop, so it does
                // not run inside the trim's own callback.
                if (step.status == TrimProgress::Status::starting)
                    QTimer::singleShot(0, [&tools] { tools.cancel(); });
            });
        const TrimProgress last = waitTask(std::move(trimming));
        QCOMPARE(last, TrimProgress::cancelled());
        QCOMPARE(seen.last(), TrimProgress::Status::cancelled);
        QVERIFY(!seen.contains(TrimProgress::Status::completed) && !seen.contains(TrimProgress::Status::error));
        // Nothing was finished here, so the whole folder has to be empty, hidden files included.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot), QStringList());
    }
};

KORVEL_TEST_CLASS(TstPlayerFfmpegTools);
#include "tst_player_ffmpeg_tools.moc"
