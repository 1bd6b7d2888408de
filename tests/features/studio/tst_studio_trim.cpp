/*
 * Checks the trim tool from pure range arithmetic up to files written by ffmpeg. Most tests are
 * data-driven: a slot ending in _data fills a table, and Qt Test runs the slot of the same name
 * once per row. The arithmetic, graph and configuration tests start no process and use made-up
 * media details, while the last three tests generate clips in a shared temporary directory,
 * convert them and measure the result. Those three need ffmpeg and ffprobe on the search path.
 * Times are whole milliseconds, and a range's end is the first moment outside it.
 */
#include "features/conversion/data/long_filter_graphs.h"
#include "features/conversion/domain/ffmpeg_command_builder.h"
#include "features/studio/domain/studio_checks.h"
#include "features/studio/presentation/studio_tool_views.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

using Ranges = QList<MsRange>;

namespace {

// Seconds to milliseconds, fraction cut off after scaling: sec(3.5, 4) gives 3500 to 4000. Order
// and sign are not checked, so rows can build reversed or negative ranges on purpose.
MsRange sec(double a, double b) { return {qint64(a * 1000), qint64(b * 1000)}; }

// Builds the input by hand instead of probing a file, so the path need not exist. The duration and
// codec are what the caller claims; tests that do run ffmpeg must pass values that match the clip
// they made.
StudioInput probedInput(const QString& path, qint64 ms, bool video = true, bool audio = true,
                        const QString& audioCodec = QStringLiteral("aac")) {
    MediaInfo info;
    info.path = path;
    info.hasVideo = video;
    info.hasAudio = audio;
    info.audioCodec = audioCodec;
    info.duration = std::chrono::milliseconds(ms);
    return {path, 1, info};
}

// Succeeds only on a normal exit with code 0. A program that can't be started, crashes or runs
// past three minutes counts as a failure as well.
bool run(const QString& program, const QStringList& args, QByteArray* err = nullptr) {
    QProcess p;
    p.start(program, args);
    const bool ok = p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // Reading empties the process's buffer, so the text is kept once for both the caller and the
    // warning. The caller gets standard output first, then standard error.
    const QByteArray stderrText = p.readAllStandardError();
    if (err)
        *err = p.readAllStandardOutput() + stderrText;
    if (!ok)
        qWarning().noquote() << program << stderrText.right(800);
    return ok;
}

// Returns -1 when ffprobe fails, and 0 when its output doesn't parse as JSON. Both lie far outside
// the tolerances used below, so a failed probe can't pass for a right length.
double probedSeconds(const QString& path) {
    QByteArray out;
    if (!run("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "json", path}, &out))
        return -1;
    // ffprobe writes the duration as a JSON string, such as "7.500000", so it has to be read as
    // text and then converted; reading it as a number would give 0.
    return QJsonDocument::fromJson(out).object()["format"].toObject()["duration"].toString().toDouble();
}

} // namespace

// The trim tool's ranges, marks, graph and configurations, then real ffmpeg
// runs of both modes on clips ffmpeg makes, their lengths read by ffprobe.
class StudioTrimTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Files live in the temporary directory, which is deleted along with the test object.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A 10 s clip with a keyframe each second and a tone.
    bool makeClip(const QString& name, const QStringList& codecs, bool video = true) {
        // Order matters to ffmpeg: an option applies to the next file named. The length and codecs
        // come after both inputs and so shape the output. At 10 frames a second, "-g 10" allows at
        // most 10 frames between keyframes, which gives the one-second spacing.
        QStringList args{"-hide_banner", "-loglevel", "error", "-y"};
        if (video)
            args << "-f" << "lavfi" << "-i" << "testsrc=size=160x120:rate=10";
        args << "-f" << "lavfi" << "-i" << "sine=frequency=440:sample_rate=48000" << "-t" << "10" << codecs;
        if (video)
            args << "-g" << "10";
        return run("ffmpeg", args << "-shortest" << path(name));
    }

    // The input carries its full path, while the output is a bare name placed in the temporary
    // directory. No log level is set here, so that the log keeps ffmpeg's stream mapping, which a
    // test below searches. The input must have media details, as they are dereferenced unchecked.
    bool convert(const ConversionConfig& config, const StudioInput& in, const QString& out, QByteArray* log = nullptr) {
        const QStringList args = FFmpegCommandBuilder().buildArgs(config, in.mediaInfo->duration, in.path, path(out));
        return run("ffmpeg", QStringList{"-hide_banner", "-y"} + args, log);
    }

private Q_SLOTS:
    // Runs before the other slots; if it fails, Qt Test skips them rather than letting them write
    // to a directory that isn't there.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void mergeRanges_data() {
        QTest::addColumn<Ranges>("in");
        QTest::addColumn<Ranges>("out");
        // One range ends at 20000 and the other starts there, so nothing lies between them and
        // they become one. The input is out of order, so the merge has to sort as well.
        QTest::newRow("touching join") << Ranges{sec(20, 30), sec(10, 20)} << Ranges{sec(10, 30)};
        QTest::newRow("a millisecond apart stay two")
            << Ranges{sec(10, 20), {20001, 30000}} << Ranges{sec(10, 20), {20001, 30000}};
        // The range 2–3 lies inside 0–10 and must not pull the end back to 3; 9–12 then carries it
        // on to 12.
        QTest::newRow("nested and overlapping") << Ranges{sec(0, 10), sec(2, 3), sec(9, 12)} << Ranges{sec(0, 12)};
        QTest::newRow("empty and reversed dropped") << Ranges{sec(5, 5), sec(8, 6), sec(1, 2)} << Ranges{sec(1, 2)};
        QTest::newRow("none") << Ranges{} << Ranges{};
    }
    void mergeRanges() {
        QFETCH(Ranges, in);
        QFETCH(Ranges, out);
        // Kept to show that merging leaves the caller's list as it was, in order and content.
        const Ranges before = in;
        QCOMPARE(StudioTrim::mergeRanges(in), out);
        QCOMPARE(in, before);
    }

