/*
 * Checks output plans from both ends: which codecs, containers, levels and size estimates a plan
 * chooses, and whether its verification accepts or refuses a given result. Most cases run no media
 * tools. A fixture serves as source, a changed copy plays the finished output, and helpers turn
 * exceptions into text that can be compared. The playback slots do the same for the choices made
 * per platform. The final slot closes the loop by running the generated command lines through
 * ffmpeg and verifying the probed files.
 */
#include "features/media_output/domain/media_output_errors.h"
#include "features/media_output/domain/media_output_plan.h"
#include "features/media_output/domain/playback_output_policy.h"
#include "media_fixtures.h"
#include "support/test_registry.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {
// Gives an empty string for a pass, "suspected" for a possible frame loss, and otherwise the
// message of the StateError. Any other exception type leaves the helper and fails the test.
// Putting a stream number in cleared settles a suspicion about that stream.
QString verifyFailure(const MediaOutputPlan& plan, const MediaOutputSource& output, const std::set<int>& cleared = {})
{
    try {
        plan.verify(output, cleared);
    } catch (const MediaOutputFrameLossSuspected&) {
        return QStringLiteral("suspected");
    } catch (const StateError& e) {
        return e.message();
    }
    return QString();
}

// Leaves both codec preferences empty, so a refusal comes from the source, the target and the
// switches and not from a codec the caller insisted on.
QString playbackFailure(const MediaOutputSource& src, PlaybackPlatformTarget target, const MediaPlanSwitches& switches = {})
{
    try {
        PlaybackOutputPolicy::build({src}, {}, {}, true, target, switches);
    } catch (const StateError& e) {
        return e.message();
    }
    return QString();
}

// Blocks for up to 60 seconds, then parses standard output alone. ffprobe logs to standard error,
// so the two channels must not be merged or the JSON would be broken.
MediaOutputSource probe(const QString& path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                                              QStringLiteral("json"), QStringLiteral("-show_format"),
                                              QStringLiteral("-show_streams"), QStringLiteral("-show_chapters"), path});
    ffprobe.waitForFinished(60000);
    return MediaOutputSource::fromFfprobeJson(path, Json::parse(ffprobe.readAllStandardOutput().toStdString()));
}

bool runFfmpeg(const QStringList& args)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    ffmpeg.waitForFinished(120000);
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}
} // namespace

class PlanVerificationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rotationAndResolution()
    {
        auto src = fixtureSource("h264_aac_720p", QStringLiteral("/w/in.mp4"));
        src.streams[0].rotation = 90;
        // The 4:2:2 pixel format makes this plan encode the video. Encoding applies the rotation
        // to the picture, so the expected output is upright, with width and height swapped to 720
        // by 1280.
        src.streams[0].pixelFormat = QStringLiteral("yuv422p");
        const auto encoded = MediaOutputPlan::build({src}, QStringLiteral("mp4"), true, MediaPlanRequest{});
        auto out = fixtureSource("h264_aac_720p", QStringLiteral("/w/out.mp4"));
        out.streams[0].width = 720;
        out.streams[0].height = 1280;
        QCOMPARE(verifyFailure(encoded, out), QString());
        auto copiedSource = src;
        // With 4:2:0 the same source can be copied. A copy keeps the stored size and the rotation,
        // so the swapped size that was right for the encode is now refused.
        copiedSource.streams[0].pixelFormat = QStringLiteral("yuv420p");
        const auto copied = MediaOutputPlan::build({copiedSource}, QStringLiteral("mp4"), true, plain());
        QCOMPARE(verifyFailure(copied, out), QStringLiteral("Output video profile or resolution changed"));
        auto unrotated = fixtureSource("h264_aac_720p", QStringLiteral("/w/out.mp4"));
        // The size is right this time, but the output has lost the 90-degree rotation, which shows
        // up as a changed stream.
        QCOMPARE(verifyFailure(copied, unrotated), QStringLiteral("Output stream 0 is missing, changed or ambiguous"));
    }

    void streamsContainerAndFrames()
    {
        const auto src = fixtureSource("h264_aac_720p", QStringLiteral("/w/in.mp4"));
        const auto plan = MediaOutputPlan::build({src}, QStringLiteral("mp4"), true, plain());
        // The source passes as its own output, so in the cases below the single edited field is
        // what causes the refusal.
        QCOMPARE(verifyFailure(plan, src), QString());
        auto mkv = src;
        mkv.formatName = QStringLiteral("matroska,webm");
        QCOMPARE(verifyFailure(plan, mkv), QStringLiteral("Output container differs from plan"));
        auto lost = src;
        lost.streams.removeLast();
        QCOMPARE(verifyFailure(plan, lost), QStringLiteral("Output lost or added streams"));
        auto withFrames = src;
        withFrames.streams[0].frameCount = 101;
        const auto counted = MediaOutputPlan::build({withFrames}, QStringLiteral("mp4"), true, plain());
        auto out = withFrames;
        out.streams[0].frameCount = 0;
        // No frames at all is a definite loss, and clearing stream 0 does not excuse it.
        QCOMPARE(verifyFailure(counted, out, {0}), QStringLiteral("Output video lost frames"));
        out.streams[0].frameCount = 100;
        // 100 frames out of 101 is only a suspicion. It is raised as its own exception type, and
        // the same output passes once stream 0 is cleared.
        QCOMPARE(verifyFailure(counted, out), QStringLiteral("suspected"));
        QCOMPARE(verifyFailure(counted, out, {0}), QString());
    }

    void duration()
    {
        auto src = fixtureSource("h264_aac_720p", QStringLiteral("/w/in.mp4"));
        src.duration = 600;
        const auto plan = MediaOutputPlan::build({src}, QStringLiteral("mp4"), true, plain());
        auto out = src;
        // For 600 seconds the tolerance is 7 seconds either way, limits included; 592.9 is off by
        // 7.1 and fails.
        for (const double ok : {593.0, 607.0}) {
            out.duration = ok;
            QCOMPARE(verifyFailure(plan, out), QString());
        }
        out.duration = 592.9;
        QCOMPARE(verifyFailure(plan, out), QStringLiteral("Output duration changed or is unknown"));
        out.duration = std::nullopt;
        QCOMPARE(verifyFailure(plan, out), QStringLiteral("Output duration changed or is unknown"));
        // An unknown output duration is an error only if the source duration was known. Without
        // one there is nothing to compare.
        src.duration = std::nullopt;
        QCOMPARE(verifyFailure(MediaOutputPlan::build({src}, QStringLiteral("mp4"), true, plain()), out), QString());

        // A chapter cut with its timestamps kept: an MP4 counts its 2 s
        // lead-in inside its 5 s, and only 3 s play in the output.
        auto chapter = fixtureSource("h264_aac_720p", QStringLiteral("/w/chapter.mp4"));
        chapter.duration = 5.013;
        chapter.startTime = 1.983;
        const auto packaged = MediaOutputPlan::build({chapter}, QStringLiteral("mp4"), true, plain());
        // 5.013 - 1.983 leaves 3.03 seconds, which is the length expected of the output. 1.9 is
        // 1.13 seconds short of that and fails, so the tolerance is narrower for short clips.
        auto played = chapter;
        played.duration = 3.03;
        played.startTime = 0;
        QCOMPARE(verifyFailure(packaged, played), QString());
        played.duration = 1.9;
        QCOMPARE(verifyFailure(packaged, played), QStringLiteral("Output duration changed or is unknown"));
    }

    void audioLayouts()
    {
        auto six = fixtureSource("aac_song_cover", QStringLiteral("/w/in.m4a"));
        six.streams[0].channels = 6;
        six.streams[0].channelLayout = QStringLiteral("5.1");
        // Encoding six channels to mp3 gives stereo, so verification has to accept fewer channels
        // and another layout than the source had.
        const auto mp3 = MediaOutputPlan::buildAudioOutputPlan({six}, {}, QStringLiteral("mp3"), {}, {});
        auto out = six;
        out.path = QStringLiteral("/w/o.mp3");
        out.formatName = QStringLiteral("mp3");
        out.streams[0].codecName = QStringLiteral("mp3");
        out.streams[0].channels = 2;
        out.streams[0].channelLayout = QStringLiteral("stereo");
        out.streams[1].codecName = QStringLiteral("mjpeg");
        QCOMPARE(verifyFailure(mp3, out), QString());
        // The layout may also be missing from the probe of an encoded stream.
        out.streams[0].channelLayout = std::nullopt;
        QCOMPARE(verifyFailure(mp3, out), QString());
        // A copied stream must keep its codec, so a planned aac does not match an h264 stream.
        QVERIFY(!MediaOutputPlan::build({fixtureSource("h264_aac_720p", QStringLiteral("/w/a.mp4"))}, QStringLiteral("mp4"), true, plain())
                     .matchesDescriptor({0, videoStream(1, "aac", 0, 0), QStringLiteral("copy")}, videoStream(1, "h264", 0, 0)));
        MediaOutputStream stereo = stream(1, "audio", "aac");
        stereo.channels = 2;
        stereo.channelLayout = QStringLiteral("stereo");
        MediaOutputStream noLayout = stereo;
        // For a copy the layout has to survive. One that was known and is now missing is a
        // mismatch, unlike in the mp3 case above.
        noLayout.channelLayout = std::nullopt;
        const auto videoPlan = MediaOutputPlan::build({fixtureSource("h264_aac_720p", QStringLiteral("/w/a.mp4"))}, QStringLiteral("mp4"), true, plain());
        QVERIFY(!videoPlan.matchesDescriptor({0, stereo, QStringLiteral("copy")}, noLayout));
    }

    void estimates()
    {
        const auto src = fixtureSource("h264_aac_720p", QStringLiteral("/w/in.mp4"));
        // A plain copy is estimated at the size of its input. The value is far beyond 32 bits, so
        // the calculation has to stay in 64 bits.
        QCOMPARE(MediaOutputPlan::build({src}, QStringLiteral("mp4"), true, plain()).estimateOutputBytes(900000000000), 900000000000);
        auto song = fixtureSource("aac_song_cover", QStringLiteral("/w/in.m4a"));
        song.duration = 600;
        const auto audio = MediaOutputPlan::buildAudioOutputPlan({song}, 128, QStringLiteral("mp3"), {}, {});
        // 128 kbit/s for 600 seconds is about 9.6 MB, so the lower limit of 67108864 bytes (64
        // MiB) applies. An input of 100 MB does not raise it.
        QCOMPARE(audio.estimateOutputBytes(1000), 67108864);
        QCOMPARE(audio.estimateOutputBytes(100000000), 67108864);
        auto big = src;
        big.duration = 600;
        big.streams[0].width = 1920;
        big.streams[0].height = 1080;
        // 4:4:4 video has to be encoded here, which brings in the estimate based on duration
        // instead of the input size.
        big.streams[0].pixelFormat = QStringLiteral("yuv444p");
        big.streams[1].bitRate = std::nullopt;
        const auto video = MediaOutputPlan::build({big}, QStringLiteral("mp4"), true, MediaPlanRequest{});
        QCOMPARE(video.estimateOutputBytes(100000000), 800000000); // capped at 8 x N
        QCOMPARE(video.estimateOutputBytes(1000000000), 2500000000); // at least 2.5 x N once video is encoded
        // 9331200000 / 8 * 1.02 is 1189728000; with 1048576 and the input added it comes to about
        // 1.59 GB. That lies between 2.5 x N (1.0 GB) and 8 x N (3.2 GB), so neither limit applies
        // and the formula itself is tested.
        QCOMPARE(video.estimateOutputBytes(400000000), qint64(std::ceil(9331200000.0 / 8 * 1.02) + 1048576 + 400000000));
        big.duration = std::nullopt;
        // Without a duration the formula cannot be used, and for an input of 10 bytes the 64 MiB
        // minimum decides.
        QCOMPARE(MediaOutputPlan::build({big}, QStringLiteral("mp4"), true, MediaPlanRequest{}).estimateOutputBytes(10), 67108864);
    }

    void playbackTuples()
    {
        using T = PlaybackPlatformTarget;
        // An empty first argument means the other codec is not chosen yet. Once it is, the list
        // shrinks to what pairs with it: on Android opus leaves vp9, and h264 leaves aac.
        QCOMPARE(PlaybackOutputPolicy::manualVideoCodecs({}, T::windows), (QStringList{QStringLiteral("auto"), QStringLiteral("h264")}));
        QCOMPARE(PlaybackOutputPolicy::manualVideoCodecs({}, T::macos),
                 (QStringList{QStringLiteral("auto"), QStringLiteral("h264"), QStringLiteral("h265")}));
        QCOMPARE(PlaybackOutputPolicy::manualVideoCodecs(QStringLiteral("opus"), T::android),
                 (QStringList{QStringLiteral("auto"), QStringLiteral("vp9")}));
        QCOMPARE(PlaybackOutputPolicy::manualAudioCodecs({}, T::android),
                 (QStringList{QStringLiteral("auto"), QStringLiteral("aac"), QStringLiteral("opus")}));
        QCOMPARE(PlaybackOutputPolicy::manualAudioCodecs(QStringLiteral("h264"), T::android),
                 (QStringList{QStringLiteral("auto"), QStringLiteral("aac")}));

        const auto hd = fixtureSource("heaac_1080p", QStringLiteral("/w/in.mp4"));
        const auto android = PlaybackOutputPolicy::build({hd}, QStringLiteral("aac"), QStringLiteral("h264"), true, T::android);
        QCOMPARE(android.playbackTuple->id(), QStringLiteral("android-mp4-h264-aac"));
        QCOMPARE(android.mappings[0].codec, QStringLiteral("libx264"));
        QCOMPARE(android.mappings[1].codec, QStringLiteral("aac")); // HE-AAC is re-encoded
        const QStringList args = android.arguments(QStringLiteral("/w/o.mp4"));
        // The value follows its option in the list. If the option were missing, indexOf would give
        // -1 and the first argument would be read, so the comparison would still fail.
        QCOMPARE(args[args.indexOf(QStringLiteral("-level:0")) + 1], QStringLiteral("4.0"));
        QCOMPARE(args[args.indexOf(QStringLiteral("-profile:0")) + 1], QStringLiteral("main"));

        const auto small = fixtureSource("h264_aac_720p", QStringLiteral("/w/in.mp4"));
        // The same file is encoded for Android but kept untouched for Windows, so keeping a source
        // depends on the target as well as on the file.
        QCOMPARE(PlaybackOutputPolicy::build({small}, {}, {}, true, T::android).mappings[0].codec, QStringLiteral("libx264"));
        const auto windows = PlaybackOutputPolicy::build({small}, {}, {}, true, T::windows);
        QVERIFY(windows.keepsSource);
        QCOMPARE(windows.playbackTuple->id(), QStringLiteral("windows-mp4-h264-aac"));

        const auto uhd = fixtureSource("vp9_opus_2160p", QStringLiteral("/w/in.mp4"));
        auto uhdAac = uhd;
        // The MP4 format name and the aac track from the small fixture leave vp9 as the one
        // unusual thing about this source.
        uhdAac.formatName = QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2");
        uhdAac.streams[1] = small.streams[1];
        MediaPlanSwitches device;
        device.device = {true, true};
        QCOMPARE(PlaybackOutputPolicy::build({uhdAac}, {}, {}, true, T::windows, device).playbackTuple->id(),
                 QStringLiteral("windows-mp4-vp9-aac"));
        // With the device codec ruled out, the policy does not fail but moves on to h264 and
        // encodes in software.
        device.keepDeviceCodecOff = true;
        const auto fallback = PlaybackOutputPolicy::build({uhdAac}, {}, {}, true, T::windows, device);
        QCOMPARE(fallback.playbackTuple->id(), QStringLiteral("windows-mp4-h264-aac"));
        QCOMPARE(fallback.mappings[0].codec, QStringLiteral("libx264"));

        const auto surround = fixtureSource("aac_51_720p", QStringLiteral("/w/in.mp4"));
        // The 5.1 source is refused for macOS rather than quietly mixed down, while Windows takes
        // it.
        QCOMPARE(playbackFailure(surround, T::macos), QStringLiteral("No playback output satisfies the request without changing quality"));
        QCOMPARE(playbackFailure(surround, T::windows), QString());
        auto odd = hd;
        // 4:2:0 video needs even dimensions. A width of 1921 is refused instead of being cropped
        // or scaled by a pixel.
        odd.streams[0].width = 1921;
        QCOMPARE(playbackFailure(odd, T::android), QStringLiteral("No playback output satisfies the request without changing quality"));
        auto unprobed = small;
        // A missing audio bit rate is treated as unknown, not as acceptable. needsProbe reports it
        // beforehand, and building without the value throws.
        unprobed.streams[1].bitRate = std::nullopt;
        QVERIFY(PlaybackOutputPolicy::needsProbe(unprobed, T::ios));
        QCOMPARE(playbackFailure(unprobed, T::ios), QStringLiteral("Unknown playback compatibility evidence"));
        auto rich = small;
        // The rate is known now but too high for this target, so the audio is encoded again at
        // 128k instead of being refused.
        rich.streams[1].bitRate = 192000;
        const auto ios = PlaybackOutputPolicy::build({rich}, {}, {}, true, T::ios);
        QCOMPARE(ios.mappings[1].codec, QStringLiteral("aac"));
        const QStringList iosArgs = ios.arguments(QStringLiteral("/w/o.mp4"));
        QCOMPARE(iosArgs[iosArgs.indexOf(QStringLiteral("-b:1")) + 1], QStringLiteral("128k"));
        auto movSource = small;
        movSource.path = QStringLiteral("/w/in.mov");
        // ffprobe reports this same list for MOV and MP4, so it does not tell them apart; the
        // output is MP4 even though the path ends in .mov.
        movSource.formatName = QStringLiteral("mov,mp4,m4a,3gp,3g2,mj2");
        QCOMPARE(PlaybackOutputPolicy::build({movSource}, {}, {}, true, T::macos).container, QStringLiteral("mp4"));
    }

    void encodingLevels()
    {
        const auto tuples = PlaybackOutputTuple::all();
        QCOMPARE(tuples.size(), 22);
        // The tests pick tuples by position, so inserting or reordering entries in the list moves
        // these indexes.
        const auto windows = tuples[5];
        const auto android = tuples[0];
        MediaOutputStream s = videoStream(0, "h264", 1920, 1080);
        // H.264 levels are written as ten times the level, so 51 means 5.1. The same 1080p stream
        // gets 5.1 on Windows and 4.0 on Android.
        QCOMPARE(windows.encodingLevel(s), 51);
        QCOMPARE(android.encodingLevel(s), 40);
        s = videoStream(0, "h264", 3840, 2160);
        // Doubling the usual 30 frames per second at 2160p raises the level from 5.1 to 5.2.
        s.averageFrameRate = 60;
        QCOMPARE(windows.encodingLevel(s), 52);
        s = videoStream(0, "h264", 1280, 720);
        QCOMPARE(android.encodingLevel(s), 31);
        QCOMPARE(tuples[13].id(), QStringLiteral("macos-mp4-hevc-aac"));
        // HEVC counts in thirtieths, so 93 is level 3.1, the same level as the 31 given for H.264
        // at this size.
        QCOMPARE(tuples[13].encodingLevel(s), 93);
        QCOMPARE(tuples[13].videoTag(), QStringLiteral("hvc1"));
        QCOMPARE(android.videoTag(), std::nullopt);
    }

    // A clip ffmpeg makes here is probed, kept as it is in mp4, and packaged into
    // mkv with the plan's own command line; the result passes verification.
    void realProbeAndPackaging()
    {
        // A machine without ffmpeg reports a skip instead of a failure.
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed");
        QTemporaryDir dir;
        const QString clip = dir.filePath(QStringLiteral("clip.mp4"));
        // Picture and tone come from ffmpeg's own generators, so no media file is needed. One
        // second keeps the run short, and yuv420p avoids a pixel format that would force an
        // encode.
        QVERIFY(runFfmpeg({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                           QStringLiteral("-i"), QStringLiteral("testsrc2=size=320x240:rate=25"), QStringLiteral("-f"),
                           QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=sample_rate=44100"),
                           QStringLiteral("-t"), QStringLiteral("1"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                           QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                           QStringLiteral("-shortest"), clip}));
        const auto source = probe(clip);
        const auto keep = MediaOutputPlan::build({source}, QStringLiteral("mp4"), true);
        QVERIFY(keep.keepsSource);
        // verify reports a problem by throwing, so a bare call is enough; an exception fails the
        // test.
        keep.verify(source);
        const auto mkv = MediaOutputPlan::build({source}, QStringLiteral("mkv"), true, plain());
        const QString out = dir.filePath(QStringLiteral("out.mkv"));
        QVERIFY(runFfmpeg(mkv.arguments(out, std::nullopt, false)));
        mkv.verify(probe(out));
        // WebM holds neither H.264 nor AAC, so this plan has to encode both streams, whereas the
        // Matroska file could take them as they were.
        const auto webm = MediaOutputPlan::build({source}, QStringLiteral("webm"), true, plain());
        const QString encoded = dir.filePath(QStringLiteral("out.webm"));
        QVERIFY(runFfmpeg(webm.arguments(encoded, std::nullopt, false)));
        webm.verify(probe(encoded));
        QVERIFY(!runFfmpeg(webm.arguments(encoded, std::nullopt, false))); // "-n" never replaces a file
    }
};

KORVEL_TEST_CLASS(PlanVerificationTest);
#include "tst_plan_verification.moc"
