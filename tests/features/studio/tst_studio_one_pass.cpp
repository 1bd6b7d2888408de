/*
 * Checks, without running ffmpeg, that the studio's tools turn their options and a described input
 * into the expected conversion settings, captions and notices. In the main table a row names a
 * tool, an input and some option words; builds turns them into StudioInput and StudioOptions, and
 * summary flattens the resulting ConversionConfig into one line to compare. The later slots call
 * the domain functions directly for values that summary leaves out, such as fades, thumbnails and
 * crop fractions. The slots share no state.
 */
#include "features/studio/domain/studio_catalogue.h"
#include "features/studio/domain/studio_checks.h"
#include "features/studio/domain/studio_text.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {
// kind: "av" video with sound, "v" silent video, "a" sound only, "" no probe.
StudioInput in(const QString& path, const QString& kind, qint64 ms = 10000) {
    // With an empty kind mediaInfo stays unset, which is how the unprobed rows reach the tools.
    StudioInput input{path, 1000, {}};
    if (kind.isEmpty())
        return input;
    MediaInfo info;
    info.hasVideo = kind.contains(u'v');
    info.hasAudio = kind.contains(u'a');
    info.duration = std::chrono::milliseconds(ms);
    // The crop rows and crop tests below count from this 1920x1080 frame, so changing it changes
    // their expected pixels.
    if (info.hasVideo) {
        info.width = 1920;
        info.height = 1080;
    }
    input.mediaInfo = info;
    return input;
}

// The fields a builder sets, as one text: what a row expects.
QString summary(const ConversionConfig& c) {
    // Parts appear in this fixed order and only when their field is set, so an expected text that
    // lacks a part also asserts that the builder left that field alone. Fields not read here, such
    // as the music and thumbnail ones, go unnoticed by the builds rows and need their own check.
    QStringList parts{toString(c.outputFormat)};
    if (c.videoCodec)
        parts << "v=" + toString(*c.videoCodec);
    if (c.crf)
        parts << "crf=" + QString::number(*c.crf);
    if (c.encoderPreset)
        parts << *c.encoderPreset;
    if (c.audioCodec)
        parts << "a=" + toString(*c.audioCodec);
    if (c.audioBitrate)
        parts << QString::number(*c.audioBitrate) + "k";
    if (c.removeVideo)
        parts << "novideo";
    if (c.removeAudio)
        parts << "noaudio";
    if (c.loopCount)
        parts << "loop=" + QString::number(*c.loopCount);
    if (c.reverse)
        parts << "reverse";
    if (c.speed)
        parts << "speed=" + QString::number(*c.speed);
    if (c.extraArgs)
        parts << c.extraArgs->join(u' ');
    return parts.join(u' ');
}
} // namespace

