/*
 * Runs conversions end to end and judges them by probing the files they leave. A row names an
 * input, a config as JSON and what the output must look like; names and placeholders become paths
 * through a set of inputs built once, on first use, while each row gets its own run fixture. A
 * second table builds only the filter text and renders it directly, to show that overlay text
 * survives escaping. The ffmpeg in use needs the encoders and filters that the rows name.
 */
#include "conversion_run_fixture.h"
#include "support/screenshot_folder.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QImage>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// Inputs made once for the whole table.
struct FamilyInputs {
    // Owns the files: QTemporaryDir removes them when it is destroyed, so the paths below hold
    // only as long as this object lives.
    QTemporaryDir dir;
    QString clip;
    QString keyframes;
    QString hdr;
    QString fourByThree;
    QString portrait;
    QString song;
    QString picture;
    QString lut;
    QString subtitles;

    FamilyInputs() {
        const QString d = dir.path();
        clip = h264Aac(d);
        const QStringList x264{u"-c:v"_qs,      u"libx264"_qs,  u"-preset"_qs,
                               u"ultrafast"_qs, u"-pix_fmt"_qs, u"yuv420p"_qs};
        // -g 25 caps the gap between keyframes at 25 frames. The trim rows depend on it: a start
        // at 1000 ms has to hit a keyframe and one at 500 ms has to miss.
        keyframes = makeClip(d, u"keyframes.mp4"_qs,
                             testVideo(3) + testAudio(3) + x264 + QStringList{u"-g"_qs, u"25"_qs}, 3);
        // 10-bit pixels, the smpte2084 transfer and bt2020 colours make this an HDR source for the
        // hdrToSdr row.
        hdr = makeClip(d, u"hdr.mkv"_qs,
                       testVideo() + QStringList{u"-c:v"_qs, u"libx265"_qs, u"-preset"_qs, u"ultrafast"_qs,
                                                 u"-pix_fmt"_qs, u"yuv420p10le"_qs, u"-color_trc"_qs,
                                                 u"smpte2084"_qs, u"-color_primaries"_qs, u"bt2020"_qs,
                                                 u"-colorspace"_qs, u"bt2020nc"_qs});
        fourByThree = makeClip(d, u"4x3.mp4"_qs,
                               {u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"testsrc2=size=640x480:rate=25"_qs,
                                u"-c:v"_qs, u"libx264"_qs, u"-preset"_qs, u"ultrafast"_qs});
        portrait = makeClip(d, u"portrait.mp4"_qs,
                            {u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"testsrc2=size=360x640:rate=25"_qs, u"-c:v"_qs,
                             u"libx264"_qs, u"-preset"_qs, u"ultrafast"_qs});
        // Three seconds against the clip's two, so the music row shows that the video sets the
        // length there, and the cover row that the song does.
        song = makeClip(d, u"song.mp3"_qs, testAudio(3) + QStringList{u"-c:a"_qs, u"libmp3lame"_qs}, 3);
        picture = pngCover(d, u"mark.png"_qs);
        // A folder whose name holds every character the filter parser treats specially.
        const QString odd = QDir(d).filePath(u"it's: a,b [c];d é%"_qs);
        lut = QDir(odd).filePath(u"warm.cube"_qs);
        // An identity table: 2 * 2 * 2 = 8 entries, red changing fastest, each colour mapped to
        // itself. The picture keeps its colours, so the row tests that the path gets through.
        writeFile(lut, "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
        subtitles = QDir(odd).filePath(u"o'neil.srt"_qs);
        writeFile(subtitles, "1\n00:00:00,000 --> 00:00:02,000\nHello\n");
    }

    // An unknown name gives an empty path, so a new input must be added to this map as well as to
    // the constructor.
    QString named(const QString& name) const {
        const QHash<QString, QString> inputs{{u"clip"_qs, clip},         {u"keyframes"_qs, keyframes},
                                             {u"hdr"_qs, hdr},           {u"4x3"_qs, fourByThree},
                                             {u"portrait"_qs, portrait}, {u"song"_qs, song}};
        return inputs.value(name);
    }

    // Works on its own copy of the text. Paths go in without JSON escaping, so the input names
    // must hold no double quote or backslash.
    QString config(QString json) const {
        return json.replace(u"$PICTURE"_qs, picture)
            .replace(u"$SONG"_qs, song)
            .replace(u"$LUT"_qs, lut)
            .replace(u"$SUBTITLES"_qs, subtitles);
    }
};

// Built at the first call and kept until the program ends. Since the rows carry names only,
// filling the table encodes nothing.
FamilyInputs& familyInputs() {
    static FamilyInputs inputs;
    return inputs;
}

// Gives the first stream of the type. With none it returns an empty object, whose codec name reads
// as empty and fails the caller's comparison.
Json familyStream(const QString& path, const char* type) {
    const Json probe = Json::parse(probeJson(path).toStdString());
    for (const Json& stream : probe["streams"]) {
        if (stream.value("codec_type", std::string()) == type)
            return stream;
    }
    return Json::object();
}

// One still of the output for a look by eye.
void grabFamilyFrame(const QString& output, const QString& name) {
    // -ss before -i seeks in the input, so the still shows the picture one second in; -y replaces
    // the still of an earlier run.
    const QString png = QDir(screenshotFolder()).filePath(u"conversion_"_qs + name + u".png"_qs);
    runTool(u"ffmpeg"_qs, {u"-nostdin"_qs, u"-y"_qs, u"-loglevel"_qs, u"error"_qs, u"-ss"_qs, u"1"_qs,
                           u"-i"_qs, output, u"-frames:v"_qs, u"1"_qs, png});
}

} // namespace

