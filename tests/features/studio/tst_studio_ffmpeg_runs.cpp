/*
 * Runs real ffmpeg processes on two-second clips and checks with ffprobe what came out. A data row
 * names a tool, the clip to make and the streams and length expected. Its run makes the clip,
 * describes it by hand as a MediaInfo, asks StudioChecks for the configuration, turns that into
 * arguments with FFmpegCommandBuilder and probes the result. All files live in one temporary
 * folder, and the song made before the first row is the music input the rows share. A separate
 * test measures loudness. Both programs are started by bare name, so they must be on the search
 * path.
 */
#include "features/conversion/domain/ffmpeg_command_builder.h"
#include "features/studio/domain/studio_catalogue.h"
#include "features/studio/domain/studio_checks.h"
#include "features/studio/wiring/studio_loudness.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// Blocks until the program ends, for at most 120 s. On failure it logs the command line and
// returns false, leaving *out untouched; on success *out gets the whole standard output.
bool runMediaTool(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.start(program, args);
    // waitForFinished also returns false when the program could not be started, so an absent
    // ffmpeg ends here too, before its exit code is looked at.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        // The last 600 bytes are kept because ffmpeg prints the reason it stopped at the end.
        qWarning().noquote() << program << args.join(u' ') << p.readAllStandardError().right(600);
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

// A 2 s clip: kind "av" picture and stereo tone, "a" the tone alone.
bool makeTestClip(const QString& path, const QString& kind, const QStringList& codecs) {
    // -y matters because rows reuse names: "reverse" and "music" both make clip.mp4, and without
    // it ffmpeg would not overwrite the earlier one.
    QStringList args{"-hide_banner", "-loglevel", "error", "-y"};
    if (kind.contains('v'))
        args << "-f" << "lavfi" << "-i" << "testsrc=size=160x120:rate=15";
    // Both generated sources run without end, so -t 2, placed after the inputs, is what ends the
    // clip. sine gives mono, hence the aformat step. With an empty codec list ffmpeg picks the
    // codec from the file's extension.
    args << "-f" << "lavfi" << "-i" << "sine=frequency=440:sample_rate=48000,aformat=channel_layouts=stereo"
         << "-t" << "2" << codecs << "-shortest" << path;
    return runMediaTool("ffmpeg", args);
}

// What ffprobe said of a file, streams in file order. A failed probe leaves no streams and 0
// seconds, which matches no row.
struct Probed {
    QStringList streams; // "video:h264:160x120", "audio:opus"
    double seconds = 0;
};

Probed probeStreams(const QString& path) {
    QByteArray json;
    Probed probed;
    if (!runMediaTool("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,codec_name,width,height:format=duration",
                         "-of", "json", path},
             &json))
        return probed;
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    for (const QJsonValue& s : root["streams"].toArray()) {
        const QJsonObject o = s.toObject();
        QString text = o["codec_type"].toString() + ':' + o["codec_name"].toString();
        // ffprobe gives a width for video streams and not for sound, so the size is appended just
        // where it exists.
        if (o.contains("width"))
            text += QStringLiteral(":%1x%2").arg(o["width"].toInt()).arg(o["height"].toInt());
        probed.streams << text;
    }
    probed.seconds = root["format"].toObject()["duration"].toString().toDouble();
    return probed;
}

// Stands in for a probe of the input. The numbers repeat what makeTestClip generates (160x120, 2
// s, stereo), so a change to the clip must be made here as well.
MediaInfo infoOf(const QString& path, const QString& kind, const QString& audioCodec) {
    MediaInfo info;
    info.hasVideo = kind.contains('v');
    info.hasAudio = true;
    info.duration = std::chrono::milliseconds(2000);
    info.channels = 2;
    info.audioCodec = audioCodec;
    if (info.hasVideo) {
        info.width = 160;
        info.height = 120;
    }
    info.path = path;
    return info;
}

} // namespace