// Each one-pass tool's configuration from its options, and the texts its panel shows.
class StudioOnePassTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each word in set moves an option away from its default; an empty set tests the defaults. The
    // expected format can differ from the path's extension when the tool changes the container, as
    // from a.gif to mp4.
    void builds_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("config");
        QTest::newRow("speed mkv") << "speed" << "a.mkv" << "av" << "" << "mkv v=h264 crf=20 medium a=aac 192k speed=1.5";
        QTest::newRow("speed flac") << "speed" << "a.flac" << "a" << "" << "flac a=flac novideo speed=1.5";
        QTest::newRow("speed audio-only webm") << "speed" << "a.webm" << "a" << "" << "webm a=opus 192k novideo speed=1.5";
        // Without a probe the .mp3 name does not make the input sound: it gets the video settings
        // and mp4.
        QTest::newRow("speed unprobed") << "speed" << "a.mp3" << "" << "" << "mp4 v=h264 crf=20 medium a=aac 192k speed=1.5";
        QTest::newRow("speed webm video") << "speed" << "a.webm" << "av" << "" << "webm v=vp9 crf=31 medium a=opus 192k speed=1.5";
        // loopCount holds the plays after the first one: the default of two plays gives loop=1,
        // ten plays give loop=9.
        QTest::newRow("loop x2 mp4") << "loop" << "a.mp4" << "av" << "" << "mp4 v=copy a=copy loop=1";
        QTest::newRow("loop x10 mp4") << "loop" << "a.mp4" << "av" << "times10" << "mp4 v=copy a=copy loop=9";
        QTest::newRow("loop gif") << "loop" << "a.gif" << "v" << "" << "mp4 v=h264 crf=20 veryfast a=aac 192k loop=1";
        QTest::newRow("loop wma sound") << "loop" << "a.wma" << "a" << "" << "wma a=copy novideo loop=1";
        QTest::newRow("reverse silent video") << "loop" << "a.mp4" << "v" << "reverse" << "mp4 v=h264 crf=20 medium a=copy 192k reverse";
        QTest::newRow("reverse wav") << "loop" << "a.wav" << "a" << "reverse" << "wav a=pcm novideo reverse";
        QTest::newRow("reverse webm") << "loop" << "a.webm" << "av" << "reverse" << "webm v=vp9 crf=31 medium a=opus 192k reverse";
        QTest::newRow("denoise light mp3") << "denoise" << "a.mp3" << "a" << "light" << "mp3 a=mp3 192k novideo -af afftdn=nr=6:nf=-25";
        // No model path is given here, so the voice method falls back to the afftdn filter with a
        // reduction of 12; light gives 6 and strong 24.
        QTest::newRow("denoise voice without model") << "denoise" << "a.mp4" << "av" << "voice" << "mp4 v=copy a=aac 192k -af afftdn=nr=12:nf=-25";
        QTest::newRow("denoise wmv") << "denoise" << "a.wmv" << "av" << "" << "mp4 v=h264 crf=20 medium a=aac 192k -af afftdn=nr=12:nf=-25";
        QTest::newRow("denoise webm video") << "denoise" << "a.webm" << "av" << "strong" << "webm v=copy a=opus 192k -af afftdn=nr=24:nf=-25";
        QTest::newRow("normalize m4a -14") << "volume" << "a.m4a" << "a" << "-14" << "m4a a=aac 192k novideo -af loudnorm=I=-14:TP=-1.5:LRA=11";
        QTest::newRow("adjust webm") << "volume" << "a.webm" << "av" << "adjust" << "webm v=copy a=opus 192k -af volume=-3.5dB";
        QTest::newRow("mute mkv") << "volume" << "a.mkv" << "av" << "mute" << "mkv v=copy noaudio";
        QTest::newRow("mute gif") << "volume" << "a.gif" << "v" << "mute" << "mp4 v=h264 crf=20 veryfast noaudio";
        // Subtracting one channel from the other cancels what is equal in both, where a lead voice
        // usually sits. The video rows also map 0:v, since an explicit -map turns off ffmpeg's own
        // choice of streams.
        QTest::newRow("vocals flac") << "vocals" << "a.flac" << "a" << "nobass" << "flac a=flac novideo -filter_complex [0:a]pan=stereo|c0=c0-c1|c1=c1-c0[out] -map [out]";
        // To keep the bass, the part below 200 Hz skips the subtraction and is mixed back in.
        // normalize=0 stops amix from scaling both parts down.
        QTest::newRow("vocals mp4 with bass") << "vocals" << "a.mp4" << "av" << "" << "mp4 v=copy a=aac 192k -filter_complex [0:a]asplit=2[a][b];[a]lowpass=f=200[lo];[b]highpass=f=200,pan=stereo|c0=c0-c1|c1=c1-c0[hi];[lo][hi]amix=inputs=2:normalize=0[out] -map 0:v -map [out]";
        QTest::newRow("vocals ogv") << "vocals" << "a.ogv" << "av" << "nobass" << "mp4 v=h264 crf=20 veryfast a=aac 192k -filter_complex [0:a]pan=stereo|c0=c0-c1|c1=c1-c0[out] -map 0:v -map [out]";
        QTest::newRow("transform mirror then turn") << "transform" << "a.mp4" << "av" << "flip turn" << "mp4 v=h264 crf=20 medium a=copy -vf hflip,transpose=1";
        QTest::newRow("transform left") << "transform" << "a.mp4" << "av" << "left" << "mp4 v=h264 crf=20 medium a=copy -vf transpose=2";
        // The crop follows transpose, so it counts in the turned frame: 1920x1080 becomes
        // 1080x1920, and the 1080 px square starts at (1920 - 1080) / 2 = 420.
        QTest::newRow("transform turned square crop") << "transform" << "a.mp4" << "av" << "turn square" << "mp4 v=h264 crf=20 medium a=copy -vf transpose=1,crop=1080:1080:0:420";
        QTest::newRow("transform wmv sound") << "transform" << "a.wmv" << "av" << "turn" << "mp4 v=h264 crf=20 medium a=aac 192k -vf transpose=1";
        // bars shrinks the picture to fit inside the target and pads the rest; crop, in the next
        // row, enlarges it to cover the target and cuts the overhang.
        QTest::newRow("resize bars") << "resize" << "a.mkv" << "av" << "bars" << "mkv v=h264 crf=20 medium a=copy -vf scale=1080:1920:force_original_aspect_ratio=decrease,pad=1080:1920:(ow-iw)/2:(oh-ih)/2:black,setsar=1";
        QTest::newRow("resize crop square") << "resize" << "a.mp4" << "av" << "crop square" << "mp4 v=h264 crf=20 medium a=copy -vf scale=1080:1080:force_original_aspect_ratio=increase,crop=1080:1080,setsar=1";
        QTest::newRow("resize blur webm") << "resize" << "a.webm" << "av" << "" << "webm v=vp9 crf=31 medium a=copy -filter_complex [0:v]split[bg][fg];[bg]scale=1080:1920:force_original_aspect_ratio=increase,crop=1080:1920,boxblur=luma_radius=40:luma_power=2[b];[fg]scale=1080:1920:force_original_aspect_ratio=decrease[f];[b][f]overlay=(W-w)/2:(H-h)/2,setsar=1[v] -map [v] -map 0:a?";
        QTest::newRow("music mp4") << "music" << "a.mp4" << "av" << "" << "mp4 v=h264 crf=20 medium 192k";
        QTest::newRow("music webm") << "music" << "a.webm" << "av" << "" << "webm v=vp9 crf=31 medium a=opus 192k";
        QTest::newRow("waveform") << "tovideo" << "a.mp3" << "a" << "" << "mp4 v=h264 crf=20 medium a=aac 192k -filter_complex [0:a]showwaves=s=1280x720:mode=cline:colors=cyan,format=yuv420p[v] -map [v] -map 0:a";
        QTest::newRow("cover") << "tovideo" << "a.mp3" << "a" << "cover" << "mp4 crf=20";
        QTest::newRow("frames single") << "frames" << "a.mp4" << "av" << "" << "mp4";
    }
    void builds() {
        QFETCH(QString, tool);
        QFETCH(QString, path);
        QFETCH(QString, kind);
        QFETCH(QString, set);
        StudioInput input = in(path, kind);
        // With wmav2 as its sound codec the transform row expects aac where the mp4 rows expect
        // copy. mediaInfo is dereferenced unchecked, so a wmv row needs a non-empty kind.
        if (path.endsWith("wmv"))
            input.mediaInfo->audioCodec = u"wmav2"_qs;
        // Words are found by substring, so a new word must not contain another one or be part of
        // it.
        StudioOptions o;
        if (set.contains("times10"))
            o.loop.times = 10;
        if (set.contains("reverse"))
            o.loop.mode = LoopMode::reverse;
        if (set.contains("light"))
            o.denoise.strength = NoiseStrength::light;
        if (set.contains("strong"))
            o.denoise.strength = NoiseStrength::strong;
        if (set.contains("voice"))
            o.denoise.method = NoiseMethod::voice;
        if (set.contains("-14"))
            o.volume.normTarget = -14;
        if (set.contains("adjust")) {
            o.volume.mode = VolumeMode::adjust;
            o.volume.db = -3.5;
        }
        if (set.contains("mute"))
            o.volume.mode = VolumeMode::mute;
        if (set.contains("nobass"))
            o.vocals.preserveBass = false;
        if (set.contains("flip"))
            o.transform.flipH = true;
        // turned returns changed options instead of altering its argument, and it carries along
        // the flip set above.
        if (set.contains("turn"))
            o.transform = StudioPicture::turned(o.transform, 1);
        if (set.contains("left"))
            o.transform = StudioPicture::turned(o.transform, -1);
        // This comes after the turns because the centred crop is measured on the turned frame. The
        // tool is checked since "square" also names a resize target.
        if (tool == "transform" && set.contains("square"))
            o.transform.crop = StudioPicture::centeredCropRect(1.0, o.transform, input);
        if (set.contains("bars"))
            o.resize.fill = ResizeFill::bars;
        if (tool == "resize" && set.contains("crop"))
            o.resize.fill = ResizeFill::crop;
        if (tool == "resize" && set.contains("square"))
            o.resize.target = SocialTarget::square;
        if (set.contains("cover"))
            o.tovideo.mode = AudioVidMode::cover;
        QTEST(summary(StudioChecks::buildConfig(*StudioCatalogue::idFromString(tool), input, o)), "config");
    }

    // With a model the voice method pads the sound by a second, so the output needs an explicit
    // end. A known length of 83500 ms becomes -t 83.500; an unprobed input has no length to give
    // and ends with -shortest instead.
    void theVoiceModelPadsAndEndsWhereTheInputDid() {
        DenoiseOptions options;
        options.method = NoiseMethod::voice;
        const ConversionConfig timed =
            StudioSound::buildDenoiseConfig(options, in("a.mp4", "av", 83500), u"/data/models/rnn'noise.rnnn"_qs);
        QCOMPARE(timed.extraArgs->size(), 4);
        QVERIFY(timed.extraArgs->at(1).startsWith("apad=pad_dur=1,highpass=f=80,arnndn=m='"));
        QVERIFY(timed.extraArgs->at(1).endsWith("':mix=0.85"));
        // The apostrophe in the path is escaped, not ending the quoted value.
        QVERIFY(!timed.extraArgs->at(1).contains("rnn'noise"));
        QCOMPARE(timed.extraArgs->mid(2), (QStringList{"-t", "83.500"}));
        const ConversionConfig open = StudioSound::buildDenoiseConfig(options, in("a.mp4", ""), u"/m.rnnn"_qs);
        QCOMPARE(open.extraArgs->last(), u"-shortest"_qs);
    }

    void theAiMethodHandsTheEngineItsMix_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("format");
        QTest::newRow("flac sound") << "a.flac" << "a" << "m4a";
        QTest::newRow("webm video") << "a.webm" << "av" << "mp4";
        QTest::newRow("mkv video") << "a.mkv" << "av" << "mkv";
    }
    // The max method adds no ffmpeg arguments: the program's path and the mix travel in their own
    // fields, and strong means a mix of 1.0. flac sound moves to m4a and webm video to mp4, while
    // mkv keeps its container.
    void theAiMethodHandsTheEngineItsMix() {
        QFETCH(QString, path);
        QFETCH(QString, kind);
        DenoiseOptions options{NoiseMethod::max, NoiseStrength::strong, u"/opt/df"_qs};
        const ConversionConfig c = StudioSound::buildDenoiseConfig(options, in(path, kind), std::nullopt);
        QTEST(toString(c.outputFormat), "format");
        QCOMPARE(c.deepFilterPath, std::optional<QString>(u"/opt/df"_qs));
        QCOMPARE(c.deepFilterMix, std::optional<double>(1.0));
        QVERIFY(!c.extraArgs && !c.audioCodec);
    }

    // A playhead of 12345 ms becomes 12.345, as the thumbnail time is in seconds. The two modes
    // exclude each other, so each half checks both flags.
    void framesTakeThePlayheadOrAnInterval() {
        FramesOptions single;
        single.atMs = 12345;
        const ConversionConfig one = StudioTempo::buildFramesConfig(single);
        QVERIFY(one.extractThumbnail && !one.splitAsFrames);
        QCOMPARE(*one.thumbnailTimestamp, 12.345);
        FramesOptions every{true, 30, u"png"_qs, 0};
        const ConversionConfig many = StudioTempo::buildFramesConfig(every);
        QVERIFY(many.splitAsFrames && !many.extractThumbnail);
        QCOMPARE(*many.splitInterval, qint64(30));
        QCOMPARE(*many.framesImageExt, u"png"_qs);
    }

    // Replacing the sound takes a probe that found none: "v" sets musicReplace, while "av" and the
    // unprobed input leave it off. The volume of 0.3 and the fade of 1.5 are defaults, as only the
    // path is set.
    void musicWithoutSoundReplacesAndHandsOnItsFades() {
        MusicOptions options;
        options.path = u"/m.mp3"_qs;
        const ConversionConfig silent = StudioMusic::buildMusicConfig(options, in("a.mp4", "v"));
        QVERIFY(silent.musicReplace);
        QCOMPARE(*silent.musicVolume, 0.3);
        QCOMPARE(*silent.fadeSeconds, 1.5);
        QVERIFY(!StudioMusic::buildMusicConfig(options, in("a.mp4", "av")).musicReplace);
        QVERIFY(!StudioMusic::buildMusicConfig(options, in("a.mp4", "")).musicReplace);
        QCOMPARE(StudioMusic::fadeText(1.5), std::optional<QString>(u"1.5s"_qs));
        QVERIFY(!StudioMusic::fadeText(0));
    }

    // One turn makes the frame 1080x1920. A square then takes the full width and 1080 / 1920 =
    // 0.5625 of the height, with (1 - 0.5625) / 2 = 0.21875 above it. cropIsRatio counts in pixels
    // of that turned frame, so 1.0 by 0.5625 is ratio 1.
    void theCentredCropFitsTheShownFrame() {
        TransformOptions turned;
        turned.turns = 1;
        const StudioInput input = in("a.mp4", "av");
        const FrameRect r = StudioPicture::centeredCropRect(1.0, turned, input);
        QCOMPARE(r.width(), 1.0);
        QCOMPARE(r.height(), 0.5625);
        QCOMPARE(r.top, 0.21875);
        turned.crop = r;
        QVERIFY(StudioPicture::cropIsRatio(turned, input, 1.0));
        QVERIFY(!StudioPicture::cropIsRatio(turned, input, 0.75));
        TransformOptions plain;
        // Quarter turns wrap at four: two half turns end at 0, not 4.
        QCOMPARE(StudioPicture::turned(StudioPicture::turned(plain, 2), 2).turns, qint64(0));
    }

    // An odd width loses a pixel; an edge past the frame is pulled back.
    void theCropStaysEvenAndInsideTheFrame() {
        TransformOptions options;
        options.crop = FrameRect{0.9, 0.0, 1.0, 0.5};
        // In pixels the left edge is 0.9 * 1920 = 1728 and the right edge 1921, one past the
        // frame. The width of 193 drops to 192, so the crop ends exactly at 1728 + 192 = 1920.
        options.crop.right = 0.9 + 193.0 / 1920.0;
        const ConversionConfig c = StudioPicture::buildTransformConfig(options, in("a.mp4", "av"));
        QCOMPARE(c.extraArgs->at(1), u"crop=192:540:1728:0"_qs);
    }

    // The caption's second parameter changes meaning with the direction. Above 1 it is the
    // percentage of time saved, (1 - 1 / 1.5) * 100 = 33; below 1 it is how many times longer the
    // result runs, 1 / 0.5 = 2, written unrounded as the 0.75 row shows.
    void speedTexts_data() {
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("param");
        QTest::newRow("1.5 faster") << 1.5 << "1.5" << "studio.speed.captionFaster" << "33";
        QTest::newRow("2 faster") << 2.0 << "2" << "studio.speed.captionFaster" << "50";
        QTest::newRow("4 faster") << 4.0 << "4" << "studio.speed.captionFaster" << "75";
        QTest::newRow("0.5 slower") << 0.5 << "0.5" << "studio.speed.captionSlower" << "2";
        QTest::newRow("0.75 slower") << 0.75 << "0.75" << "studio.speed.captionSlower" << "1.3333333333333333";
    }
    void speedTexts() {
        QFETCH(double, factor);
        QFETCH(QString, key);
        QTEST(StudioTempo::factorText(factor), "chip");
        const StudioKeyText caption = StudioTempo::speedCaption(factor);
        QCOMPARE(caption.key, key);
        QTEST(caption.named.at(1).second, "param");
    }

    // Three plays of 90 s make 270 s, shown as 4:30. A length of 0 selects the caption without
    // one.
    void theLoopCaptionCountsTheWholeLength() {
        const StudioKeyText withLength = StudioTempo::loopCaption(LoopOptions{LoopMode::loop, 3}, 90000);
        QCOMPARE(withLength.key, u"studio.loop.captionWithLength"_qs);
        QCOMPARE(withLength.named.at(0).second, u"4:30"_qs);
        QCOMPARE(StudioTempo::loopCaption(LoopOptions{}, 0).key, u"studio.loop.caption"_qs);
    }

    void volumeTexts() {
        QCOMPARE(StudioSound::gainText(6.0), u"+6.0 dB"_qs);
        QCOMPARE(StudioSound::gainText(0.0), u"+0.0 dB"_qs);
        QCOMPARE(StudioSound::gainText(-3.5), u"-3.5 dB"_qs);
        QCOMPARE(StudioSound::captionKey(-23), u"studio.volume.normCaptionBroadcast"_qs);
        QCOMPARE(StudioSound::captionKey(-15), u"studio.volume.normCaptionStandard"_qs);
    }

    // The measurement's own report follows its marker; a tag printed with
    // the input's metadata before it looks the same and must not win.
    void theLoudnessIsReadAfterItsMarker_data() {
        QTest::addColumn<QString>("stderr");
        QTest::addColumn<double>("lufs");
        const QString report = "[Parsed_loudnorm_0 @ 0x55] \n{\n\t\"input_i\" : \"-22.21\",\n\t\"input_tp\" : \"-3.1\"\n}\n";
        QTest::newRow("plain") << report << -22.21;
        QTest::newRow("a title that looks like it") << "    title           : \"input_i\" : \"-3.0\"\n" + report << -22.21;
        // This row and the next expect no reading, which the slot writes as 0.0: a tag without the
        // marker is no report, and -inf, measured on silence, is not passed on as a number.
        QTest::newRow("no report") << "    title           : \"input_i\" : \"-3.0\"\n" << 0.0;
        QTest::newRow("silence") << "[Parsed_loudnorm_0 @ 0x55] \n{\n\t\"input_i\" : \"-inf\"\n}" << 0.0;
    }
    void theLoudnessIsReadAfterItsMarker() {
        QFETCH(QString, stderr);
        QFETCH(double, lufs);
        const std::optional<double> read = StudioSound::loudnessFrom(stderr);
        QCOMPARE(read.value_or(0.0), lufs);
    }

    // The mismatch names what the input was taken for, and is empty when the tool can use it. An
    // unprobed input counts as video, so resize raises no notice while tovideo, which wants sound,
    // does.
    void aPictureToolOnSoundShowsItsNotice_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("mismatch");
        QTest::newRow("resize on sound") << "resize" << "a" << "audio";
        QTest::newRow("resize unprobed") << "resize" << "" << "";
        QTest::newRow("speed on sound") << "speed" << "a" << "";
        QTest::newRow("tovideo on sound") << "tovideo" << "a" << "";
        QTest::newRow("tovideo unprobed") << "tovideo" << "" << "video";
        QTest::newRow("tovideo on video") << "tovideo" << "av" << "video";
        QTest::newRow("subtitles on sound") << "subtitles" << "a" << "audio";
    }
    void aPictureToolOnSoundShowsItsNotice() {
        QFETCH(QString, tool);
        QFETCH(QString, kind);
        QTEST(StudioChecks::inputMismatch(*StudioCatalogue::idFromString(tool), in("a.x", kind)), "mismatch");
    }
};

KORVEL_TEST_CLASS(StudioOnePassTest);
#include "tst_studio_one_pass.moc"