    // The kept intervals are what the cuts leave of 0 to the total length, in time order.
    void keptIntervals_data() {
        QTest::addColumn<Ranges>("cuts");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<Ranges>("kept");
        // Cuts that touch an edge leave no empty interval there: 0–5 and 55–60 out of 60 s give
        // just 5–55, without a 0–0 or 60–60 piece.
        QTest::newRow("both edges") << Ranges{sec(55, 60), sec(0, 5)} << qint64(60000) << Ranges{sec(5, 55)};
        QTest::newRow("covers all") << Ranges{sec(0, 60)} << qint64(60000) << Ranges{};
        // 50–90 shrinks to 50–60 and -5–1 to 0–1 before the rest is worked out, which leaves 1–50.
        QTest::newRow("past the end clamped") << Ranges{sec(50, 90), sec(-5, 1)} << qint64(60000) << Ranges{sec(1, 50)};
        QTest::newRow("wholly past the end") << Ranges{sec(70, 80)} << qint64(60000) << Ranges{sec(0, 60)};
        QTest::newRow("two in the middle")
            << Ranges{sec(10, 20), sec(30, 40)} << qint64(60000) << Ranges{sec(0, 10), sec(20, 30), sec(40, 60)};
    }
    void keptIntervals() {
        QFETCH(Ranges, cuts);
        QFETCH(qint64, total);
        QFETCH(Ranges, kept);
        QCOMPARE(StudioTrim::keptIntervals(cuts, total), kept);
    }

    void theCutGraphKeepsEachRangeAndJoinsThem_data() {
        QTest::addColumn<bool>("audio");
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("graph");
        // The strings are compared exactly, labels and order included. The filter concat expects
        // its inputs piece by piece, each piece's video before its sound, hence [v0][a0][v1][a1].
        // Trimming keeps the original timestamps, so each piece is reset to start at zero before
        // it is joined.
        QTest::newRow("both")
            << true << true
            << "[0:v]trim=start=0.000:end=5.000,setpts=PTS-STARTPTS[v0];[0:a]atrim=start=0.000:end=5.000,"
               "asetpts=PTS-STARTPTS[a0];[0:v]trim=start=8.000:end=10.000,setpts=PTS-STARTPTS[v1];"
               "[0:a]atrim=start=8.000:end=10.000,asetpts=PTS-STARTPTS[a1];[v0][a0][v1][a1]concat=n=2:v=1:a=1[outv][outa]";
        // Without sound the graph must not mention [0:a] or [outa], as ffmpeg would fail on a
        // stream the input lacks.
        QTest::newRow("silent video")
            << false << true
            << "[0:v]trim=start=0.000:end=5.000,setpts=PTS-STARTPTS[v0];[0:v]trim=start=8.000:end=10.000,"
               "setpts=PTS-STARTPTS[v1];[v0][v1]concat=n=2:v=1:a=0[outv]";
        QTest::newRow("sound alone")
            << true << false
            << "[0:a]atrim=start=0.000:end=5.000,asetpts=PTS-STARTPTS[a0];[0:a]atrim=start=8.000:end=10.000,"
               "asetpts=PTS-STARTPTS[a1];[a0][a1]concat=n=2:v=0:a=1[outa]";
    }
    void theCutGraphKeepsEachRangeAndJoinsThem() {
        QFETCH(bool, audio);
        QFETCH(bool, video);
        QFETCH(QString, graph);
        // The flags go in as audio, then video; swapped, the two one-sided rows would fail while
        // "both" still passed.
        QCOMPARE(StudioTrim::cutFilter({sec(0, 5), sec(8, 10)}, audio, video), graph);
        // A single range still passes through concat, so the output label [outa] exists whatever
        // the number of pieces. Milliseconds are padded to three decimals: 12 becomes 0.012, not
        // 0.12.
        QCOMPARE(StudioTrim::cutFilter({{12, 83450}}, true, false),
                 u"[0:a]atrim=start=0.012:end=83.450,asetpts=PTS-STARTPTS[a0];[a0]concat=n=1:v=0:a=1[outa]"_qs);
    }

