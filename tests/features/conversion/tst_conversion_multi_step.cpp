/*
 * Drives the conversion repository through stabilising, joining, cross-fading, subtitle muxing,
 * splitting and extracting, and inspects the files and events that come out. Most tests take short
 * clips from mergeInputs(), start a job through runOperation() and let record() wait for its end
 * while it collects progress events. Each test makes its own ConversionRunFixture, whose folder
 * holds the output and the working folders, so leftovers can be looked for there. Successful runs
 * are checked by probing the output, refused ones by their exact failure text. The cancel tests
 * start their job directly, because record() would return only after the job had ended.
 */
#include "conversion_run_fixture.h"
#include "features/conversion/domain/split_output_names.h"
#include "features/conversion/domain/subtitle_lines.h"
#include "support/task_wait.h"
#include "support/screenshot_folder.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// A piece of a JSON object without its braces, so that it can follow another key or stand alone
// inside "{%1}".
const QString kFast = u"\"encoderPreset\":\"ultrafast\",\"crf\":35"_qs;

// With -g 25 and clips of 25 frames a second, keyframes are at most one second apart. A stream
// copy can start cleanly only at a keyframe, so this bounds how far a cut may drift.
QStringList x264() {
    return {u"-c:v"_qs, u"libx264"_qs, u"-preset"_qs, u"ultrafast"_qs, u"-pix_fmt"_qs, u"yuv420p"_qs, u"-g"_qs, u"25"_qs};
}

// The order of the arguments matters: ffmpeg applies options to the next file on its command line,
// so the sources come first and the encoder options after them, where they belong to the output.
// Without sound the clip has no audio stream at all, not a quiet one.
QString sizedClip(const QString& folder, const QString& name, const QString& size, int seconds, bool sound) {
    QStringList encode{u"-f"_qs, u"lavfi"_qs, u"-i"_qs,
                       u"testsrc2=size=%1:rate=25:duration=%2"_qs.arg(size).arg(seconds)};
    if (sound)
        encode += testAudio(seconds);
    encode += x264();
    if (sound)
        encode += QStringList{u"-c:a"_qs, u"aac"_qs};
    return makeClip(folder, name, encode, seconds);
}

// Inputs made once for the whole program.
struct MergeInputs {
    // Removes the clips when it is destroyed. The one instance is a function static, so that
    // happens as the program exits and the paths below stay valid in every test.
    QTemporaryDir dir;
    QString ten, four, eight, small, silent, withSubtitles, srt;

    MergeInputs() {
        const QString d = dir.path();
        ten = sizedClip(d, u"ten.mp4"_qs, u"320x240"_qs, 10, true);
        four = sizedClip(d, u"four.mp4"_qs, u"320x240"_qs, 4, true);
        eight = sizedClip(d, u"eight.mp4"_qs, u"320x240"_qs, 8, true);
        small = sizedClip(d, u"small.mp4"_qs, u"160x120"_qs, 4, true);
        silent = sizedClip(d, u"silent.mp4"_qs, u"320x240"_qs, 6, false);
        // The apostrophe is part of the test: the mux rows pass this path on, so it has to survive
        // any quoting on the way to ffmpeg.
        srt = QDir(d).filePath(u"it's.srt"_qs);
        writeFile(srt, "1\n00:00:00,500 --> 00:00:01,500\nHello\n\n2\n00:00:02,000 --> 00:00:03,000\nWorld\n");
        withSubtitles = QDir(d).filePath(u"subbed.mkv"_qs);
        // Both inputs are mapped whole, so the clip's video and sound come first and the text
        // becomes the only subtitle stream. The later -c:s overrides the general copy for that
        // stream alone.
        runTool(u"ffmpeg"_qs, {u"-nostdin"_qs, u"-y"_qs, u"-loglevel"_qs, u"error"_qs, u"-i"_qs, four, u"-i"_qs,
                               srt, u"-map"_qs, u"0"_qs, u"-map"_qs, u"1"_qs, u"-c"_qs, u"copy"_qs,
                               u"-c:s"_qs, u"srt"_qs, withSubtitles});
    }

