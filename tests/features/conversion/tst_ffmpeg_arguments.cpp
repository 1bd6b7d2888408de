/*
 * Checks the argument lists that FFmpegCommandBuilder produces, without starting ffmpeg. Configs
 * are written as JSON and parsed by argumentsConfig, then the builder's result is compared either
 * as a whole line or, through argumentsValueOf, by the value behind one option. Further tests
 * cover when a trim may stay a copy, two-pass encoding, configs that must be refused with
 * ConversionArgumentError, and the separate builders for stabilizing, joining, frames, thumbnails
 * and subtitles. Most calls state an input length of 10 seconds, from which the expected fade
 * times follow.
 */
#include "features/conversion/domain/conversion_argument_error.h"
#include "features/conversion/domain/ffmpeg_command_builder.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace std::chrono_literals;

namespace {

// Both paths are absolute, which the builder requires of an input. They are in lower case, so
// replacing the capital IN and OUT in the tables cannot touch a path already put in.
const QString kIn = QStringLiteral("/v/in.mp4");
const QString kOut = QStringLiteral("/v/out.mp4");

ConversionConfig argumentsConfig(const char* json) {
    return ConversionConfig::fromJsonString(QString::fromUtf8(json));
}

// The value after the first occurrence of an option.
QString argumentsValueOf(const QStringList& args, const QString& option) {
    // An option that is absent, or that is the last argument, gives an empty string. An empty
    // expected value in the tables below therefore means that the option must not be there.
    const qsizetype at = args.indexOf(option);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

} // namespace

// The argument lists of ordinary conversions.
class FfmpegArgumentsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Expected lists are written as one line with IN and OUT for the paths. These capitals must
    // not appear in a row for anything else, as each occurrence is replaced.
    void wholeLists_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("h264 aac")
            << u"{\"videoCodec\":\"h264\",\"crf\":23,\"encoderPreset\":\"medium\",\"audioCodec\":\"aac\",\"audioBitrate\":192}"_qs
            << u"-y -i IN -c:v libx264 -crf 23 -preset medium -profile:v high -pix_fmt yuv420p -c:a aac -b:a 192k -movflags +faststart OUT"_qs;
        // The same settings as in the row above, but with the hardware encoder the software
        // preset, profile and pixel format are left out.
        QTest::newRow("nvenc")
            << u"{\"videoCodec\":\"h264\",\"crf\":23,\"encoderPreset\":\"medium\",\"hwAccel\":true}"_qs
            << u"-y -i IN -c:v h264_nvenc -crf 23 -movflags +faststart OUT"_qs;
        // libvpx treats crf as pure constant quality only when the bitrate is set to 0, so that
        // option is added. In the next row a real bitrate is given and crf is dropped.
        QTest::newRow("vp9 crf") << u"{\"outputFormat\":\"webm\",\"videoCodec\":\"vp9\",\"crf\":31}"_qs
                                 << u"-y -i IN -c:v libvpx-vp9 -crf 31 -b:v 0 OUT"_qs;
        QTest::newRow("vp9 rate")
            << u"{\"outputFormat\":\"webm\",\"videoCodec\":\"vp9\",\"crf\":31,\"videoBitrate\":2000}"_qs
            << u"-y -i IN -c:v libvpx-vp9 -b:v 2000k OUT"_qs;
        // The AV1 encoder takes a speed number instead of a preset name, so "fast" is turned into
        // -cpu-used 6.
        QTest::newRow("av1 preset")
            << u"{\"outputFormat\":\"mkv\",\"videoCodec\":\"av1\",\"encoderPreset\":\"fast\",\"fps\":30}"_qs
            << u"-y -i IN -c:v libaom-av1 -cpu-used 6 -r 30 OUT"_qs;
        QTest::newRow("mp3") << u"{\"outputFormat\":\"mp3\",\"audioCodec\":\"mp3\",\"audioBitrate\":320}"_qs
                             << u"-y -i IN -vn -c:a libmp3lame -b:a 320k OUT"_qs;
        // -ss stands before -i, so the input is opened at the start point and the end has to be
        // given as a length: 4000 - 1500 ms is 2.5 seconds.
        QTest::newRow("trim copy on keyframe")
            << u"{\"videoCodec\":\"copy\",\"trim\":{\"startMs\":1500,\"endMs\":4000},\"audioCodec\":\"copy\"}"_qs
            << u"-y -ss 00:00:01.500 -i IN -t 00:00:02.500 -c:v copy -c:a copy -movflags +faststart OUT"_qs;
        // -stream_loop is an input option and has to precede its -i. The title keeps its own
        // equals sign, since the first one separates key and value. Extra arguments come last
        // before the output.
        QTest::newRow("loop and metadata")
            << u"{\"outputFormat\":\"mkv\",\"loopCount\":2,\"metadata\":{\"title\":\"a=b\"},\"extraArgs\":[\"-shortest\"]}"_qs
            << u"-y -stream_loop 2 -i IN -metadata title=a=b -shortest OUT"_qs;
        QTest::newRow("channels")
            << u"{\"outputFormat\":\"mkv\",\"channelLayout\":\"5.1_to_stereo\",\"audioCodec\":\"opus\"}"_qs
            << u"-y -i IN -c:a libopus -ac 2 OUT"_qs;
        // With the audio removed, the speed changes the picture alone: setpts gets 1 / 2.0 and no
        // atempo is written.
        QTest::newRow("remove both")
            << u"{\"outputFormat\":\"mkv\",\"removeAudio\":true,\"videoCodec\":\"h264\",\"speed\":2.0}"_qs
            << u"-y -i IN -an -vf setpts=0.500000*PTS -c:v libx264 -profile:v high -pix_fmt yuv420p OUT"_qs;
        // The frames are split in two because the palette is computed from one copy and applied to
        // the other. Both steps need the whole stream, hence one filter graph.
        QTest::newRow("gif")
            << u"{\"outputFormat\":\"gif\",\"resolution\":\"p720\"}"_qs
            << u"-y -i IN -filter_complex fps=15,scale=720:-1:flags=lanczos,split[s0][s1];[s0]palettegen[p];[s1][p]paletteuse -loop 0 OUT"_qs;
        QTest::newRow("webp")
            << u"{\"outputFormat\":\"webp\",\"fps\":10}"_qs
            << u"-y -i IN -vf fps=10,scale=480:-1 -c:v libwebp -lossless 0 -quality 75 -loop 0 OUT"_qs;
        // Without a picture the WebP filters and encoder options have nothing to work on, so -vn
        // is all that remains.
        QTest::newRow("webp without picture")
            << u"{\"outputFormat\":\"webp\",\"removeVideo\":true}"_qs << u"-y -i IN -vn OUT"_qs;
        // The music is looped without end and -shortest stops it with the video. The picture is
        // not filtered here and can be copied, and the question mark in 0:v? lets an input without
        // video pass.
        QTest::newRow("music replace")
            << u"{\"musicPath\":\"/v/m.mp3\",\"musicReplace\":true}"_qs
            << u"-y -i IN -stream_loop -1 -i /v/m.mp3 -filter_complex [1:a]volume=0.300[a] -map 0:v? -c:v copy -map [a] -c:a aac -b:a 192k -shortest -movflags +faststart OUT"_qs;
        // WebM does not take AAC, so the mixed sound is encoded as Opus. The faststart flag
        // belongs to the mp4 family and is absent too.
        QTest::newRow("music into webm is opus")
            << u"{\"outputFormat\":\"webm\",\"musicPath\":\"/v/m.mp3\",\"musicReplace\":true,\"audioCodec\":\"opus\"}"_qs
            << u"-y -i IN -stream_loop -1 -i /v/m.mp3 -filter_complex [1:a]volume=0.300[a] -map 0:v? -c:v copy -map [a] -c:a libopus -b:a 192k -shortest OUT"_qs;
        // With music set the watermark is not even opened as an input, so [1:a] is sure to be the
        // music. duration=first ends the mix with the original sound, and normalize=0 keeps amix
        // from lowering both.
        QTest::newRow("music takes input 1 from a watermark")
            << u"{\"musicPath\":\"/v/m.mp3\",\"watermarkPath\":\"/v/w.png\",\"watermarkPosition\":\"center\"}"_qs
            << u"-y -i IN -stream_loop -1 -i /v/m.mp3 -filter_complex [1:a]volume=0.300[m];[0:a][m]amix=inputs=2:duration=first:normalize=0[a] -map 0:v? -c:v copy -map [a] -c:a aac -b:a 192k -shortest -movflags +faststart OUT"_qs;
        // A cover replaces the picture, so the overlay video in the same config is ignored. The
        // looped image has no end of its own: -t takes the 10 seconds passed to the builder.
        QTest::newRow("cover")
            << u"{\"coverImagePath\":\"/v/c.jpg\",\"pipConfig\":{\"overlayPath\":\"/v/p.mp4\"}}"_qs
            << u"-y -i IN -loop 1 -i /v/c.jpg -filter_complex [1:v]scale=1920:1080:force_original_aspect_ratio=decrease,pad=1920:1080:(ow-iw)/2:(oh-ih)/2,setsar=1,fps=10,format=yuv420p[v] -map [v] -map 0:a -c:v libx264 -preset medium -crf 20 -tune stillimage -c:a aac -b:a 192k -shortest -t 00:00:10.000 -movflags +faststart OUT"_qs;
        // scale2ref measures the logo against the video: 0.2 of its width, so 384 pixels on a 1920
        // wide picture, with the height following from the logo's own proportions. The video
        // passes through as [base] for the overlay.
        QTest::newRow("watermark scaled")
            << u"{\"outputFormat\":\"mkv\",\"watermarkPath\":\"/v/w.png\",\"watermarkPosition\":\"bottomRight\",\"watermarkScale\":0.2}"_qs
            << u"-y -i IN -i /v/w.png -filter_complex [1:v][0:v]scale2ref=w=iw*0.2000:h=ow/mdar[wm][base];[base][wm]overlay=W-w-10:H-h-10[vout] -map [vout] -map 0:a? OUT"_qs;
        // The first path equals the main input and is not opened again, so the three files are
        // inputs 0 to 2. The watermark adds neither an input nor a filter.
        QTest::newRow("split screen inputs")
            << u"{\"outputFormat\":\"mkv\",\"splitScreen\":{\"filePaths\":[\"IN\",\"/v/b.mp4\",\"/v/c.mp4\"],\"layout\":\"grid\"},\"watermarkPath\":\"/v/w.png\",\"watermarkPosition\":\"center\"}"_qs
            << u"-y -i IN -i /v/b.mp4 -i /v/c.mp4 -filter_complex [0:v][1:v][2:v]hstack=inputs=3[vout] -map [vout] -map 0:a? OUT"_qs;
    }
    void wholeLists() {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        // Needed by the split screen row, whose file list names the main input and must match it
        // exactly to be recognized.
        json.replace(u"IN"_qs, kIn);
        // The last two arguments are the deep and onKeyframe values of trimDecision. With true for
        // the second, the trim row may stay a copy.
        const QStringList args = FFmpegCommandBuilder().buildArgs(argumentsConfig(json.toUtf8().constData()),
                                                                  10s, kIn, kOut, false, true);
        QCOMPARE(args.join(QLatin1Char(' ')),
                 QString(expected).replace(u"IN"_qs, kIn).replace(u"OUT"_qs, kOut));
    }

    void filters_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("value");
        // Twice the speed halves the timestamps of the picture and doubles the tempo of the sound,
        // so both end together.
        QTest::newRow("speed video") << u"{\"videoCodec\":\"h264\",\"speed\":2.0}"_qs << u"-vf"_qs
                                     << u"setpts=0.500000*PTS"_qs;
        QTest::newRow("speed audio") << u"{\"videoCodec\":\"h264\",\"speed\":2.0}"_qs << u"-af"_qs
                                     << u"atempo=2.000000"_qs;
        // Factors above 2 are split into steps: 3.0 is 2.0 times 1.5, and 4.0 in the next row is
        // 2.0 times 2.0. The remainder is written with six decimals.
        QTest::newRow("speed 3") << u"{\"speed\":3.0}"_qs << u"-af"_qs << u"atempo=2.0,atempo=1.500000"_qs;
        QTest::newRow("speed 4") << u"{\"speed\":4.0}"_qs << u"-af"_qs << u"atempo=2.0,atempo=2.000000"_qs;
        QTest::newRow("speed 0.25") << u"{\"speed\":0.25}"_qs << u"-af"_qs << u"atempo=0.500000"_qs;
        // A speed this close to 1 counts as unchanged. In the next row the reason is another:
        // copied audio is not decoded, so it cannot pass through a filter.
        QTest::newRow("speed near 1")
            << u"{\"speed\":1.0005,\"audioCodec\":\"aac\"}"_qs << u"-af"_qs << QString();
        QTest::newRow("speed with audio copy")
            << u"{\"speed\":2.0,\"audioCodec\":\"copy\"}"_qs << u"-af"_qs << QString();
        QTest::newRow("no volume") << u"{\"volumeDb\":0.0}"_qs << u"-af"_qs << QString();
        QTest::newRow("volume") << u"{\"volumeDb\":3}"_qs << u"-af"_qs << u"volume=3.0dB"_qs;
        QTest::newRow("loudness range")
            << u"{\"normalize\":true}"_qs << u"-af"_qs << u"loudnorm=I=-16:TP=-1.5:LRA=11"_qs;
        // A fade out is placed from the end: the 10 second input minus the default fade of 1
        // second gives a start of 9.000.
        QTest::newRow("fade out") << u"{\"fadeOut\":true}"_qs << u"-vf"_qs << u"fade=t=out:st=9.000:d=1.0"_qs;
        QTest::newRow("audio fade out")
            << u"{\"fadeOut\":true}"_qs << u"-af"_qs << u"afade=t=out:st=9.000:d=1.0"_qs;
        QTest::newRow("fade in") << u"{\"fadeIn\":true,\"fadeDuration\":2.5}"_qs << u"-vf"_qs
                                 << u"fade=t=in:st=0:d=2.5"_qs;
        // The text is unescaped twice, by the filter graph and by the filter's options. The colon
        // is escaped for the second. The apostrophe has to leave the quotes, be escaped for both
        // levels and open the quotes again. expansion=none keeps the percent sign literal.
        QTest::newRow("text escaped, no expansion")
            << u"{\"textOverlay\":\"50%: it's\"}"_qs << u"-vf"_qs
            << u"drawtext=font='Inter':expansion=none:text='50%\\: it'\\\\\\''s':fontsize=24:fontcolor=white:x=(w-text_w)/2:y=h-th-20:borderw=2:bordercolor=black"_qs;
        // A given style replaces the default look as a whole, so the border of the row above is
        // gone although the style names only a position.
        QTest::newRow("text style without border")
            << u"{\"textOverlay\":\"hi\",\"textOverlayConfig\":{\"position\":\"top\"}}"_qs << u"-vf"_qs
            << u"drawtext=font='Inter':expansion=none:text='hi':fontsize=24:fontcolor=white:x=(w-text_w)/2:y=20"_qs;
        QTest::newRow("empty text") << u"{\"textOverlay\":\"\"}"_qs << u"-vf"_qs << QString();
        // The path is quoted like overlay text, for the same two levels. The color effect in the
        // config adds no filter when a lut is set.
        QTest::newRow("lut path quoted") << u"{\"lutPath\":\"/v/a'b: c.cube\",\"colorEffect\":\"hue=s=0\"}"_qs
                                         << u"-vf"_qs << u"lut3d='/v/a'\\\\\\''b\\: c.cube'"_qs;
        // After the JSON is read the path holds one backslash. It is doubled in the filter so that
        // one is left when ffmpeg has parsed the option.
        QTest::newRow("backslash kept")
            << u"{\"subtitlePath\":\"/v/a\\\\b.srt\"}"_qs << u"-vf"_qs << u"subtitles='/v/a\\\\b.srt'"_qs;
        // The canvas grows to the wanted shape and is rounded up to even sides. For 640x480 the
        // width is max(640, 853.3), rounded to 854, and the height stays 480. The commas are
        // escaped because a bare one would end the filter.
        QTest::newRow("letterbox")
            << u"{\"letterbox\":\"16:9\"}"_qs << u"-vf"_qs
            << u"pad=ceil(max(iw\\,ih*16/9)/2)*2:ceil(max(ih\\,iw*9/16)/2)*2:(ow-iw)/2:(oh-ih)/2:color=black"_qs;
        // A ratio that cannot be read becomes the null filter, which passes frames through,
        // instead of an error.
        QTest::newRow("letterbox unreadable") << u"{\"letterbox\":\"wide\"}"_qs << u"-vf"_qs << u"null"_qs;
        // Pins the order of the picture filters, which changes the result: the crop refers to the
        // unrotated, unscaled input, and effects work on the final size. Half a turn is two
        // quarter turns, and a grain of 1000 comes out as 80.
        QTest::newRow("chain order")
            << u"{\"crop\":{\"x\":0,\"y\":0,\"width\":100,\"height\":50},\"rotate\":\"rotate180\",\"resolution\":\"custom\",\"customWidth\":64,\"deinterlace\":true,\"denoise\":true,\"denoiseStrength\":\"medium\",\"sharpen\":true,\"brightness\":0.1,\"gamma\":1.5,\"negate\":true,\"vignette\":true,\"filmGrain\":true,\"grainIntensity\":1000,\"reverse\":true}"_qs
            << u"-vf"_qs
            << u"crop=100:50:0:0,transpose=1,transpose=1,scale=64:-2,yadif=0:-1:0,nlmeans=s=6:p=7:r=15,unsharp=5:5:1.00,eq=brightness=0.10:gamma=1.50,negate,vignette=angle=0.6283,noise=c0s=80:c0f=t+u,reverse"_qs;
        // Sound has its own order, with the reversal first here but last for the picture. The
        // preset name "loud" is not a known one and becomes anull, which changes nothing.
        QTest::newRow("audio chain order")
            << u"{\"reverse\":true,\"normalize\":true,\"audioEqPreset\":\"loud\",\"audioCompressor\":true}"_qs
            << u"-af"_qs
            << u"areverse,loudnorm=I=-16:TP=-1.5:LRA=11,anull,compand=attacks=0:points=-80/-900|-45/-15|-27/-9|0/-7|20/-7:gain=5"_qs;
        // boxblur refuses a radius larger than half the shorter side, so ffmpeg is made to limit
        // it: for 54x30 the luma radius is min(20, 30 / 2) = 15. Chroma planes may be smaller and
        // get their own limit.
        QTest::newRow("smallest-box blur")
            << u"{\"blurRegion\":{\"x\":2,\"y\":3,\"width\":54,\"height\":30,\"strength\":20}}"_qs
            << u"-filter_complex"_qs
            << u"[0:v]split[main][blur];[blur]crop=54:30:2:3,boxblur=luma_radius='min(20,min(w,h)/2)':chroma_radius='min(20,min(cw,ch)/2)'[blurred];[main][blurred]overlay=2:3[vout]"_qs;
        // The region is shrunk and enlarged again without smoothing. A strength of 30 is held to a
        // divisor of 20.
        QTest::newRow("pixelate bounds")
            << u"{\"blurRegion\":{\"x\":0,\"y\":0,\"width\":8,\"height\":8,\"type\":\"pixelate\",\"strength\":30}}"_qs
            << u"-filter_complex"_qs
            << u"[0:v]split[main][blur];[blur]crop=8:8:0:0,scale=iw/20:ih/20,scale=8:8:flags=neighbor[blurred];[main][blurred]overlay=0:0[vout]"_qs;
        // Free coordinates win over the named corner. They are fractions that place the logo's
        // center and are held to 0 to 1, so 1.5 becomes 1 and -0.2 becomes 0. Scaling follows the
        // overlay, so the logo shrinks with the picture.
        QTest::newRow("watermark free place")
            << u"{\"watermarkPath\":\"/v/w.png\",\"watermarkPosition\":\"topLeft\",\"watermarkX\":1.5,\"watermarkY\":-0.2,\"resolution\":\"p720\"}"_qs
            << u"-filter_complex"_qs
            << u"[0:v][1:v]overlay=x=(W*1.0000-w/2):y=(H*0.0000-h/2),scale=-2:720[vout]"_qs;
        // The main picture's own filters run before the overlay, so the inset is not negated. Its
        // scale refers to its own width, not to that of the main video.
        QTest::newRow("pip")
            << u"{\"pipConfig\":{\"overlayPath\":\"/v/p.mp4\",\"position\":\"topRight\",\"scale\":0.3},\"negate\":true}"_qs
            << u"-filter_complex"_qs
            << u"[0:v]negate,null[main];[1:v]scale=iw*0.3:-2[pip];[main][pip]overlay=W-w-10:10[vout]"_qs;
        // The volume of 9 is capped at 4. The fades apply to the music before it is mixed, so the
        // original sound does not fade, and the fade out starts at 10 - 3 = 7 seconds.
        QTest::newRow("music fades")
            << u"{\"musicPath\":\"/v/m.mp3\",\"fadeSeconds\":3,\"fadeVideo\":true,\"musicVolume\":9}"_qs
            << u"-filter_complex"_qs
            << u"[1:a]volume=4.000,afade=t=in:st=0:d=3.00,afade=t=out:st=7.00:d=3.00[m];[0:a][m]amix=inputs=2:duration=first:normalize=0[a];[0:v]fade=t=in:st=0:d=3.00,fade=t=out:st=7.00:d=3.00[v]"_qs;
    }
    void filters() {
        QFETCH(QString, json);
        QFETCH(QString, option);
        QFETCH(QString, value);
        const QStringList args =
            FFmpegCommandBuilder().buildArgs(argumentsConfig(json.toUtf8().constData()), 10s, kIn, kOut);
        QCOMPARE(argumentsValueOf(args, option), value);
    }

    void fadesNeedALongerInput() {
        const ConversionConfig config = argumentsConfig(R"({"fadeOut":true})");
        // An input of 800 ms is shorter than the default fade of 1 second, so there is no valid
        // start and the filter is dropped. An unknown length below has the same effect.
        const QStringList shortArgs = FFmpegCommandBuilder().buildArgs(config, 800ms, kIn, kOut);
        QVERIFY(!shortArgs.contains(u"-vf"_qs));
        QVERIFY(!FFmpegCommandBuilder().buildArgs(config, std::nullopt, kIn, kOut).contains(u"-af"_qs));
        // With 60 seconds the music's fade out starts at 57, which shows that the time follows the
        // length passed in.
        const QStringList music = FFmpegCommandBuilder().buildArgs(
            argumentsConfig(R"({"musicPath":"/v/m.mp3","fadeSeconds":3})"), 60s, kIn, kOut);
        QVERIFY(argumentsValueOf(music, u"-filter_complex"_qs).contains(u"afade=t=out:st=57.00:d=3.00"_qs));
    }

    void trimDecision_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("onKeyframe");
        QTest::addColumn<bool>("deep");
        QTest::addColumn<QString>("codec");
        // A copied stream can only begin at a keyframe. A start between two keyframes is therefore
        // encoded instead, with an encoder that suits the container: libx264 here, libvpx-vp9 for
        // WebM in the next row.
        QTest::newRow("between keyframes")
            << u"{\"videoCodec\":\"copy\",\"trim\":{\"startMs\":1500,\"endMs\":4000}}"_qs << false << false
            << u"libx264"_qs;
        QTest::newRow("webm")
            << u"{\"outputFormat\":\"webm\",\"videoCodec\":\"copy\",\"trim\":{\"startMs\":1500,\"endMs\":4000}}"_qs
            << false << false << u"libvpx-vp9"_qs;
        QTest::newRow("on keyframe")
            << u"{\"videoCodec\":\"copy\",\"trim\":{\"startMs\":1500,\"endMs\":4000}}"_qs << true << false
            << u"copy"_qs;
        // A deep source stays a copy even when the start is not on a keyframe.
        QTest::newRow("deep source")
            << u"{\"videoCodec\":\"copy\",\"trim\":{\"startMs\":1500,\"endMs\":4000}}"_qs << false << true
            << u"copy"_qs;
        // A start at 0 needs no keyframe lookup, so the copy stands although onKeyframe is false.
        QTest::newRow("from the start")
            << u"{\"videoCodec\":\"copy\",\"trim\":{\"startMs\":0,\"endMs\":4000}}"_qs << false << false
            << u"copy"_qs;
    }
    void trimDecision() {
        QFETCH(QString, json);
        QFETCH(bool, onKeyframe);
        QFETCH(bool, deep);
        QFETCH(QString, codec);
        const QStringList args = FFmpegCommandBuilder().buildArgs(argumentsConfig(json.toUtf8().constData()),
                                                                  10s, kIn, kOut, deep, onKeyframe);
        QCOMPARE(argumentsValueOf(args, u"-c:v"_qs), codec);
        // The config names no quality, so the encoding that replaces the copy has to bring its
        // own.
        if (codec == u"libx264"_qs)
            QCOMPARE(argumentsValueOf(args, u"-crf"_qs), u"18"_qs);
    }

    void twoPasses() {
        const ConversionConfig config = argumentsConfig(
            R"({"videoCodec":"h264","crf":20,"twoPass":true,"speed":2.0,"normalize":true,"lutPath":"/v/l.cube","metadata":{"a":"b"}})");
        // Two passes need two argument lists, which buildArgs cannot return, so it refuses instead
        // of quietly encoding once.
        QVERIFY_THROWS_EXCEPTION(ConversionArgumentError,
                                 FFmpegCommandBuilder().buildArgs(config, 10s, kIn, kOut));
        const QList<QStringList> passes =
            FFmpegCommandBuilder().buildTwoPassArgs(config, kIn, kOut, u"/t/ffmpeg2pass"_qs);
        QCOMPARE(passes.size(), 2);
        // The first pass exists to fill the log: it drops the sound and writes to the null device.
        // These eight arguments have to close the list.
        QCOMPARE(passes[0].mid(passes[0].size() - 8).join(QLatin1Char(' ')),
                 u"-passlogfile /t/ffmpeg2pass -pass 1 -an -f null NUL"_qs);
        QCOMPARE(argumentsValueOf(passes[0], u"-vf"_qs), u"setpts=0.500000*PTS"_qs);
        // The audio filters are expected in the second pass, since the first has no sound to
        // filter. The tempo change comes before the loudness filter.
        QCOMPARE(argumentsValueOf(passes[1], u"-af"_qs), u"atempo=2.000000,loudnorm=I=-16:TP=-1.5:LRA=11"_qs);
        QCOMPARE(passes[1].mid(passes[1].size() - 5).join(QLatin1Char(' ')),
                 u"-movflags +faststart -metadata a=b "_qs + kOut);
        // Both passes find each other through the log path, so one made of blanks is refused.
        QVERIFY_THROWS_EXCEPTION(ConversionArgumentError,
                                 FFmpegCommandBuilder().buildTwoPassArgs(config, kIn, kOut, u"  "_qs));
        // A copied video is not encoded, so the two-pass wish has no effect and buildArgs accepts
        // the config.
        const QStringList copy = FFmpegCommandBuilder().buildArgs(
            argumentsConfig(R"({"videoCodec":"copy","audioCodec":"copy","twoPass":true})"), 10s, kIn, kOut);
        QCOMPARE(argumentsValueOf(copy, u"-c:v"_qs), u"copy"_qs);
    }

    // What ffmpeg would misread, or turn into "inf", never reaches it.
    void badConfigurations_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("input");
        QTest::newRow("speed 0") << u"{\"speed\":0}"_qs << kIn;
        QTest::newRow("negative speed") << u"{\"speed\":-1}"_qs << kIn;
        // This speed is above 0, so a plain sign check would let it through, but 1 divided by it
        // exceeds the range of a double and would be printed as "inf".
        QTest::newRow("tiny speed") << u"{\"speed\":1e-320}"_qs << kIn;
        // Start and end are equal, which leaves a length of 0.
        QTest::newRow("empty trim") << u"{\"trim\":{\"startMs\":4000,\"endMs\":4000}}"_qs << kIn;
        QTest::newRow("negative crop")
            << u"{\"crop\":{\"x\":-1,\"y\":0,\"width\":10,\"height\":10}}"_qs << kIn;
        QTest::newRow("empty blur") << u"{\"blurRegion\":{\"x\":0,\"y\":0,\"width\":0,\"height\":10}}"_qs
                                    << kIn;
        QTest::newRow("fps 0") << u"{\"fps\":0}"_qs << kIn;
        // A name that begins with a dash would be read as an option. An absolute path cannot start
        // that way.
        QTest::newRow("relative input") << u"{}"_qs << u"-i.mp4"_qs;
        // A NUL character would end the argument early, and the unpaired surrogate in the next row
        // has no UTF-8 form, so ffmpeg would be given another name than the one meant.
        QTest::newRow("NUL in a path") << u"{}"_qs << (u"/in"_qs + QChar(0) + u".mp4"_qs);
        QTest::newRow("lone surrogate") << u"{}"_qs << (u"/in"_qs + QChar(0xDC00) + u".mp4"_qs);
        // Paths inside the config are held to the same rule as the input path.
        QTest::newRow("relative watermark")
            << u"{\"watermarkPath\":\"w.png\",\"watermarkPosition\":\"center\"}"_qs << kIn;
    }
    void badConfigurations() {
        QFETCH(QString, json);
        QFETCH(QString, input);
        QVERIFY_THROWS_EXCEPTION(
            ConversionArgumentError,
            FFmpegCommandBuilder().buildArgs(argumentsConfig(json.toUtf8().constData()), 10s, input, kOut));
    }

    void nonFiniteValuesAreRefused() {
        ConversionConfig config;
        // Set directly on the config because JSON has no way to write infinity.
        config.volumeDb = std::numeric_limits<double>::infinity();
        QVERIFY_THROWS_EXCEPTION(ConversionArgumentError,
                                 FFmpegCommandBuilder().buildArgs(config, 10s, kIn, kOut));
        const QStringList huge =
            FFmpegCommandBuilder().buildArgs(argumentsConfig(R"({"volumeDb":1e300})"), 10s, kIn, kOut);
        // 1e300 is finite and therefore accepted, but it must not turn into infinity on its way to
        // text. The search covers the whole line, so the test paths must not contain these letters
        // either.
        QVERIFY(!huge.join(QLatin1Char(' ')).contains(u"inf"_qs));
    }

    void specialOperations() {
        FFmpegCommandBuilder builder;
        // Stabilizing takes two runs: the first writes the measured motion to the file, the second
        // reads it. Both must name the same path, with its colon escaped for the filter.
        const QList<QStringList> stabilise = builder.buildStabilizationArgs(
            argumentsConfig(R"({"videoCodec":"copy","resolution":"p480"})"), kIn, kOut, u"/v/t: 1.trf"_qs);
        QCOMPARE(argumentsValueOf(stabilise[0], u"-vf"_qs),
                 u"vidstabdetect=shakiness=5:accuracy=15:result='/v/t\\: 1.trf'"_qs);
        QCOMPARE(argumentsValueOf(stabilise[1], u"-vf"_qs),
                 u"vidstabtransform=smoothing=10:input='/v/t\\: 1.trf',scale=-2:480"_qs);
        // Stabilizing filters the picture, so the requested video copy cannot hold and it is
        // encoded at crf 18. The sound is untouched and copied.
        QCOMPARE(argumentsValueOf(stabilise[1], u"-crf"_qs), u"18"_qs);
        QCOMPARE(argumentsValueOf(stabilise[1], u"-c:a"_qs), u"copy"_qs);

        const QStringList inputs{u"/v/a.mp4"_qs, u"/v/b.mp4"_qs, u"/v/c.mp4"_qs};
        const QString merged = argumentsValueOf(
            builder.buildConcatFilterArgs(argumentsConfig(R"({"customWidth":1920,"customHeight":1080})"),
                                          inputs, kOut),
            u"-filter_complex"_qs);
        // concat wants its inputs ordered by segment, picture and sound of each file side by side,
        // not all pictures first.
        QVERIFY(merged.endsWith(u"[v0][a0][v1][a1][v2][a2]concat=n=3:v=1:a=1[v][a]"_qs));
        // A width without a height is not enough to bring the files to a common size, so no
        // scaling is added.
        QVERIFY(!argumentsValueOf(
                     builder.buildConcatFilterArgs(argumentsConfig(R"({"customWidth":1920})"), inputs, kOut),
                     u"-filter_complex"_qs)
                     .contains(u"scale="_qs));

        // The wanted 3 seconds come down to 2, half of the 4 second clip. The first fade starts at
        // 10 - 2 = 8. The joined part then lasts 10 + 4 - 2 = 12 seconds, so the second starts at
        // 12 - 2 = 10.
        const QString fades = argumentsValueOf(
            builder.buildConcatWithTransitionArgs({10, 4, 8}, ConversionConfig(), inputs, kOut, 3),
            u"-filter_complex"_qs);
        QVERIFY(fades.contains(u"[v0][v1]xfade=transition=fade:duration=2.000:offset=8.000[vx1];"_qs));
        QVERIFY(fades.contains(u"[vx1][v2]xfade=transition=fade:duration=2.000:offset=10.000[vout];"_qs));
        QVERIFY(fades.endsWith(u"[ax1][2:a]acrossfade=d=2.000[aout]"_qs));
        // At the other end a fade of 0.05 seconds is raised to 0.1.
        QVERIFY(argumentsValueOf(builder.buildConcatWithTransitionArgs({10, 4}, ConversionConfig(),
                                                                       inputs.mid(0, 2), kOut, 0.05),
                                 u"-filter_complex"_qs)
                    .contains(u"duration=0.100"_qs));

        // An interval of 0 would make the rate 1/0, so it is taken as one second.
        QCOMPARE(argumentsValueOf(builder.buildFramesArgs(kIn, 0, true, u"/v/f_%04d.jpg"_qs), u"-vf"_qs),
                 u"fps=1/1"_qs);
        QCOMPARE(argumentsValueOf(builder.buildThumbnailArgs(kIn, u"/v/t.jpg"_qs, 12.5), u"-ss"_qs),
                 u"12.500"_qs);
        // Subtitle tracks are counted from 0 among the subtitles alone, so index 2 is the third
        // one whatever other streams the file has.
        QCOMPARE(argumentsValueOf(builder.buildSubtitleExtractArgs(kIn, u"/v/s.srt"_qs, 2), u"-map"_qs),
                 u"0:s:2"_qs);
    }
};

KORVEL_TEST_CLASS(FfmpegArgumentsTest);
#include "tst_ffmpeg_arguments.moc"
