/*
 * Tests the pure calculations behind the studio's compress and convert panels: size estimates,
 * bitrates, slider ranges, target formats and the clip range for animated output. The input()
 * helper makes a StudioInput from a size and an optional duration, and options go in with it to
 * give a config or new options. No media is opened or encoded, so the file names matter only for
 * their extension. Expected numbers are written out in the rows and can be checked by hand from
 * size, duration and height.
 */
#include "features/studio/domain/studio_compress.h"
#include "features/studio/domain/studio_convert.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {
constexpr qint64 MiB = 1048576;

// Leaving out `seconds` leaves out mediaInfo altogether, which stands for an input that hasn't
// been probed; `video`, `height` and `audio` are then ignored. Size and duration are cut to whole
// bytes and milliseconds, so 0.1 MiB becomes 104857 bytes.
StudioInput input(const QString& path, double mib, std::optional<double> seconds, bool video = true,
                  std::optional<qint64> height = std::nullopt, bool audio = true) {
    StudioInput in{path, qint64(mib * MiB), std::nullopt};
    if (seconds) {
        MediaInfo info;
        info.hasVideo = video;
        info.hasAudio = audio;
        info.duration = std::chrono::milliseconds(qint64(*seconds * 1000));
        info.height = height;
        in.mediaInfo = info;
    }
    return in;
}
} // namespace

class StudioCompressConvertTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The limit is exclusive: 0.6 s is enough, exactly 0.5 s isn't, and neither is an unknown
    // duration.
    void targetModeNeedsOverHalfASecond() {
        QVERIFY(StudioCompress::canTargetSize(input("a.mp4", 1, 0.6)));
        QVERIFY(!StudioCompress::canTargetSize(input("a.mp4", 1, 0.5)));
        QVERIFY(!StudioCompress::canTargetSize(input("a.mp4", 1, std::nullopt)));
    }

    void estimates_data() {
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("h265");
        QTest::addColumn<QString>("resolution");
        QTest::addColumn<qint64>("bytes");
        // The input is 100 MiB, or 104857600 bytes, and balanced H.264 keeps 45 % of it. H.265
        // takes that down to 32.4 %, a factor of 0.72.
        QTest::newRow("balanced h264") << true << "balanced" << false << "original" << qint64(47185920);
        QTest::newRow("balanced h265") << true << "balanced" << true << "original" << qint64(33973862);
        // Scaling follows the pixel count: (720 / 1080) squared is 4/9, and 4/9 of 45 % is 20 %,
        // which is 20 MiB.
        QTest::newRow("720 from 1080") << true << "balanced" << false << "p720" << qint64(20971520);
        QTest::newRow("audio light") << false << "light" << false << "original" << qint64(60 * MiB);
        // Audio keeps 60, 42 or 30 % by level. This row expects the plain 42 MiB even with H.265
        // and p480 chosen.
        QTest::newRow("audio balanced") << false << "balanced" << true << "p480" << qint64(std::llround(42.0 * MiB));
        QTest::newRow("audio strong") << false << "strong" << false << "original" << qint64(30 * MiB);
    }
    void estimates() {
        QFETCH(bool, video);
        QFETCH(QString, level);
        QFETCH(bool, h265);
        QFETCH(QString, resolution);
        CompressOptions options;
        options.level = *compressLevelFromString(level);
        options.h265 = h265;
        options.resolution = *resolutionFromString(resolution);
        QTEST(*StudioCompress::estimatedBytes(options, input("a.mp4", 100, 60, video, 1080)), "bytes");
    }

    void noEstimateWithoutASize() {
        QVERIFY(!StudioCompress::estimatedBytes(CompressOptions{}, input("a.mp4", 0, 60)));
    }

    void targetBitrates_data() {
        QTest::addColumn<double>("mib");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("video");
        QTest::addColumn<double>("target");
        QTest::addColumn<qint64>("kbps");
        // 20 MiB over 60 s is about 2796 kb/s for the whole file. Taking off 128 kb/s of audio
        // leaves 2668, and the expected video rate stays somewhat below that.
        QTest::newRow("video 20 MiB in 60 s") << 100.0 << 60.0 << true << 20.0 << qint64(2603);
        // 1 MiB over 120 s is about 70 kb/s, less than the audio alone, so the video rate stops at
        // its floor of 100 instead of going negative.
        QTest::newRow("video floor") << 100.0 << 120.0 << true << 1.0 << qint64(100);
        QTest::newRow("audio 5 MiB in 300 s") << 50.0 << 300.0 << false << 5.0 << qint64(137);
        // 1 MiB over 600 s would be about 14 kb/s, which is raised to 32. The next row would need
        // about 2796 kb/s and is cut to 320.
        QTest::newRow("audio floor") << 50.0 << 600.0 << false << 1.0 << qint64(32);
        QTest::newRow("audio ceiling") << 50.0 << 60.0 << false << 20.0 << qint64(320);
        // 4 MiB over 60 s is 546 kb/s: the target is held to the input's size first.
        QTest::newRow("audio held to its own size") << 4.0 << 60.0 << false << 20.0 << qint64(320);
        // 4 MiB over 600 s is about 56 kb/s. The requested 20 MiB would give about 280, still
        // under the ceiling of 320, so unlike the row above this one fails if the target isn't
        // held to the input's size.
        QTest::newRow("audio held, longer") << 4.0 << 600.0 << false << 20.0 << qint64(55);
    }
    void targetBitrates() {
        QFETCH(double, mib);
        QFETCH(double, seconds);
        QFETCH(bool, video);
        QFETCH(double, target);
        CompressOptions options;
        options.mode = CompressMode::targetSize;
        options.targetMB = target;
        const ConversionConfig config = StudioCompress::buildConfig(options, input("a.mp4", mib, seconds, video));
        if (video) {
            QTEST(*config.videoBitrate, "kbps");
            QVERIFY(config.twoPass);
            // value_or(0) turns a missing bitrate into a failed comparison instead of a read from
            // an empty optional.
            QCOMPARE(config.audioBitrate.value_or(0), 128);
        } else {
            QTEST(*config.audioBitrate, "kbps");
            QCOMPARE(toString(config.outputFormat), u"m4a"_qs);
        }
    }

    void neverScalesUp_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("used");
        QTest::newRow("same as source") << "p1080" << 1080 << "original";
        QTest::newRow("above source") << "p720" << 480 << "original";
        // Height 0 in this table means an unprobed input. With no source height to compare
        // against, the chosen resolution is kept.
        QTest::newRow("unprobed") << "p720" << 0 << "p720";
        QTest::newRow("smaller") << "p480" << 1080 << "p480";
    }
    void neverScalesUp() {
        QFETCH(QString, chosen);
        QFETCH(int, height);
        CompressOptions options;
        options.resolution = *resolutionFromString(chosen);
        const StudioInput in = height > 0 ? input("a.mp4", 10, 10, true, height) : input("a.mp4", 10, std::nullopt);
        const ConversionConfig config = StudioCompress::buildConfig(options, in);
        QTEST(toString(*config.resolution), "used");
        QCOMPARE(*config.crf, 26);
        QVERIFY(!config.twoPass);
    }

    void switchingToTargetHalvesALargeTarget() {
        CompressOptions options;
        // 50 MiB gives a target of 20, not its half of 25, while 10 MiB gives 5, half the input.
        QCOMPARE(StudioCompress::withMode(options, CompressMode::targetSize, input("a.mp4", 50, 60)).targetMB, 20.0);
        QCOMPARE(StudioCompress::withMode(options, CompressMode::targetSize, input("a.mp4", 10, 60)).targetMB, 5.0);
        // Below the lowest target the input's own size holds, never a crossed clamp,
        // and the panel offers no target mode.
        const StudioInput tiny = input("a.mp4", 0.1, 60);
        // Compared with tiny.mib() and not with 0.1, because the size was cut to whole bytes and
        // is slightly smaller.
        QCOMPARE(StudioCompress::withMode(options, CompressMode::targetSize, tiny).targetMB, tiny.mib());
        QVERIFY(!StudioCompress::canTargetSize(tiny));
        options.mode = CompressMode::targetSize;
        // Even with target mode set in the options, an input that can't be targeted gets a config
        // without two passes.
        QVERIFY(!StudioCompress::buildConfig(options, tiny).twoPass);
    }

    void targetSliders_data() {
        QTest::addColumn<double>("mib");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("top");
        QTest::addColumn<int>("divisions");
        // 0.2 to 5.0 in 48 divisions makes steps of 0.1. An input of 10.5 MiB starts at 1.0 and
        // has only 10 divisions, steps of 0.95.
        QTest::newRow("5 MiB") << 5.0 << 0.2 << 5.0 << 48;
        QTest::newRow("10.5 MiB") << 10.5 << 1.0 << 10.5 << 10;
        // One division per MiB would need 2999 here, but the count is limited to 400. An unknown
        // size falls back to 1 to 100 in steps of 1.
        QTest::newRow("3000 MiB") << 3000.0 << 1.0 << 3000.0 << 400;
        QTest::newRow("unknown size") << 0.0 << 1.0 << 100.0 << 99;
    }
    void targetSliders() {
        QFETCH(double, mib);
        const CompressTargetRange range = StudioCompress::targetRange(input("a.mp4", mib, 60));
        QTEST(range.bottom, "bottom");
        QTEST(range.top, "top");
        QTEST(range.divisions, "divisions");
    }

    void convertTargets_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<QStringList>("formats");
        // The input's own format is left out of its targets. The order counts too, since the lists
        // are compared element by element.
        QTest::newRow("mp3") << "a.mp3" << false << true << QStringList{"m4a", "aac", "wav", "flac", "ogg", "opus"};
        QTest::newRow("mkv with sound")
            << "a.mkv" << true << true
            << QStringList{"mp4", "mov", "webm", "avi", "gif", "webp", "mp3", "m4a", "aac", "wav", "flac", "ogg", "opus"};
        // Without a sound track no audio format is offered. GIF and WebP inputs have a shorter
        // list still, just MP4, WebM and each other.
        QTest::newRow("silent mp4") << "a.mp4" << true << false << QStringList{"mkv", "mov", "webm", "avi", "gif", "webp"};
        QTest::newRow("gif") << "a.gif" << true << false << QStringList{"mp4", "webm", "webp"};
        QTest::newRow("webp") << "a.webp" << true << false << QStringList{"mp4", "webm", "gif"};
    }
    void convertTargets() {
        QFETCH(QString, path);
        QFETCH(bool, video);
        QFETCH(bool, audio);
        QStringList names;
        for (OutputFormat f : StudioConvert::targets(input(path, 1, 10, video, std::nullopt, audio)))
            names << toString(f);
        QTEST(names, "formats");
    }

    void convertConfigs() {
        const StudioInput in = input("a.mp4", 10, 10);
        ConvertOptions options;
        ConversionConfig mp3 = StudioConvert::buildConfig(options, OutputFormat::mp3, in);
        QCOMPARE(mp3.channelLayout.value_or(QString()), u"stereo"_qs);
        QCOMPARE(*mp3.audioBitrate, 192);
        QVERIFY(mp3.removeVideo);
        // FLAC is lossless, so the config carries no audio bitrate, whereas MP3 gets 192 by
        // default.
        QVERIFY(!StudioConvert::buildConfig(options, OutputFormat::flac, in).audioBitrate);
        const ConversionConfig webm = StudioConvert::buildConfig(options, OutputFormat::webm, in);
        QCOMPARE(toString(*webm.videoCodec), u"vp9"_qs);
        QCOMPARE(toString(*webm.audioCodec), u"opus"_qs);
        QCOMPARE(*webm.crf, 33);
        const ConversionConfig gif = StudioConvert::buildConfig(options, OutputFormat::gif, in);
        // Default options take the first 5 s of the 10 s clip. Only the width is set, and sound is
        // removed.
        QCOMPARE(gif.trim->startMs, 0);
        QCOMPARE(gif.trim->endMs, 5000);
        QCOMPARE(*gif.customWidth, 480);
        QVERIFY(!gif.customHeight);
        QVERIFY(gif.removeAudio);
    }

    // The range on a 10 s input follows the limits of its setters.
    void gifRangeSetters() {
        const qint64 d = 10000;
        ConvertOptions o = StudioConvert::withNewInput(ConvertOptions{}, d);
        QCOMPARE(o.gifLengthMs, 5000);
        // Starting at 8000 leaves 2000 ms of the clip, so the length shrinks to fit. Starting at
        // 9800 would leave 200, under the shortest range of 500, so the start is pulled back to
        // 9500.
        o = StudioConvert::withRangeStart(o, 8000, d);
        QCOMPARE(o.gifStartMs, 8000);
        QCOMPARE(o.gifLengthMs, 2000);
        o = StudioConvert::withRangeStart(o, 9800, d);
        QCOMPARE(o.gifStartMs, 9500);
        QCOMPARE(o.gifLengthMs, 500);
        const qint64 token = o.gifSeekToken;
        // A length of 5000 doesn't fit after 9500, so here the start gives way and moves back to
        // 5000. The seek token goes up by one along with that move.
        o = StudioConvert::withRangeLength(o, 5000, d);
        QCOMPARE(o.gifStartMs, 5000);
        QCOMPARE(o.gifSeekToken, token + 1);
        o = StudioConvert::withRangeLength(o, 60000, 60000);
        QCOMPARE(o.gifLengthMs, StudioConvert::kLongestRangeMs);
    }

    void aShortClipKeepsItsWholeLength() {
        ConvertOptions o = StudioConvert::withNewInput(ConvertOptions{}, 3200);
        QCOMPARE(o.gifLengthMs, 3200);
        // Making room for 5000 ms in a clip of 3200 would put the start at -1800; it stops at 0,
        // and the trim ends with the clip at 3200.
        o = StudioConvert::withRangeLength(o, 5000, 3200);
        QCOMPARE(o.gifStartMs, 0);
        const ConversionConfig gif = StudioConvert::buildConfig(o, OutputFormat::gif, input("a.mp4", 1, 3.2));
        QCOMPARE(gif.trim->endMs, 3200);
        // A duration of 0 is treated as unknown: the default of 5000 ms applies instead of an
        // empty range.
        QCOMPARE(StudioConvert::withNewInput(o, 0).gifLengthMs, 5000);
    }

    void lengthChipsAndEstimate() {
        QCOMPARE(StudioConvert::lengthChips(7000), (QList<qint64>{1000, 2000, 3000, 5000}));
        // The 1 s chip stays even for a clip of 600 ms, so the list isn't empty for a short clip.
        QCOMPARE(StudioConvert::lengthChips(600), (QList<qint64>{1000}));
        ConvertOptions o;
        o.gifLengthMs = 3000;
        // The estimate is worked out from the options alone, with no input: 3 s at the default
        // settings.
        QCOMPARE(StudioConvert::gifEstimateBytes(o), 746496);
    }
};

KORVEL_TEST_CLASS(StudioCompressConvertTest);
#include "tst_studio_compress_convert.moc"