    // An unknown name gives an empty path, not an error, so a new clip must be added to this table
    // too. refusals() handles its invented names before it calls this.
    QString named(const QString& name) const {
        const QHash<QString, QString> inputs{{u"ten"_qs, ten},       {u"four"_qs, four},
                                             {u"eight"_qs, eight},   {u"small"_qs, small},
                                             {u"silent"_qs, silent}, {u"subbed"_qs, withSubtitles}};
        return inputs.value(name);
    }
    // Keeps order and repeats, which decide what a merge contains.
    QStringList named(const QStringList& names) const {
        QStringList paths;
        for (const QString& name : names)
            paths << named(name);
        return paths;
    }
};

// The clips are made on the first call, so a run of splitPieceNames alone encodes nothing.
MergeInputs& mergeInputs() {
    static MergeInputs inputs;
    return inputs;
}

// Returned by value, so callers can loop over the result directly: the temporary lives until the
// loop ends.
Json streamsOf(const QString& path) {
    return Json::parse(probeJson(path).toStdString())["streams"];
}

// The comparison is by text, since value() gives a std::string. A stream without a codec_type
// reads as empty and is not counted.
int countStreams(const QString& path, const char* type) {
    int n = 0;
    for (const Json& stream : streamsOf(path))
        n += stream.value("codec_type", std::string()) == type ? 1 : 0;
    return n;
}

ConversionConfig configOf(const QString& json) {
    return ConversionConfig::fromJsonString(json);
}

// Runs one repository operation to its end and records what it said.
std::shared_ptr<RecordedEvents>
record(const std::function<std::shared_ptr<ConversionRun>(ConversionSink)>& start) {
    // The sink holds its own share of the record, so an event that arrives after this function has
    // returned still has somewhere to go.
    auto recorded = std::make_shared<RecordedEvents>();
    recorded->run = start([recorded](const ConversionProgress& event) { recorded->events.append(event); });
    // The QTRY macro returns without a value when it fails, which this function's return type
    // forbids, hence the void lambda called on the spot. A timeout marks the test as failed but
    // leaves only the lambda, so the caller still gets the record, with a run that has not ended.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(recorded->run->hasEnded(), 300'000); }();
    return recorded;
}