    // The marks stay 200 ms apart where the length allows, clamped to it.
    void marks_data() {
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<MsRange>("before");
        QTest::addColumn<bool>("setStart");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<MsRange>("after");
        // The moved mark wins over the gap: 59900 + 200 would be 60100, so the end stops at 60000
        // and the marks stand only 100 ms apart.
        QTest::newRow("start near the end") << qint64(60000) << sec(0, 60) << true << qint64(59900) << MsRange{59900, 60000};
        // The start passes the end at 30000 and pushes it along to 40000 + 200.
        QTest::newRow("start past the end pushes it") << qint64(60000) << sec(0, 30) << true << qint64(40000)
                                                      << MsRange{40000, 40200};
        // The same rule at the other edge: 100 - 200 would be negative, so the start stops at 0.
        QTest::newRow("end near the start") << qint64(60000) << sec(0, 60) << false << qint64(100) << MsRange{0, 100};
        // The end lands before the start at 10000 and pulls it back to 5000 - 200.
        QTest::newRow("end pulls the start") << qint64(60000) << sec(10, 60) << false << qint64(5000) << MsRange{4800, 5000};
        QTest::newRow("past the length") << qint64(60000) << sec(0, 30) << false << qint64(99000) << sec(0, 60);
        QTest::newRow("negative") << qint64(60000) << sec(5, 30) << true << qint64(-4) << sec(0, 30);
        // A clip of 150 ms can't hold the gap at all; the end stays at the clip's length and the
        // start goes where it was asked.
        QTest::newRow("shorter than the gap") << qint64(150) << MsRange{0, 150} << true << qint64(100) << MsRange{100, 150};
    }
    void marks() {
        QFETCH(qint64, duration);
        QFETCH(MsRange, before);
        QFETCH(bool, setStart);
        QFETCH(qint64, to);
        QFETCH(MsRange, after);
        TrimOptions options;
        options.startMs = before.start;
        options.endMs = before.end;
        options = setStart ? StudioTrim::withStart(options, to, duration) : StudioTrim::withEnd(options, to, duration);
        // The extra parentheses are needed because the macro would otherwise split its arguments
        // at the comma inside the braces.
        QCOMPARE((MsRange{options.startMs, options.endMs}), after);
    }