// One real ffmpeg run per family of tools, on clips ffmpeg makes, through
// the engine's own command builder; ffprobe reads what came out.
class StudioFfmpegRunsTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Every row's options point at this song, so it has to exist before the rows start.
        QVERIFY(makeTestClip(path("song.mp3"), "a", {"-c:a", "libmp3lame"}));
    }

    // kind and codecs shape the generated clip, while audioCodec is what the tool is told the clip
    // contains, by ffmpeg's decoder name: libopus writes "opus". Output names differ from each
    // other and from the inputs, so no row reads or overwrites another's result.
    void runs_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("codecs");
        QTest::addColumn<QString>("audioCodec");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("streams");
        // Speed is the one row whose length changes: 2 s at factor 2.0 gives 1 s.
        QTest::addColumn<double>("seconds");
        // The audio-only webm that downloads often are: its sound stays Opus.
        QTest::newRow("speed") << "speed" << "tone.webm" << "a" << QStringList{"-c:a", "libopus"} << "opus"
                               << "speed.webm" << QStringList{"audio:opus"} << 1.0;
        QTest::newRow("reverse") << "reverse" << "clip.mp4" << "av" << QStringList{"-c:v", "libx264", "-c:a", "aac"}
                                 << "aac" << "reversed.mp4" << QStringList{"video:h264:160x120", "audio:aac"} << 2.0;
        QTest::newRow("volume on webm video") << "volume" << "clip.webm" << "av"
                                              << QStringList{"-c:v", "libvpx-vp9", "-deadline", "realtime", "-c:a", "libopus"}
                                              << "opus" << "volume.webm" << QStringList{"video:vp9:160x120", "audio:opus"} << 2.0;
        QTest::newRow("vocals") << "vocals" << "song.m4a" << "a" << QStringList{"-c:a", "aac"} << "aac"
                                << "vocals.m4a" << QStringList{"audio:aac"} << 2.0;
        QTest::newRow("denoise") << "denoise" << "talk.mp3" << "a" << QStringList{"-c:a", "libmp3lame"} << "mp3"
                                 << "denoised.mp3" << QStringList{"audio:mp3"} << 2.0;
        // A wmv's sound cannot be copied into mp4: it is encoded afresh.
        QTest::newRow("transform wmv") << "transform" << "clip.wmv" << "av" << QStringList{"-c:v", "wmv2", "-c:a", "wmav2"}
                                       << "wmav2" << "turned.mp4" << QStringList{"video:h264:120x160", "audio:aac"} << 2.0;
        // The 4:3 picture is fitted into a square with bars, so the expected size is the target's
        // and not a scaled 160x120.
        QTest::newRow("resize") << "resize" << "clip.mkv" << "av" << QStringList{"-c:v", "libx264", "-c:a", "aac"}
                                << "aac" << "square.mkv" << QStringList{"video:h264:1080x1080", "audio:aac"} << 2.0;
        QTest::newRow("music") << "music" << "clip.mp4" << "av" << QStringList{"-c:v", "libx264", "-c:a", "aac"}
                               << "aac" << "music.mp4" << QStringList{"video:h264:160x120", "audio:aac"} << 2.0;
        // The realtime deadline makes the VP9 encoder trade quality for speed, which keeps making
        // the clip short.
        QTest::newRow("music on webm") << "music" << "clip.webm" << "av"
                                       << QStringList{"-c:v", "libvpx-vp9", "-deadline", "realtime", "-c:a", "libopus"}
                                       << "opus" << "music.webm" << QStringList{"video:vp9:160x120", "audio:opus"} << 2.0;
        // The input has no picture; the 1280x720 video stream is made by the tool.
        QTest::newRow("waveform") << "tovideo" << "tone.m4a" << "a" << QStringList{"-c:a", "aac"} << "aac"
                                  << "waveform.mp4" << QStringList{"video:h264:1280x720", "audio:aac"} << 2.0;
    }
    void runs() {
        QFETCH(QString, tool);
        QFETCH(QString, input);
        QFETCH(QString, kind);
        QFETCH(QStringList, codecs);
        QFETCH(QString, audioCodec);
        QFETCH(QString, output);
        QFETCH(QStringList, streams);
        QFETCH(double, seconds);
        QVERIFY(makeTestClip(path(input), kind, codecs));
        // The size is read from disk, so the clip must have been made by this point.
        const StudioInput in{path(input), QFileInfo(path(input)).size(), infoOf(path(input), kind, audioCodec)};
        // One set of options serves all rows; the tool id decides which of them matter. A quarter
        // turn, for instance, is what makes the transform row expect 120x160 from 160x120.
        StudioOptions options;
        options.speed.factor = 2.0;
        options.loop.mode = LoopMode::reverse;
        options.volume = VolumeOptions{VolumeMode::adjust, -16, -3.5};
        options.transform.turns = 1;
        options.resize = ResizeOptions{SocialTarget::square, ResizeFill::bars};
        options.music.path = path("song.mp3");
        // "reverse" is this table's own name for the loop tool with its mode set to reverse. Other
        // names must be known to the catalogue, since the result is dereferenced unchecked.
        const StudioToolId id = tool == "reverse" ? StudioToolId::loop : *StudioCatalogue::idFromString(tool);
        // An empty result means the tool accepts this input; the configuration is built after that
        // check.
        QVERIFY(!StudioChecks::failedPrecondition(id, in, options));
        const ConversionConfig config = StudioChecks::buildConfig(id, in, options);
        const QStringList args =
            FFmpegCommandBuilder().buildArgs(config, in.mediaInfo->duration, in.path, path(output));
        QVERIFY(runMediaTool("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error"} + args));
        const Probed out = probeStreams(path(output));
        // The whole list is compared, so an extra, missing or reordered stream fails as well as a
        // wrong codec or size.
        QCOMPARE(out.streams, streams);
        // Encoders work in whole frames and pad the sound, so lengths are not exact; 0.3 s still
        // tells 1 s from 2 s.
        QVERIFY2(std::abs(out.seconds - seconds) < 0.3, qPrintable(QString::number(out.seconds)));
    }

    void theLoudnessOfAToneIsMeasured() {
        QVERIFY(makeTestClip(path("level.wav"), "a", {}));
        // The lambda is a coroutine and captures nothing, so no capture can be lost while it is
        // suspended.
        const std::shared_ptr<StudioLoudness> loudness =
            ffmpegStudioLoudness([]() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("ffmpeg"); });
        const std::optional<double> lufs = waitTask(loudness->measure(path("level.wav")));
        QVERIFY(lufs);
        // ffmpeg's sine source is a fixed level: about -15 LUFS in stereo.
        QVERIFY2(*lufs < -5 && *lufs > -30, qPrintable(QString::number(*lufs)));
        // This file is never made: a measurement that fails has to end in an empty result.
        const std::optional<double> none = waitTask(loudness->measure(path("missing.wav")));
        QVERIFY(!none);
        // Here the file exists and ffmpeg does not, so the empty result comes from the program
        // lookup alone.
        const std::shared_ptr<StudioLoudness> noFfmpeg =
            ffmpegStudioLoudness([]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
        QVERIFY(!waitTask(noFfmpeg->measure(path("level.wav"))));
    }
};

KORVEL_TEST_CLASS(StudioFfmpegRunsTest);
#include "tst_studio_ffmpeg_runs.moc"
