/*
 * Checks the rules that decide what the studio offers for a file and how its output is named and
 * encoded, without running a tool. The catalogue lists the tools, StudioTools picks those that
 * suit a path, and StudioOutputs and StudioConvert choose formats and codecs. StudioChecks takes
 * the tool, input, options and machine limits and gives back a refusal or none. Inputs are made by
 * hand, often through probe(), and one without media info stands for a file not yet probed.
 */
#include "features/conversion/domain/studio_tools.h"
#include "features/studio/domain/studio_catalogue.h"
#include "features/studio/domain/studio_checks.h"
#include "features/studio/domain/studio_outputs.h"
#include "features/studio/domain/studio_text.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

Q_DECLARE_METATYPE(korvel::AudioCodecOption)
Q_DECLARE_METATYPE(korvel::OutputFormat)
Q_DECLARE_METATYPE(korvel::VideoCodecOption)

namespace {
// Fills in just the stream flags and the length. Size and channel count stay unset, so a test
// about pixels or stereo must add them itself.
MediaInfo probe(bool video, bool audio, qint64 ms = 10000) {
    MediaInfo info;
    info.hasVideo = video;
    info.hasAudio = audio;
    info.duration = std::chrono::milliseconds(ms);
    return info;
}
} // namespace

// The catalogue, the tools a file offers, the shared output rules and texts.
class StudioToolsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theCatalogueHoldsEighteenToolsInFiveCategories() {
        QCOMPARE(StudioCatalogue::tools().size(), 18);
        QCOMPARE(StudioCatalogue::categories(), (QStringList{"convert", "audio", "edit", "overlay", "subtitles"}));
        QStringList withTitles;
        for (const StudioTool& t : StudioCatalogue::tools()) {
            QVERIFY(StudioCatalogue::categories().contains(t.category));
            if (t.hasConfigTitle)
                withTitles << t.key();
        }
        QCOMPARE(withTitles, (QStringList{"convert", "music", "resize"}));
        // An unknown key falls back to compress instead of failing, so callers get a usable tool.
        QCOMPARE(StudioCatalogue::tool(u"nonsense"_qs).key(), u"compress"_qs);
        QCOMPARE(StudioCatalogue::tool(u"trim"_qs).configTitleKey(), u"studio.configure"_qs);
        QCOMPARE(StudioCatalogue::tool(u"convert"_qs).configTitleKey(), u"studio.tool.convert.configTitle"_qs);
    }

    void toolsOfferedByExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // 17 is the whole catalogue of 18 without tovideo, which is for sound files; the
        // upper-case extension must not matter.
        QTest::newRow("video, upper case") << "/m/clip.MP4" << 17 << "compress" << "subtitles";
        QTest::newRow("gif counts as video") << "a.gif" << 17 << "compress" << "subtitles";
        QTest::newRow("audio") << "song.flac" << 11 << "compress" << "tovideo";
        QTest::newRow("text") << "notes.txt" << 0 << "" << "";
        QTest::newRow("no extension") << "/m/clip" << 0 << "" << "";
    }
    void toolsOfferedByExtension() {
        QFETCH(QString, path);
        QFETCH(int, count);
        const QList<StudioToolId> tools = StudioTools::compatibleForPath(path);
        QCOMPARE(tools.size(), count);
        // front() and back() must not be called on an empty list, so rows with a count of 0 skip
        // them.
        if (count > 0) {
            QTEST(toString(tools.front()), "first");
            QTEST(toString(tools.back()), "last");
        }
        // The flac row is the one audio file in the table, so tovideo turning up in another row is
        // an error.
        QVERIFY(!tools.contains(StudioToolId::tovideo) || path.endsWith(u".flac"));
    }

    void audioCodecForEachFormat_data() {
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<AudioCodecOption>("codec");
        QTest::newRow("mp3") << OutputFormat::mp3 << AudioCodecOption::mp3;
        QTest::newRow("m4a") << OutputFormat::m4a << AudioCodecOption::aac;
        QTest::newRow("aac") << OutputFormat::aac << AudioCodecOption::aac;
        QTest::newRow("wav") << OutputFormat::wav << AudioCodecOption::pcm;
        QTest::newRow("flac") << OutputFormat::flac << AudioCodecOption::flac;
        QTest::newRow("ogg") << OutputFormat::ogg << AudioCodecOption::vorbis;
        QTest::newRow("opus") << OutputFormat::opus << AudioCodecOption::opus;
        // A webm takes only Opus or Vorbis sound.
        QTest::newRow("webm") << OutputFormat::webm << AudioCodecOption::opus;
        QTest::newRow("mp4") << OutputFormat::mp4 << AudioCodecOption::aac;
    }
    void audioCodecForEachFormat() {
        QFETCH(OutputFormat, format);
        QFETCH(AudioCodecOption, codec);
        QCOMPARE(toString(StudioOutputs::audioCodecFor(format)), toString(codec));
    }

    void videoOutKeepsVideoContainers_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<OutputFormat>("format");
        QTest::addColumn<VideoCodecOption>("codec");
        QTest::addColumn<int>("crf");
        QTest::newRow("mkv") << "a.mkv" << OutputFormat::mkv << VideoCodecOption::h264 << 20;
        // A webm keeps its container and so needs a codec it can hold, vp9, whose quality scale
        // differs from h264: 31 here against 20.
        QTest::newRow("webm") << "a.WEBM" << OutputFormat::webm << VideoCodecOption::vp9 << 31;
        // wmv and gif inputs do not keep their container; the output falls back to mp4 with h264.
        QTest::newRow("wmv") << "a.wmv" << OutputFormat::mp4 << VideoCodecOption::h264 << 20;
        QTest::newRow("gif") << "a.gif" << OutputFormat::mp4 << VideoCodecOption::h264 << 20;
        QTest::newRow("audio") << "a.mp3" << OutputFormat::mp4 << VideoCodecOption::h264 << 20;
    }
    void videoOutKeepsVideoContainers() {
        QFETCH(QString, path);
        QFETCH(OutputFormat, format);
        QFETCH(VideoCodecOption, codec);
        QFETCH(int, crf);
        // The input has no media info, so the choice rests on the path alone.
        QVERIFY(StudioOutputs::videoOut(StudioInput{path, 0, {}}) == (StudioVideoOut{format, codec, crf}));
    }

    void fmtBytes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "—";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1024") << qint64(1024) << "1 KB";
        // 1572864 / 1048576 = 1.5. Decimals grow with the unit: none for KB, one for MB, two for
        // GB.
        QTest::newRow("1.5 MB") << qint64(1572864) << "1.5 MB";
        QTest::newRow("1 GiB") << qint64(1073741824) << "1.00 GB";
        QTest::newRow("gif estimate") << qint64(746496) << "729 KB";
    }
    void fmtBytes() {
        QFETCH(qint64, bytes);
        QTEST(StudioText::fmtBytes(bytes), "text");
    }

    void msToClock_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << qint64(-5) << "0:00";
        // 61999 ms holds 61 whole seconds; rounding would show 1:02, a time not yet reached.
        QTest::newRow("fraction dropped") << qint64(61999) << "1:01";
        QTest::newRow("under an hour") << qint64(3599000) << "59:59";
        QTest::newRow("an hour") << qint64(3600000) << "1:00:00";
        QTest::newRow("hours") << qint64(36061000) << "10:01:01";
    }
    void msToClock() {
        QFETCH(qint64, ms);
        QTEST(StudioText::msToClock(ms), "text");
    }

    // The checks before a run, in one table; no probe lets the checks pass.
    // "set" names the options a row changes from the defaults.
    void preconditions_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("probe"); // 0 none, 1 video+audio, 2 video only, 3 audio only
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("warning");
        QTest::newRow("compress") << "compress" << "a.mp4" << 2 << "" << "";
        // This passes because the mp3 choice is not what would run: for a silent video
        // effectiveFormat falls back to a video format, as a test below shows.
        QTest::newRow("audio from silent video") << "convert" << "a.mp4" << 2 << "mp3" << "";
        QTest::newRow("silent video to mkv") << "convert" << "a.mp4" << 2 << "mkv" << "";
        QTest::newRow("audio from video with sound") << "convert" << "a.mp4" << 1 << "mp3" << "";
        QTest::newRow("unprobed to mp3") << "convert" << "a.mp4" << 0 << "mp3" << "";
        QTest::newRow("denoise silent") << "denoise" << "a.mp4" << 2 << "" << "studio.error.noAudioToClean";
        QTest::newRow("denoise max without engine") << "denoise" << "a.mp4" << 1 << "max" << "studio.error.needMaxEngine";
        QTest::newRow("denoise max with engine") << "denoise" << "a.mp4" << 1 << "max engine" << "";
        QTest::newRow("denoise unprobed") << "denoise" << "a.mp4" << 0 << "" << "";
        QTest::newRow("mute sound only") << "volume" << "a.mp3" << 3 << "mute" << "studio.error.muteVideoOnly";
        // Mute asks for a picture, not for sound, so a silent video passes, while the default mode
        // in the next row needs sound to work on.
        QTest::newRow("mute a silent video") << "volume" << "a.mp4" << 2 << "mute" << "";
        QTest::newRow("normalize silent") << "volume" << "a.mp4" << 2 << "" << "studio.error.noAudioToAdjust";
        QTest::newRow("vocals silent") << "vocals" << "a.mp4" << 2 << "" << "studio.error.noAudioToProcess";
        QTest::newRow("vocals mono") << "vocals" << "a.mp3" << 3 << "mono" << "studio.error.needStereo";
        // An unset channel count is let through; a known count of 1 is what gets refused.
        QTest::newRow("vocals no channel count") << "vocals" << "a.mp3" << 3 << "" << "";
        QTest::newRow("speed 1.0") << "speed" << "a.mp4" << 1 << "speed1" << "studio.error.needSpeedChange";
        // Even a change of 0.01 counts, so the check must not round the factor to one decimal.
        QTest::newRow("speed 1.01") << "speed" << "a.mp4" << 1 << "speed1.01" << "";
        QTest::newRow("loop") << "loop" << "a.mp4" << 1 << "" << "";
        // 600 s at about 93 MB a second is near 56 GB, far over the 4 GiB budget; 10 s needs about
        // 933 MB and fits.
        QTest::newRow("reverse 10 min of 1080p") << "loop" << "a.mp4" << 1 << "reverse long" << "studio.error.reverseTooLong";
        QTest::newRow("reverse 10 s of 1080p") << "loop" << "a.mp4" << 1 << "reverse" << "";
        QTest::newRow("reverse unprobed") << "loop" << "a.mp4" << 0 << "reverse" << "";
        QTest::newRow("frames from sound") << "frames" << "a.mp3" << 3 << "" << "studio.error.framesVideoOnly";
        QTest::newRow("transform sound") << "transform" << "a.mp3" << 3 << "turn" << "studio.error.transformVideoOnly";
        QTest::newRow("transform nothing set") << "transform" << "a.mp4" << 1 << "" << "studio.error.needTransform";
        // The crop's values lie within 0.004 of the whole frame's 0, 0, 1, 1, which counts as no
        // crop at all.
        QTest::newRow("transform almost whole crop") << "transform" << "a.mp4" << 1 << "nearly whole" << "studio.error.needTransform";
        QTest::newRow("transform turned") << "transform" << "a.mp4" << 1 << "turn" << "";
        QTest::newRow("resize sound") << "resize" << "a.mp3" << 3 << "" << "studio.error.resizeVideoOnly";
        QTest::newRow("resize unprobed") << "resize" << "a.mp4" << 0 << "" << "";
        QTest::newRow("music on sound") << "music" << "a.mp3" << 3 << "music" << "studio.error.musicVideoOnly";
        QTest::newRow("music without track") << "music" << "a.mp4" << 1 << "" << "studio.error.needMusic";
        QTest::newRow("music with a track") << "music" << "a.mp4" << 1 << "music" << "";
        // The exception to letting unprobed files pass: this tool refuses until a probe has shown
        // sound without a picture.
        QTest::newRow("tovideo unprobed") << "tovideo" << "a.mp3" << 0 << "" << "studio.error.toVideoAudioOnly";
        QTest::newRow("tovideo on video") << "tovideo" << "a.mp4" << 1 << "" << "studio.error.toVideoAudioOnly";
        QTest::newRow("tovideo waveform") << "tovideo" << "a.mp3" << 3 << "" << "";
        // The cover is looked for on disk, so a path that leads to no file is refused.
        QTest::newRow("tovideo cover missing") << "tovideo" << "a.mp3" << 3 << "cover gone" << "studio.error.needCover";
        QTest::newRow("tovideo cover there") << "tovideo" << "a.mp3" << 3 << "cover" << "";
    }
    void preconditions() {
        QFETCH(QString, tool);
        QFETCH(QString, path);
        QFETCH(int, probe);
        QFETCH(QString, set);
        QFETCH(QString, warning);
        StudioInput input{path, 1000, {}};
        if (probe > 0) {
            // The fetched int hides the function of the same name, so :: is needed to reach it.
            // With probe 0 this block is skipped and mediaInfo stays empty.
            input.mediaInfo = ::probe(probe != 3, probe != 2, set.contains("long") ? 600000 : 10000);
            if (probe != 3) {
                input.mediaInfo->width = 1920;
                input.mediaInfo->height = 1080;
            }
            if (set.contains("mono"))
                input.mediaInfo->channels = 1;
        }
        StudioOptions options;
        // The words are matched in two ways: whole, so that cover and cover gone stay apart, or by
        // contains, so that a row can combine them, as in max engine or reverse long.
        if (set == "mp3" || set == "mkv")
            options.convert.format = outputFormatFromString(set);
        if (set.contains("max"))
            options.denoise.method = NoiseMethod::max;
        if (set.contains("engine"))
            options.denoise.enginePath = u"/opt/df"_qs;
        if (set == "mute")
            options.volume.mode = VolumeMode::mute;
        // mid(5) drops the word speed, so speed1.01 gives 1.01.
        if (set.startsWith("speed"))
            options.speed.factor = set.mid(5).toDouble();
        if (set.contains("reverse"))
            options.loop.mode = LoopMode::reverse;
        if (set == "turn")
            options.transform.turns = 1;
        if (set == "nearly whole")
            options.transform.crop = FrameRect{0.004, 0.004, 0.999, 0.999};
        if (set == "music")
            options.music.path = u"/m.mp3"_qs;
        if (set == "cover gone")
            options.tovideo = ToVideoOptions{AudioVidMode::cover, u"cyan"_qs, u"/no/such/cover.png"_qs};
        // The running test program serves as the cover because it surely exists; the row passes
        // although it is no image, so existence is what counts.
        if (set == "cover")
            options.tovideo = ToVideoOptions{AudioVidMode::cover, u"cyan"_qs, QCoreApplication::applicationFilePath()};
        StudioRunContext machine;
        // The cast comes before the shift because 4 << 30 does not fit in a 32-bit int.
        machine.reverseBudgetBytes = qint64(4) << 30;
        // idFromString gives an optional that is read directly, so a tool name in the table must
        // be one the catalogue knows.
        const std::optional<StudioRefusal> failed =
            StudioChecks::failedPrecondition(*StudioCatalogue::idFromString(tool), input, options, machine);
        // No refusal becomes an empty string, which is what the passing rows expect.
        QCOMPARE(failed ? failed->key : QString(), warning);
    }

    // 1080p at the assumed 30 frames a second fills 93 MB a second.
    void aTooLongReversalNamesTheLongestLength() {
        StudioInput input{u"a.mp4"_qs, 1, probe(true, true, 600000)};
        input.mediaInfo->width = 1920;
        input.mediaInfo->height = 1080;
        StudioOptions options;
        options.loop.mode = LoopMode::reverse;
        StudioRunContext machine;
        machine.reverseBudgetBytes = qint64(4) << 30;
        const std::optional<StudioRefusal> failed =
            StudioChecks::failedPrecondition(StudioToolId::loop, input, options, machine);
        QVERIFY(failed);
        // At 1.5 bytes a pixel, 4294967296 / (1920 x 1080 x 1.5 x 30) is about 46.03 s, shown in
        // whole seconds as 0:46.
        QCOMPARE(failed->named, (AppLocalizations::NamedArgs{{u"duration"_qs, u"0:46"_qs}}));
    }

    // A silent video is never offered sound formats, so the refusal is for
    // a format chosen before the file changed.
    void convertingToSoundFromASilentVideoIsRefused() {
        StudioInput input{u"a.mkv"_qs, 1000, probe(true, false)};
        ConvertOptions convert;
        convert.format = OutputFormat::mp3;
        QVERIFY(!StudioConvert::targets(input).contains(OutputFormat::mp3));
        // effectiveFormat leaves the chosen mp3 in the options and answers for the current input.
        // Once the probe shows sound, the same choice takes effect again.
        QCOMPARE(toString(StudioConvert::effectiveFormat(convert, input)), u"mp4"_qs);
        input.mediaInfo = probe(true, true);
        QCOMPARE(toString(StudioConvert::effectiveFormat(convert, input)), u"mp3"_qs);
    }

    void suffixes_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("compress") << "compress" << "" << "compressed";
        // No suffix comes back for convert and frames, which the test reads as an empty string.
        QTest::newRow("convert names from the configuration") << "convert" << "" << "";
        QTest::newRow("frames") << "frames" << "" << "";
        QTest::newRow("vocals") << "vocals" << "" << "instrumental";
        QTest::newRow("volume normalize") << "volume" << "normalize" << "normalized";
        QTest::newRow("volume adjust") << "volume" << "adjust" << "volume";
        QTest::newRow("volume mute") << "volume" << "mute" << "muted";
        // Ratios are written with an x, as a colon is not allowed in Windows file names.
        QTest::newRow("resize square") << "resize" << "square" << "1x1";
        QTest::newRow("resize vertical") << "resize" << "vertical" << "9x16";
        QTest::newRow("loop") << "loop" << "loop" << "looped";
        QTest::newRow("reverse") << "loop" << "reverse" << "reversed";
        QTest::newRow("tovideo cover") << "tovideo" << "cover" << "cover";
        QTest::newRow("tovideo waveform") << "tovideo" << "waveform" << "waveform";
        QTest::newRow("speed") << "speed" << "" << "speed";
    }
    void suffixes() {
        QFETCH(QString, tool);
        QFETCH(QString, mode);
        StudioOptions options;
        // The mode word is tried against four enums; a parser that does not know it returns
        // nothing and that option keeps its default. An empty mode therefore tests the defaults,
        // as in the vocals row, which expects instrumental.
        if (const auto m = volumeModeFromString(mode))
            options.volume.mode = *m;
        if (const auto t = socialTargetFromString(mode))
            options.resize.target = *t;
        if (const auto l = loopModeFromString(mode))
            options.loop.mode = *l;
        if (const auto v = audioVidModeFromString(mode))
            options.tovideo.mode = *v;
        QTEST(StudioChecks::suffixFor(*StudioCatalogue::idFromString(tool), options).value_or(QString()), "suffix");
    }
};

// The class is added to a shared test registry, so this source has no main of its own.
KORVEL_TEST_CLASS(StudioToolsTest);
#include "tst_studio_tools.moc"