    // One long scenario in which each step builds on the options the last one returned, so the
    // order of the calls matters.
    void cutsAreAddedMergedAndRemoved() {
        TrimOptions options = StudioTrim::withNewInput({}, 60000);
        options.cuts = {sec(1, 2)};
        // A new input drops the old cuts, which belonged to another clip, and opens the range to
        // the full length.
        options = StudioTrim::withNewInput(options, 60000);
        QCOMPARE(options.cuts, Ranges{});
        QCOMPARE(options.endMs, 60000);
        options = StudioTrim::withRange(options, 20000, 30000);
        // The token goes up when a mark moves, and the seek position follows that mark. When both
        // move, as here from 0–60 s to 20–30 s, the start is shown.
        QCOMPARE(options.seekToken, 1);
        QCOMPARE(options.seekMs, 20000);
        options = StudioTrim::withCutAdded(options);
        options = StudioTrim::withRange(options, 20000, 25000);
        // Only the end moved this time, so the seek goes to the end instead.
        QCOMPARE(options.seekMs, 25000);
        QCOMPARE(options.seekToken, 2);
        options = StudioTrim::withRange(options, 20000, 25000);
        // Setting the same range again moves nothing and must not ask for another seek.
        QCOMPARE(options.seekToken, 2);
        options = StudioTrim::withCutAdded(StudioTrim::withRange(options, 10000, 20000));
        // 10–20 touches the earlier cut 20–30 and merges into it. The range 20–25 was only
        // selected, never added as a cut.
        QCOMPARE(options.cuts, Ranges{sec(10, 30)});
        options = StudioTrim::withCutAdded(StudioTrim::withRange(options, 40000, 45000));
        // Too short to be a cut: nothing changes.
        options.endMs = options.startMs + 199;
        QCOMPARE(StudioTrim::withCutAdded(options).cuts, options.cuts);
        // There are two cuts by now, so 2 is one past the last index. It and -1 are ignored rather
        // than removing anything.
        QCOMPARE(StudioTrim::withCutRemoved(options, 2).cuts, options.cuts);
        QCOMPARE(StudioTrim::withCutRemoved(options, -1).cuts, options.cuts);
        QCOMPARE(StudioTrim::withCutRemoved(options, 0).cuts, Ranges{sec(40, 45)});
    }

    // The options are out of bounds on purpose: the start lies past the 60 s clip and the end lies
    // before the start. The view must clamp the start to 60000 and show a length of zero, not a
    // negative one.
    void theViewShowsTheCutsAndWhatRemains() {
        TrimOptions options;
        options.mode = TrimToolMode::cut;
        options.startMs = 70000;
        options.endMs = 5000;
        options.cuts = {sec(10, 20), sec(30, 40)};
        const StudioTrimView view = StudioToolViews::trim(options, probedInput("a.mp4", 60000));
        QCOMPARE(view.startMs, 60000.0);
        QCOMPARE(view.lengthText, u"0:00"_qs);
        QCOMPARE(view.cuts.size(), 2);
        QCOMPARE(view.cuts[0].label, u"0:10\u20130:20"_qs);
        QCOMPARE(StudioTrim::remainingMs(options.cuts, 60000), 40000);
        QVERIFY(!view.summary.isEmpty());
        QCOMPARE(view.actionKey, u"studio.trim.actionCut"_qs);
        // The cut reaches 30 s past the clip, yet what remains is 0 and not -30000.
        QCOMPARE(StudioTrim::remainingMs({sec(0, 90)}, 60000), 0);
    }

    // An empty refusal means the options pass. The suffix is checked even for refused options,
    // since it is worked out separately.
    void checks_data() {
        QTest::addColumn<TrimToolMode>("mode");
        QTest::addColumn<MsRange>("range");
        QTest::addColumn<Ranges>("cuts");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("suffix");
        // A cut is listed, but in keep mode it has no say in either the check or the suffix.
        QTest::newRow("keep") << TrimToolMode::keep << sec(2, 7) << Ranges{sec(1, 2)} << "" << "trimmed";
        QTest::newRow("keep too short") << TrimToolMode::keep << MsRange{59900, 60000} << Ranges{} << "studio.error.needRange"
                                        << "trimmed";
        // The mode alone doesn't give the suffix "cut": with an empty list it stays "trimmed".
        QTest::newRow("cut without cuts") << TrimToolMode::cut << sec(2, 7) << Ranges{} << "studio.error.needCut" << "trimmed";
        // The cut spans the whole 60 s given to the input below, so nothing would be left to
        // write.
        QTest::newRow("cut of everything") << TrimToolMode::cut << sec(2, 7) << Ranges{sec(0, 60)}
                                           << "studio.error.cutsCoverAll" << "cut";
        QTest::newRow("cut") << TrimToolMode::cut << sec(2, 7) << Ranges{sec(0, 5)} << "" << "cut";
    }
    void checks() {
        QFETCH(TrimToolMode, mode);
        QFETCH(MsRange, range);
        QFETCH(Ranges, cuts);
        QFETCH(QString, refusal);
        QFETCH(QString, suffix);
        StudioOptions options;
        options.trim = TrimOptions{range.start, range.end, mode, cuts};
        const std::optional<StudioRefusal> failed =
            StudioChecks::failedPrecondition(StudioToolId::trim, probedInput("a.mp4", 60000), options);
        // A null string equals an empty one in Qt, so no refusal matches the "" of the rows.
        QCOMPARE(failed ? failed->key : QString(), refusal);
        QCOMPARE(StudioChecks::suffixFor(StudioToolId::trim, options), suffix);
    }