// A folder that does not exist lists as empty, so this also holds for jobs refused before any
// working folder was made.
QStringList workspacesIn(const ConversionRunFixture& fixture) {
    return QDir(fixture.path(u"cache/tmp"_qs)).entryList({u"kvl_job_*"_qs}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// Maps an operation name from a test row to a repository call. Stabilise, mux and the splits read
// only inputs[0], so their list must not be empty; concat and cross-fade take the list as it is,
// even empty. The lambdas may capture by reference because record() calls them before it returns.
std::shared_ptr<RecordedEvents> runOperation(ConversionRunFixture& f, const QString& operation,
                                             const QStringList& inputs, const ConversionConfig& config,
                                             const QString& output) {
    ConversionRepositoryImpl& repo = *f.repository;
    const QString out = f.path(output);
    if (operation == u"stabilise"_qs)
        return record([&](ConversionSink sink) { return repo.stabilizeFile(f.job(config, inputs[0], output), sink); });
    if (operation == u"concat"_qs)
        return record([&](ConversionSink sink) {
            return repo.concatFiles(config, inputs, u"job-merge"_qs, out, std::nullopt, sink);
        });
    if (operation == u"cross-fade"_qs)
        return record([&](ConversionSink sink) {
            return repo.concatWithTransitions(config, inputs, u"job-fade"_qs, out, 2.0, sink);
        });
    if (operation == u"mux"_qs)
        return record([&](ConversionSink sink) {
            return repo.muxSubtitleTracks(config, std::nullopt, inputs[0], u"job-mux"_qs, out, sink);
        });
    if (operation == u"segments"_qs || operation == u"frames"_qs)
        return record([&](ConversionSink sink) {
            // The 3 is the interval in seconds. The png format is passed for segments as well, yet
            // the segments row still expects an mp4 piece.
            return repo.splitVideo(std::nullopt, inputs[0], 3, u"job-split"_qs, out, operation == u"frames"_qs,
                                   u"png"_qs, sink);
        });
    // Ends the whole program, so a mistyped operation in a row cannot pass unnoticed, and no
    // return value is needed here.
    qFatal("unknown operation");
}

} // namespace

// The engine's operations of several ffmpeg runs or several inputs, on real
// ffmpeg with clips it made.
class ConversionMultiStepTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void operations_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("output");
        // Zero means that the length is not checked, as for the splits, whose output is a folder.
        QTest::addColumn<double>("seconds");
        // Read by its form: "audio" asks for exactly one audio stream, a value ending in x240 is
        // the frame size, for a mux it is the subtitle codec, and otherwise the first file name in
        // the output folder.
        QTest::addColumn<QString>("check");
        const auto row = [](const char* tag, const char* operation, QStringList inputs, QString json,
                            const char* output, double seconds, const char* check) {
            QTest::newRow(tag) << QString::fromUtf8(operation) << inputs << json << QString::fromUtf8(output)
                               << seconds << QString::fromUtf8(check);
        };
        row("stabilise", "stabilise", {u"four"_qs}, u"{\"videoCodec\":\"h264\","_qs + kFast + u"}"_qs, "st.mp4",
            4.0, "320x240");
        // Lengths add up, 4 + 8 = 12. The two clips were encoded with the same settings, so their
        // streams can be joined without re-encoding.
        row("concat copy", "concat", {u"four"_qs, u"eight"_qs},
            u"{\"videoCodec\":\"copy\",\"audioCodec\":\"copy\"}"_qs, "cc.mp4", 12.0, "320x240");
        // The second clip is 160x120, and the result must keep the size of the first.
        row("concat filter, mixed sizes", "concat", {u"four"_qs, u"small"_qs},
            u"{\"videoCodec\":\"h264\","_qs + kFast + u"}"_qs, "cm.mp4", 8.0, "320x240");
        // The 6 second clip has no audio stream, yet the joined 10 seconds must still carry one.
        row("concat filter, a silent input", "concat", {u"four"_qs, u"silent"_qs},
            u"{\"videoCodec\":\"h264\","_qs + kFast + u"}"_qs, "cs.mp4", 10.0, "audio");
        // Each cross-fade overlaps its neighbours by 2 seconds, and three clips have two of them:
        // 10 + 4 + 8 - 2 * 2 = 18.
        row("cross-fade", "cross-fade", {u"ten"_qs, u"four"_qs, u"eight"_qs},
            u"{\"videoCodec\":\"h264\","_qs + kFast + u"}"_qs, "xf.mp4", 18.0, "audio");
        // One overlap: 4 + 6 - 2 = 8.
        row("cross-fade, a silent input", "cross-fade", {u"four"_qs, u"silent"_qs},
            u"{\"videoCodec\":\"h264\","_qs + kFast + u"}"_qs, "xs.mp4", 8.0, "audio");
        // One track comes from inside the input and one from a separate file. $SRT holds the place
        // of a path that is known only once the clips exist; operations() fills it in.
        const QString tracks = u"\"subtitleTracks\":[{\"sourceIndex\":0,\"language\":\"eng\"},"
                               "{\"filePath\":\"$SRT\",\"language\":\"fra\",\"title\":\"Commentary\"}]"_qs;
        // MP4 stores text subtitles as mov_text, while the Matroska row below expects subrip for
        // the same tracks.
        row("subtitle mux into mp4", "mux", {u"subbed"_qs}, u"{\"outputFormat\":\"mp4\","_qs + tracks + u"}"_qs,
            "mux.mp4", 4.0, "mov_text");
        row("subtitle mux into mkv", "mux", {u"subbed"_qs}, u"{\"outputFormat\":\"mkv\","_qs + tracks + u"}"_qs,
            "mux.mkv", 4.0, "subrip");
        row("segments", "segments", {u"ten"_qs}, u"{}"_qs, "pieces", 0, "ten_segment_000.mp4");
        row("frames", "frames", {u"ten"_qs}, u"{}"_qs, "frames", 0, "ten_frame_0001.png");
    }
    void operations() {
        QFETCH(QString, operation);
        QFETCH(QStringList, inputs);
        QFETCH(QString, json);
        QFETCH(QString, output);
        QFETCH(double, seconds);
        QFETCH(QString, check);
        const MergeInputs& media = mergeInputs();
        ConversionRunFixture fixture;
        const ConversionConfig config = configOf(json.replace(u"$SRT"_qs, media.srt));
        const auto run = runOperation(fixture, operation, media.named(inputs), config, output);
        QCOMPARE(run->ending(), u"completed"_qs);
        // Progress has to start at 0 and never fall back, also where one job takes several ffmpeg
        // runs. The 1e-9 forgives rounding only.
        QCOMPARE(run->events.first().progress, 0.0);
        for (qsizetype i = 1; i < run->events.size(); ++i)
            QVERIFY(run->events[i].progress >= run->events[i - 1].progress - 1e-9);
        QVERIFY(workspacesIn(fixture).isEmpty());
        const QString path = fixture.path(output);
        // Streams are made of whole frames, 0.04 seconds each at this rate, so an exact length
        // cannot be expected. The 0.3 is still far below the 2 seconds that a missed cross-fade
        // would add.
        if (seconds > 0)
            QVERIFY2(std::abs(playedSeconds(path) - seconds) < 0.3, qPrintable(QString::number(playedSeconds(path))));
        if (check == u"audio"_qs) {
            QCOMPARE(countStreams(path, "audio"), 1);
        } else if (check.endsWith(u"x240"_qs)) {
            for (const Json& stream : streamsOf(path)) {
                if (stream.value("codec_type", std::string()) == "video")
                    QCOMPARE(u"%1x%2"_qs.arg(stream.value("width", 0)).arg(stream.value("height", 0)), check);
            }
        } else if (operation == u"mux"_qs) {
            // Gathers the languages in stream order, so the final comparison fails on a lost,
            // extra or swapped track as well as on a wrong tag.
            QStringList seen;
            for (const Json& stream : streamsOf(path)) {
                if (stream.value("codec_type", std::string()) != "subtitle")
                    continue;
                QCOMPARE(QString::fromStdString(stream.value("codec_name", std::string())), check);
                seen << QString::fromStdString(stream["tags"].value("language", std::string()));
            }
            QCOMPARE(seen, (QStringList{u"eng"_qs, u"fra"_qs}));
        } else {
            const QStringList pieces = QDir(path).entryList(QDir::Files, QDir::Name);
            // value(0) gives an empty string when the folder is empty, so the test fails with a
            // readable comparison and not an assertion in the list.
            QCOMPARE(pieces.value(0), check);
            // Cuts every 3 seconds in a 10 second clip start pieces at 0, 3, 6 and 9. Asking for
            // three leaves room for where the last one falls.
            QVERIFY(pieces.size() >= 3);
            QVERIFY(fixture.repository->getJobLog(u"job-split"_qs).value_or(QString()).contains(u"[segments: "_qs));
        }
        // Saves a picture for a person to look at. The first clip ends at 10 seconds and its fade
        // begins at 8, so second 9 is the middle of the blend. The two-clip row is kept out: its
        // result lasts only 8 seconds.
        if (operation == u"cross-fade"_qs && inputs.size() == 3) {
            const QString png = QDir(screenshotFolder()).filePath(u"conversion_cross_fade_middle.png"_qs);
            runTool(u"ffmpeg"_qs, {u"-nostdin"_qs, u"-y"_qs, u"-loglevel"_qs, u"error"_qs, u"-ss"_qs, u"9"_qs,
                                   u"-i"_qs, path, u"-frames:v"_qs, u"1"_qs, png});
        }
    }

    // Merges that cannot run say why before ffmpeg starts, and leave nothing.
    void refusals_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("failure");
        const QString copy = u"{\"videoCodec\":\"copy\",\"audioCodec\":\"copy\"}"_qs;
        QTest::newRow("concat of one file") << u"concat"_qs << QStringList{u"four"_qs} << copy
                                            << u"Need at least 2 files to concatenate"_qs;
        QTest::newRow("concat of none") << u"concat"_qs << QStringList{} << copy
                                        << u"Need at least 2 files to concatenate"_qs;
        QTest::newRow("cross-fade of one file") << u"cross-fade"_qs << QStringList{u"four"_qs} << copy
                                                << u"Need at least 2 files to concatenate"_qs;
        // The message carries the bare file name, not the folder it was looked for in.
        QTest::newRow("a missing input") << u"concat"_qs << QStringList{u"four"_qs, u"gone"_qs} << copy
                                         << u"Input file not found: gone.mp4"_qs;
        // The name reads as two lines, the second shaped like an entry in ffmpeg's concat list, so
        // it must be turned down and not written into one.
        QTest::newRow("a line break in a name") << u"concat"_qs << QStringList{u"four"_qs, u"broken"_qs} << copy
                                                << u"Concat error: Exception: Invalid argument: a file name holds a line "
                                                   "break: a\nfile 'x'.mp4"_qs;
        // The file exists, so it gets past a check for missing inputs and fails only when probed.
        QTest::newRow("an unprobeable cross-fade input")
            << u"cross-fade"_qs << QStringList{u"four"_qs, u"junk"_qs} << copy << u"Failed to probe junk.mp4"_qs;
    }
    void refusals() {
        QFETCH(QString, operation);
        QFETCH(QStringList, inputs);
        QFETCH(QString, json);
        QFETCH(QString, failure);
        const MergeInputs& media = mergeInputs();
        ConversionRunFixture fixture;
        QStringList paths;
        for (const QString& name : inputs) {
            // This path is deliberately never created.
            if (name == u"gone"_qs)
                paths << fixture.path(u"gone.mp4"_qs);
            else if (name == u"broken"_qs) {
                paths << fixture.path(u"a\nfile 'x'.mp4"_qs);
                // A copy of a good clip, so the name is the only thing that can be refused.
                QFile::copy(media.four, paths.last());
            } else if (name == u"junk"_qs) {
                paths << fixture.path(u"junk.mp4"_qs);
                writeFile(paths.last(), "not a video");
            } else {
                paths << media.named(name);
            }
        }
        const auto run = runOperation(fixture, operation, paths, configOf(json), u"out.mp4"_qs);
        // Comparing with a list of one also rules out a second failure event for the same job.
        QCOMPARE(run->failures(), QStringList{failure});
        QVERIFY(!QFileInfo::exists(fixture.path(u"out.mp4"_qs)));
        QVERIFY(workspacesIn(fixture).isEmpty());
    }

    // A thousand inputs join by copy one after another; a re-encoding merge
    // would open them all at once and is refused before anything runs.
    void aThousandInputs_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("failure");
        // An empty failure text marks the row that must succeed.
        QTest::newRow("copy") << u"concat"_qs << u"{\"videoCodec\":\"copy\",\"audioCodec\":\"copy\"}"_qs
                              << QString();
        const QString refused = u"Too many files to re-encode in one merge: 1000 (at most 100)"_qs;
        // The settings name no codec, and that already counts as re-encoding.
        QTest::newRow("re-encode") << u"concat"_qs << u"{%1}"_qs.arg(kFast) << refused;
        QTest::newRow("cross-fade") << u"cross-fade"_qs << u"{%1}"_qs.arg(kFast) << refused;
    }
    void aThousandInputs() {
        QFETCH(QString, operation);
        QFETCH(QString, json);
        QFETCH(QString, failure);
        ConversionRunFixture fixture;
        // One small clip is encoded and then copied, which gives a thousand separate files without
        // a thousand encodes.
        const QString clip = sizedClip(fixture.dir.path(), u"clip.mp4"_qs, u"160x120"_qs, 1, true);
        QStringList inputs;
        for (int i = 0; i < 1000; ++i) {
            inputs << fixture.path(u"in%1.mp4"_qs.arg(i));
            QVERIFY(QFile::copy(clip, inputs.last()));
        }
        const QString out = fixture.path(u"out.mp4"_qs);
        // The concat rows call the repository themselves because runOperation() passes no
        // duration, and here 1000 clips of one second give 1000 seconds.
        const auto run =
            operation == u"concat"_qs
                ? record([&](ConversionSink sink) {
                      return fixture.repository->concatFiles(configOf(json), inputs, u"job-merge"_qs, out,
                                                             std::chrono::seconds(1000), sink);
                  })
                : runOperation(fixture, operation, inputs, configOf(json), u"out.mp4"_qs);
        // Checked ahead of the branch, so it covers the refused merges and the finished one.
        QVERIFY(workspacesIn(fixture).isEmpty());
        if (!failure.isEmpty()) {
            QCOMPARE(run->failures(), QStringList{failure});
            QVERIFY(!QFileInfo::exists(out));
            return;
        }
        QCOMPARE(run->ending(), u"completed"_qs);
        // Small differences add up over the joins: 30 seconds across 1000 clips allows 0.03
        // seconds for each.
        QVERIFY2(std::abs(playedSeconds(out) - 1000.0) < 30.0, qPrintable(QString::number(playedSeconds(out))));
    }

    void splitRefusesAFolderThatHoldsFiles() {
        const MergeInputs& media = mergeInputs();
        ConversionRunFixture fixture;
        const QString folder = fixture.path(u"pieces"_qs);
        QDir().mkpath(folder);
        writeFile(QDir(folder).filePath(u"mine.txt"_qs), "keep me");
        // The empty config is never used, since a split takes none.
        const auto run = runOperation(fixture, u"segments"_qs, {media.ten}, {}, u"pieces"_qs);
        QCOMPARE(run->failures(), QStringList{u"Could not prepare split output folder: not empty"_qs});
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{u"mine.txt"_qs});
        // This folder has not been created, so the refusal comes from the interval of 0 and not
        // from the folder's contents.
        const auto zero = record([&](ConversionSink sink) {
            return fixture.repository->splitVideo(std::nullopt, media.ten, 0, u"job-split"_qs,
                                                  fixture.path(u"other"_qs), false, std::nullopt, sink);
        });
        QCOMPARE(zero->failures(),
                 QStringList{u"Video split error: Exception: Invalid argument: the interval must be at least 1 second"_qs});
    }

    // A failed split's clean-up takes only the names the split writes.
    void splitPieceNames() {
        const SplitOutputNames segments{u"/v/movie.mp4"_qs, false, std::nullopt};
        QCOMPARE(segments.pattern(), u"movie_segment_%03d.mp4"_qs);
        QVERIFY(segments.isPiece(u"movie_segment_000.mp4"_qs));
        // %03d sets a least width, not a fixed one: after piece 999 the numbers grow to four
        // digits and must still be recognised.
        QVERIFY(segments.isPiece(u"movie_segment_1234.mp4"_qs));
        // These stand for a user's own file, a piece with something appended, a piece without
        // digits and the source video itself. Matching any of them would let the clean-up delete
        // it.
        for (const QString& other : {u"mine.txt"_qs, u"movie_segment_000.mp4.bak"_qs, u"movie_segment_ab.mp4"_qs,
                                     u"movie.mp4"_qs})
            QVERIFY2(!segments.isPiece(other), qPrintable(other));
        // A request for webp comes out as jpg, so only the jpg name counts as a piece.
        const SplitOutputNames frames{u"/v/clip.mov"_qs, true, u"webp"_qs};
        QCOMPARE(frames.pattern(), u"clip_frame_%04d.jpg"_qs);
        QVERIFY(frames.isPiece(u"clip_frame_0001.jpg"_qs));
        QVERIFY(!frames.isPiece(u"clip_frame_0001.png"_qs));
    }

    void muxRefusesMissingTracks() {
        const MergeInputs& media = mergeInputs();
        ConversionRunFixture fixture;
        const auto none = runOperation(fixture, u"mux"_qs, {media.four}, configOf(u"{}"_qs), u"m.mp4"_qs);
        QCOMPARE(none->failures(), QStringList{u"No subtitle tracks specified"_qs});
        const auto missing = runOperation(
            fixture, u"mux"_qs, {media.four},
            configOf(u"{\"subtitleTracks\":[{\"filePath\":\"/nowhere/a.srt\",\"language\":\"fra\"}]}"_qs),
            u"m.mp4"_qs);
        QCOMPARE(missing->failures(), QStringList{u"A subtitle file is missing"_qs});
        // The failure is the sole event, so not even a first progress report went out before the
        // tracks were checked.
        QCOMPARE(missing->events.size(), 1);
    }

    // A cancel in the first pass ends the run with "Cancelled" before the
    // second pass, and leaves no working files, output or child.
    void cancelDuringStabilisationLeavesNothing() {
        ConversionRunFixture fixture;
        // A minute at 1280x720 keeps the first pass busy long enough to be caught and cancelled.
        const QString input = sizedClip(fixture.dir.path(), u"long.mp4"_qs, u"1280x720"_qs, 60, true);
        auto recorded = std::make_shared<RecordedEvents>();
        recorded->run = fixture.repository->stabilizeFile(
            fixture.job(configOf(u"{\"videoCodec\":\"h264\"}"_qs), input, u"st.mp4"_qs, u"job-stab"_qs),
            [recorded](const ConversionProgress& event) { recorded->events.append(event); });
        // Waits for both the working folder and the detecting child. A cancel sent sooner could
        // land before the first pass and would not test its clean-up.
        QTRY_VERIFY_WITH_TIMEOUT(workspacesIn(fixture).size() == 1 && runningChildrenOf(u"vidstabdetect"_qs) == 1,
                                 60'000);
        fixture.repository->cancelConversion(u"job-stab"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(recorded->run->hasEnded(), 30'000);
        QCOMPARE(recorded->ending(), u"Cancelled"_qs);
        QVERIFY(workspacesIn(fixture).isEmpty());
        QCOMPARE(runningChildrenOf(u"vidstabtransform"_qs), 0);
        QCOMPARE(runningChildrenOf(u"vidstabdetect"_qs), 0);
        QVERIFY(!QFileInfo::exists(fixture.path(u"st.mp4"_qs)));
        // The first pass fills the lower half of the progress range, so a value above 0.5 would
        // mean that the second pass had begun.
        for (const ConversionProgress& event : recorded->events)
            QVERIFY(event.progress <= 0.5);
    }

    // Working folders a crash left are removed when the engine is made.
    void leftWorkspacesGoAtStart() {
        ConversionRunFixture fixture;
        const QString left = fixture.path(u"cache/tmp/kvl_job_crashed_ab12cd"_qs);
        QDir().mkpath(left);
        writeFile(QDir(left).filePath(u"transforms_crashed.trf"_qs), "x");
        // Shows that the fixture's own engine, made before this folder, did not remove it, so its
        // absence later is due to the second engine.
        QVERIFY(QFileInfo::exists(QDir(left).filePath(u"transforms_crashed.trf"_qs)));
        ConversionDatasource restarted(
            conversionEngineServices(fixture.dir.path(), fixture.ffmpeg, fixture.gate, fixture.verdicts));
        QVERIFY(!QFileInfo::exists(left));
    }

    void extractions_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("written");
        QTest::newRow("subtitle track") << u"subtitles"_qs << qint64(0) << 0.0 << true;
        // The file has a single subtitle stream, so index 3 points past it. No path is expected
        // then, just as for a thumbnail at 60 seconds of a 4 second clip.
        QTest::newRow("subtitle track past the streams") << u"subtitles"_qs << qint64(3) << 0.0 << false;
        QTest::newRow("thumbnail") << u"thumbnail"_qs << qint64(0) << 1.5 << true;
        QTest::newRow("thumbnail past the end") << u"thumbnail"_qs << qint64(0) << 60.0 << false;
    }
    void extractions() {
        QFETCH(QString, kind);
        QFETCH(qint64, index);
        QFETCH(double, seconds);
        QFETCH(bool, written);
        const MergeInputs& media = mergeInputs();
        ConversionRunFixture fixture;
        const QString out = fixture.path(kind == u"subtitles"_qs ? u"x.srt"_qs : u"x.jpg"_qs);
        const std::optional<QString> path =
            kind == u"subtitles"_qs
                ? waitTask(fixture.repository->extractSubtitles(media.withSubtitles, u"job-x"_qs, out, index))
                : waitTask(fixture.repository->extractThumbnail(media.withSubtitles, u"job-x"_qs, out, seconds));
        QCOMPARE(path.has_value(), written);
        if (written) {
            QCOMPARE(*path, out);
            QVERIFY(QFileInfo(out).size() > 0);
        }
        // Both cues written by MergeInputs must come back out.
        if (kind == u"subtitles"_qs && written)
            QCOMPARE(parseSubtitles(QString::fromUtf8(readFile(out))).size(), 2);
    }

    // A cancel of an extraction's job ends it with nothing, its child gone.
    void cancelledExtractionGivesNothing() {
        // Declared before the fixture and so destroyed after it, which keeps the script in place
        // for as long as the fixture may use it.
        const QTemporaryDir tools;
        ConversionRunFixture fixture(standInFfmpeg(tools.path(), u"sleep 30\n"_qs));
        auto extraction = fixture.repository->extractSubtitles(mergeInputs().withSubtitles, u"job-c"_qs,
                                                               fixture.path(u"x.srt"_qs), 0);
        // The outer optional says whether the task has finished, the inner one whether it produced
        // a path.
        std::optional<std::optional<QString>> result;
        // The task and the pointer are passed as arguments, not captured. A coroutine keeps its
        // parameters in its own frame, while captures would vanish with this temporary lambda at
        // the end of the statement.
        auto waiting = [](auto task, auto* into) -> QCoro::Task<> { *into = co_await std::move(task); }(
                           std::move(extraction), &result);
        // The job must be running before it is cancelled, or there would be no child to stop.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.datasource->runner().isActive(u"job-c"_qs), 10'000);
        fixture.repository->cancelConversion(u"job-c"_qs);
        // The limit is shorter than the script's 30 seconds of sleep, so waiting for it to finish
        // by itself cannot pass.
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10'000);
        QVERIFY(!result->has_value());
        QCOMPARE(runningChildrenOf(u"sleep 30"_qs), 0);
    }
};

KORVEL_TEST_CLASS(ConversionMultiStepTest);
#include "tst_conversion_multi_step.moc"