// One real run per kind of conversion, its output probed.
class ConversionFamiliesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void families_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("size");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("logHas");
        // A fragment without braces or outer commas, to be joined into the rows' objects. Coarse,
        // quick encoding will do, as no check judges picture quality.
        const QString fast = u"\"encoderPreset\":\"ultrafast\",\"crf\":35"_qs;
        // An empty size, a length of zero or less and an empty logHas each switch off their check
        // in families(). Values must be streamed in the order of the columns above.
        const auto row = [](const char* name, const char* input, const QString& json, const char* output,
                            const char* codec, const char* size, double seconds, const char* logHas = "") {
            QTest::newRow(name) << QString::fromUtf8(input) << json << QString::fromUtf8(output)
                                << QString::fromUtf8(codec) << QString::fromUtf8(size) << seconds
                                << QString::fromUtf8(logHas);
        };
        row("mp4", "clip",
            u"{\"videoCodec\":\"h264\","_qs + fast + u",\"audioCodec\":\"aac\",\"audioBitrate\":128}"_qs,
            "a.mp4", "h264", "320x240", 2.0);
        row("mkv hevc", "clip", u"{\"outputFormat\":\"mkv\",\"videoCodec\":\"h265\","_qs + fast + u"}"_qs,
            "a.mkv", "hevc", "320x240", 2.0);
        row("webm", "clip",
            u"{\"outputFormat\":\"webm\",\"videoCodec\":\"vp9\",\"crf\":50,\"audioCodec\":\"opus\",\"extraArgs\":[\"-deadline\",\"realtime\",\"-cpu-used\",\"8\"]}"_qs,
            "a.webm", "vp9", "320x240", 2.0);
        row("mp3", "clip", u"{\"outputFormat\":\"mp3\",\"audioCodec\":\"mp3\",\"audioBitrate\":128}"_qs,
            "a.mp3", "mp3", "", 2.0);
        row("flac", "clip", u"{\"outputFormat\":\"flac\",\"audioCodec\":\"flac\"}"_qs, "a.flac", "flac", "",
            2.0);
        // A single pass could look the same to the probe, so the log has to show the second one.
        row("two passes", "clip",
            u"{\"videoCodec\":\"h264\",\"twoPass\":true,\"videoBitrate\":200,\"encoderPreset\":\"ultrafast\"}"_qs,
            "b.mp4", "h264", "320x240", 2.0, "-pass 2");
        // The source is h264 already, so the probe cannot tell a copy from a new encode; the log
        // line does.
        row("trim on keyframe", "keyframes",
            u"{\"outputFormat\":\"mkv\",\"videoCodec\":\"copy\",\"audioCodec\":\"copy\",\"trim\":{\"startMs\":1000,\"endMs\":2000}}"_qs,
            "t.mkv", "h264", "320x240", 1.0, "[kvl] Trim starts on a keyframe; copying.");
        // Copy is asked for, but 500 ms lies between keyframes, so the video is encoded anew with
        // libx264 to start exactly there.
        row("trim between keyframes", "keyframes",
            u"{\"outputFormat\":\"mkv\",\"videoCodec\":\"copy\",\"trim\":{\"startMs\":500,\"endMs\":1500}}"_qs,
            "u.mkv", "h264", "320x240", 1.0, "-c:v libx264 -crf 18");
        row("speed", "clip", u"{\"videoCodec\":\"h264\","_qs + fast + u",\"speed\":2.0}"_qs, "s.mp4", "h264",
            "320x240", 1.0);
        // The fade-out starts at clip length minus fade length, 2.0 - 0.5 = 1.5, so the log shows
        // that the real duration reached the filter.
        row("fades", "clip",
            u"{\"videoCodec\":\"h264\","_qs + fast +
                u",\"fadeIn\":true,\"fadeOut\":true,\"fadeDuration\":0.5}"_qs,
            "f.mp4", "h264", "320x240", 2.0, "fade=t=out:st=1.500:d=0.5");
        // After the C++ and JSON escapes the text ends in C:\x with one backslash, next to a
        // percent sign, an apostrophe and %{pts}.
        row("text", "clip",
            u"{\"videoCodec\":\"h264\","_qs + fast + u",\"textOverlay\":\"50%: it's %{pts} C:\\\\x\"}"_qs,
            "text.mp4", "h264", "320x240", 2.0);
        row("lut", "clip", u"{\"videoCodec\":\"h264\","_qs + fast + u",\"lutPath\":\"$LUT\"}"_qs, "l.mp4",
            "h264", "320x240", 2.0);
        row("burned subtitles", "clip",
            u"{\"videoCodec\":\"h264\","_qs + fast + u",\"subtitlePath\":\"$SUBTITLES\"}"_qs, "sub.mp4",
            "h264", "320x240", 2.0);
        row("watermark", "clip",
            u"{\"videoCodec\":\"h264\","_qs + fast +
                u",\"watermarkPath\":\"$PICTURE\",\"watermarkPosition\":\"bottomRight\",\"watermarkScale\":0.25}"_qs,
            "watermark.mp4", "h264", "320x240", 2.0);
        // Strength 20 is more than half the box height, 30 / 2 = 15, and the run must still
        // complete.
        row("smallest-box blur", "clip",
            u"{\"videoCodec\":\"h264\","_qs + fast +
                u",\"blurRegion\":{\"x\":20,\"y\":20,\"width\":54,\"height\":30,\"strength\":20}}"_qs,
            "blur.mp4", "h264", "320x240", 2.0);
        row("pixelate", "clip",
            u"{\"videoCodec\":\"h264\","_qs + fast +
                u",\"blurRegion\":{\"x\":100,\"y\":60,\"width\":120,\"height\":120,\"type\":\"pixelate\",\"strength\":12}}"_qs,
            "pixelate.mp4", "h264", "320x240", 2.0);
        // The 320x240 clip comes out 480 wide with its shape kept, 480 * 3 / 4 = 360. The -1 skips
        // the length check, here and for webp.
        row("gif", "clip", u"{\"outputFormat\":\"gif\",\"fps\":10}"_qs, "g.gif", "gif", "480x360", -1);
        row("webp", "clip", u"{\"outputFormat\":\"webp\",\"fps\":10}"_qs, "w.webp", "webp", "", -1);
        row("cover", "song", u"{\"coverImagePath\":\"$PICTURE\",\"crf\":40}"_qs, "cover.mp4", "h264",
            "1920x1080", 3.0);
        row("music", "clip", u"{\"musicPath\":\"$SONG\",\"fadeSeconds\":0.5}"_qs, "music.mp4", "h264",
            "320x240", 2.0);
        row("hdr to sdr", "hdr",
            u"{\"outputFormat\":\"mkv\",\"videoCodec\":\"h264\","_qs + fast + u",\"hdrToSdr\":true}"_qs,
            "sdr.mkv", "h264", "320x240", 2.0);
        // The height stays and the width grows to an even number: 480 * 16 / 9 = 853.3 gives 854,
        // and in the portrait row 640 * 16 / 9 = 1137.8 gives 1138.
        row("letterbox 4:3", "4x3", u"{\"videoCodec\":\"h264\","_qs + fast + u",\"letterbox\":\"16:9\"}"_qs,
            "lb.mp4", "h264", "854x480", 2.0);
        row("letterbox portrait", "portrait",
            u"{\"videoCodec\":\"h264\","_qs + fast + u",\"letterbox\":\"16:9\"}"_qs, "lp.mp4", "h264",
            "1138x640", 2.0);
        row("loudness", "clip", u"{\"outputFormat\":\"m4a\",\"audioCodec\":\"aac\",\"normalize\":true}"_qs,
            "n.m4a", "aac", "", 2.0);
    }
    void families() {
        QFETCH(QString, input);
        QFETCH(QString, json);
        QFETCH(QString, output);
        QFETCH(QString, codec);
        QFETCH(QString, size);
        QFETCH(double, seconds);
        QFETCH(QString, logHas);
        const FamilyInputs& inputs = familyInputs();
        ConversionRunFixture fixture;
        const ConversionConfig config = ConversionConfig::fromJsonString(inputs.config(json));
        const auto run = fixture.convert(fixture.job(config, inputs.named(input), output));
        QCOMPARE(run->ending(), u"completed"_qs);
        const QString path = fixture.path(output);
        // A row without a size is an audio output, so its audio stream is looked up. Webp is the
        // exception: a picture whose size the row leaves open.
        const Json stream = familyStream(path, size.isEmpty() && codec != u"webp"_qs ? "audio" : "video");
        QCOMPARE(QString::fromStdString(stream.value("codec_name", std::string())), codec);
        if (!size.isEmpty())
            QCOMPARE(u"%1x%2"_qs.arg(stream.value("width", 0)).arg(stream.value("height", 0)), size);
        // A quarter of a second leaves room for frame and audio packet boundaries, yet still tells
        // a 1.0 s result from a 2.0 s one.
        if (seconds > 0)
            QVERIFY2(std::abs(playedSeconds(path) - seconds) < 0.25,
                     qPrintable(QString::number(playedSeconds(path))));
        if (!logHas.isEmpty())
            QVERIFY(fixture.repository->getJobLog(u"job"_qs).value_or(QString()).contains(logHas));
        // Codec, size and length say nothing about what was drawn, so these rows also leave a
        // still. Blanks in the tag become underscores, as in conversion_burned_subtitles.png.
        if (QStringList{u"text"_qs, u"watermark"_qs, u"smallest-box blur"_qs, u"pixelate"_qs,
                        u"burned subtitles"_qs}
                .contains(QString::fromUtf8(QTest::currentDataTag())))
            grabFamilyFrame(
                path, QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    }

    // The escaped text draws exactly what a text file holding it draws.
    void drawnTextMatchesTheTextFile_data() {
        // The rows hold characters with a meaning in filter syntax or text expansion. A trailing
        // backslash, for one, could swallow the separator after the text.
        QTest::addColumn<QString>("text");
        QTest::newRow("percent") << u"50%: it's fine"_qs;
        QTest::newRow("windows path") << u"C:\\path\\x"_qs;
        QTest::newRow("separators") << u"a,b;c[d]=e"_qs;
        QTest::newRow("expansion") << u"%{pts}"_qs;
        QTest::newRow("trailing backslash") << u"trail\\"_qs;
        QTest::newRow("apostrophes") << u"o'neil's"_qs;
    }
    void drawnTextMatchesTheTextFile() {
        QFETCH(QString, text);
        const FamilyInputs& inputs = familyInputs();
        ConversionRunFixture fixture;
        ConversionConfig config;
        config.textOverlay = text;
        config.outputFormat = OutputFormat::mkv;
        // Builds arguments without running a conversion. The filter is the item right after -vf,
        // so the overlay must have produced that flag.
        const QStringList args =
            FFmpegCommandBuilder().buildArgs(config, std::nullopt, inputs.clip, fixture.path(u"x.mkv"_qs));
        const QString drawtext = args.at(args.indexOf(u"-vf"_qs) + 1);
        const QString file = fixture.path(u"text.txt"_qs);
        writeFile(file, text.toUtf8());
        // Only the source of the text changes; the other drawtext options stay equal. This needs
        // :text= to stand before :fontsize=, and the fixture's path, put in unescaped, to hold no
        // character special to filters.
        QString byFile = drawtext;
        const qsizetype from = byFile.indexOf(u":text="_qs);
        const qsizetype to = byFile.indexOf(u":fontsize="_qs);
        byFile.replace(from, to - from, u":textfile="_qs + file);
        // Renders one frame on plain blue, so only the filter shapes the picture. If ffmpeg writes
        // no file, the image is null.
        const auto still = [&](const QString& filter, const QString& name) {
            const QString png = fixture.path(name);
            runTool(u"ffmpeg"_qs,
                    {u"-nostdin"_qs, u"-y"_qs, u"-loglevel"_qs, u"error"_qs, u"-f"_qs, u"lavfi"_qs, u"-i"_qs,
                     u"color=c=blue:size=320x120"_qs, u"-vf"_qs, filter, u"-frames:v"_qs, u"1"_qs, png});
            return QImage(png);
        };
        const QImage drawn = still(drawtext, u"drawn.png"_qs);
        // Must come before the comparison, because two failed renders would be two null images and
        // count as equal.
        QVERIFY(!drawn.isNull());
        // The null filter passes the frame through unchanged, so this proves that text was drawn
        // and the match below is not between two bare frames.
        QVERIFY(drawn != still(u"null"_qs, u"plain.png"_qs));
        QCOMPARE(drawn, still(byFile, u"file.png"_qs));
    }
};

KORVEL_TEST_CLASS(ConversionFamiliesTest);
#include "tst_conversion_families.moc"