    // The expected text lists container, video codec, audio codec, quality, preset and audio
    // bitrate, with "-" for a value not set, then the flags "trim" and "novideo" where they apply.
    void configurations_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("audio");
        QTest::addColumn<QString>("audioCodec");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("maps");
        const QStringList both{"-map", "[outv]", "-map", "[outa]"};
        QTest::newRow("keep mkv") << "a.mkv" << true << true << "aac" << false << "mkv copy copy - - - trim" << QStringList{};
        QTest::newRow("keep m4v") << "a.m4v" << true << true << "aac" << false << "mp4 h264 aac 20 veryfast 192 trim"
                                  << QStringList{};
        QTest::newRow("keep mp3") << "a.mp3" << false << true << "mp3" << false << "mp3 - copy - - - trim novideo"
                                  << QStringList{};
        // PCM has no tag in mp4's family: an .aiff's range goes into wav.
        QTest::newRow("keep aiff") << "a.aiff" << false << true << "pcm_s16be" << false
                                   << "wav - copy - - - trim novideo" << QStringList{};
        // A cut goes through a filter graph, and ffmpeg can't stream-copy what a filter puts out,
        // so the cut rows name real encoders where the keep rows may say copy.
        QTest::newRow("cut mp4") << "a.mp4" << true << true << "aac" << true << "mp4 h264 aac 20 veryfast 192" << both;
        QTest::newRow("cut webm") << "a.webm" << true << true << "opus" << true << "webm vp9 opus 31 veryfast 192"
                                  << both;
        // An audio codec is still set for a silent video, but only [outv] is mapped, so no sound
        // stream is asked for.
        QTest::newRow("cut silent video") << "a.mov" << true << false << "" << true << "mov h264 aac 20 veryfast 192"
                                          << QStringList{"-map", "[outv]"};
        QTest::newRow("cut wav") << "a.wav" << false << true << "pcm_s16le" << true << "wav - pcm - - - novideo"
                                 << QStringList{"-map", "[outa]"};
        QTest::newRow("cut m4b") << "a.m4b" << false << true << "aac" << true << "m4a - aac - - 192 novideo"
                                 << QStringList{"-map", "[outa]"};
    }
    void configurations() {
        QFETCH(QString, file);
        QFETCH(bool, video);
        QFETCH(bool, audio);
        QFETCH(QString, audioCodec);
        QFETCH(bool, cut);
        QFETCH(QString, expected);
        QFETCH(QStringList, maps);
        // Both modes get a range and a cut, so the rows also show that each mode ignores the
        // other's setting: a cut must not carry "trim", and a kept range must not carry a graph.
        TrimOptions options{2000, 7000, cut ? TrimToolMode::cut : TrimToolMode::keep, {sec(1, 2)}};
        const ConversionConfig c =
            StudioTrim::buildConfig(options, probedInput(file, 10000, video, audio, audioCodec));
        const auto opt = [](const auto& v) { return v ? QString::number(*v) : QStringLiteral("-"); };
        QStringList parts{toString(c.outputFormat), c.videoCodec ? toString(*c.videoCodec) : "-",
                          c.audioCodec ? toString(*c.audioCodec) : "-", opt(c.crf), c.encoderPreset.value_or("-"),
                          opt(c.audioBitrate)};
        if (c.trim)
            parts << "trim";
        if (c.removeVideo)
            parts << "novideo";
        QCOMPARE(parts.join(u' '), expected);
        if (cut) {
            // The first two extra arguments are the graph option and the graph itself, whose text
            // is tested above; the stream maps follow.
            QCOMPARE(c.extraArgs->mid(2), maps);
            QCOMPARE(c.extraArgs->first(), u"-filter_complex"_qs);
        } else {
            QCOMPARE(c.trim, (TrimRange{2000, 7000}));
            QVERIFY(!c.extraArgs);
        }
    }

    // Keep 0:02–0:07 on one-second keyframes is a stream copy of 5 s.
    void aKeptRangeIsCopied() {
        QVERIFY(makeClip("keep.mp4", {"-c:v", "libx264", "-c:a", "aac"}));
        // The path and the 10 s length match the clip just made, as nothing probes it here.
        const StudioInput in = probedInput(path("keep.mp4"), 10000);
        const ConversionConfig config = StudioTrim::buildConfig({2000, 7000, TrimToolMode::keep}, in);
        QByteArray log;
        QVERIFY(convert(config, in, "keep_trimmed.mp4", &log));
        // ffmpeg marks a copied stream with "(copy)" in its stream mapping. The length alone
        // wouldn't tell a copy from a new encode.
        QVERIFY2(log.contains("(copy)"), log.right(600).constData());
        // A copy can only begin cleanly at a keyframe, and 2 s is one. The tolerance leaves room
        // for one 100 ms video frame and the sound's packet size.
        QVERIFY(std::abs(probedSeconds(path("keep_trimmed.mp4")) - 5.0) < 0.15);
    }

    void cutsLeaveTheKeptLength_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("codecs");
        QTest::addColumn<bool>("video");
        QTest::newRow("mp4") << "cuts.mp4" << QStringList{"-c:v", "libx264", "-c:a", "aac"} << true;
        // No codec is named, so ffmpeg picks its default for wav, 16-bit PCM, which is what the
        // input below claims.
        QTest::newRow("wav") << "cuts.wav" << QStringList{} << false;
    }
    void cutsLeaveTheKeptLength() {
        QFETCH(QString, file);
        QFETCH(QStringList, codecs);
        QFETCH(bool, video);
        QVERIFY(makeClip(file, codecs, video));
        const StudioInput in = probedInput(path(file), 10000, video, true, video ? "aac" : "pcm_s16le");
        // 0–1, 3.5–4 and 9–10 s removed (the last cut ends past the clip): 7.5 s stay.
        const TrimOptions options{0, 0, TrimToolMode::cut, {sec(0, 1), sec(3.5, 4), sec(9, 12)}};
        // Kept are 1–3.5 s and 4–9 s, that is 2.5 + 5 s. Both marks stand at 0, which would be an
        // empty range in keep mode but doesn't matter to a cut.
        const ConversionConfig config = StudioTrim::buildConfig(options, in);
        const QString out = "cut_" + file;
        QVERIFY(convert(config, in, out));
        QVERIFY2(std::abs(probedSeconds(path(out)) - 7.5) <= 0.1, qPrintable(QString::number(probedSeconds(path(out)))));
    }

    // Two thousand kept ranges make a graph longer than one argument may be
    // (the sound's alone is 130 KB); it reaches ffmpeg as a script file and
    // the run still ends whole.
    void aGraphTooLongForOneArgumentRunsFromAFile() {
        QVERIFY(makeClip("many.wav", {}, false));
        const StudioInput in = probedInput(path("many.wav"), 10000, false, true, "pcm_s16le");
        TrimOptions options{0, 0, TrimToolMode::cut, {}};
        // Each 5 ms step loses its first 2 ms: 0–2, 5–7 and so on to 9995–9997. The first cut
        // starts at 0 and the last kept piece, 9997–10000, ends with the clip, so exactly 2000
        // pieces of 3 ms are kept, not 2001.
        for (qint64 i = 0; i < 2000; ++i)
            options.cuts.append({i * 5, i * 5 + 2});
        const ConversionConfig config = StudioTrim::buildConfig(options, in);
        QCOMPARE(StudioTrim::keptIntervals(options.cuts, 10000).size(), 2000);
        const QStringList args = FFmpegCommandBuilder().buildArgs(config, in.mediaInfo->duration, in.path, path("many_cut.wav"));
        // Guards the test itself: if the graph were short enough for one argument, the checks
        // after this would prove nothing.
        QVERIFY(LongFilterGraphs::anyTooLong(args));
        // Holds the script file and must outlive the ffmpeg run below, which reads the graph from
        // it.
        QTemporaryDir graphs;
        const QStringList spilled = LongFilterGraphs::spilled(args, graphs.path());
        QVERIFY(!LongFilterGraphs::anyTooLong(spilled));
        QVERIFY(spilled.contains(u"-filter_complex_script"_qs));
        // The list is searched for whole arguments, so the longer script option doesn't count as a
        // match here.
        QVERIFY(!spilled.contains(u"-filter_complex"_qs));
        for (const QString& a : spilled)
            QVERIFY(a.size() < 4096);
        QVERIFY(run("ffmpeg", QStringList{"-hide_banner", "-y", "-loglevel", "error"} + spilled));
        // 10 s less 2000 cuts of 2 ms.
        QVERIFY2(std::abs(probedSeconds(path("many_cut.wav")) - 6.0) <= 0.15,
                 qPrintable(QString::number(probedSeconds(path("many_cut.wav")))));
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so its generated moc code has to be
// included after it, or the build fails to link.
KORVEL_TEST_CLASS(StudioTrimTest);
#include "tst_studio_trim.moc"
