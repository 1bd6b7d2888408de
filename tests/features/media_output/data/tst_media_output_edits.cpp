/*
 * Runs content edits (trims and cuts) end to end with the real ffmpeg and ffprobe, then inspects
 * the resulting file, its subtitles and the journal. Most tests stage a clip and captions in a
 * temporary workspace, describe the edit in an EditCase, and pass the resulting bundle to runEdit.
 * That helper drives the service under a checkpoint lease and flattens what happened into an
 * Edited value, so a refused edit arrives as text to compare instead of an exception. Tests that
 * expect success therefore compare the failure text with an empty string before they touch the
 * journal or output, which are unset after a failure.
 */
#include "edit_fixture.h"
#include "features/media_output/data/media_output_checkpoint.h"
#include "service_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// One id can serve each run because every test gives runEdit a temporary workspace of its own.
constexpr qint64 kEditedDownload = 21;

// Filled step by step while the run proceeds, so a run that fails early keeps the defaults: an
// empty output, an invalid recovery and no journal. Dereference the journal only after checking
// that the failure is empty.
struct Edited {
    QString output;
    QString failure;
    MediaRecovery recovery = MediaRecovery::invalid;
    std::optional<Json> journal;
    QStringList warnings;
};

// Runs the bundle through its journal the way the download engine does.
Edited runEdit(const QString& workspace, const MediaSourceBundle& frozen,
               const QString& ffmpeg = QStringLiteral("/usr/bin/ffmpeg"),
               const QString& ffprobe = QStringLiteral("/usr/bin/ffprobe")) {
    // The world lives outside the try block so that its warnings can still be read after a failed
    // run. The coroutine below writes into these locals by reference, so it has to finish before
    // this function returns.
    Edited edited;
    const MediaOutputWorld world;
    try {
        waitTask(MediaOutputCheckpoint::withLease(
            workspace, kEditedDownload, [&](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
                // The bundle handed to the service is the one read back from the checkpoint, not
                // the caller's copy, so the edit works from what the journal stored. The
                // checkpoint must exist before it can be read, and processing is marked as begun
                // before the service starts.
                co_await c->create(frozen);
                const MediaSourceBundle bundle = co_await c->processingBundle();
                co_await c->beginProcessing();
                MediaOutputServiceOptions options;
                // The service gets the same checkpoint that holds the lease; without one it
                // refuses content edits, as the last test of this class shows.
                options.checkpoint = c;
                const auto service = world.service(ffmpeg, ffprobe, options);
                const MediaOutputUpdate update =
                    co_await service->processBundleWithProgress(bundle, workspace, {});
                co_await service->cancel();
                const MediaCheckpointOutcome outcome = update.toCheckpointOutcome(workspace);
                // The primary output, then the sidecars delivered beside it; an
                // edited file that needs nothing more is delivered itself.
                const std::optional<Json> base = co_await c->read();
                // The names come from the journal as it stands after processing. With an empty
                // outputs list the loop adds nothing, and the primary output alone is recorded as
                // verified.
                QStringList names;
                for (const Json& output : (*base)["outputs"])
                    names << jsonString(output["name"]);
                if (names.isEmpty())
                    names << outcome.primaryOutput;
                co_await c->recordVerifiedOutputs(names, outcome);
                // Recovery is asked for only after the outputs are recorded, so it judges a
                // finished run; the journal is read last to capture the final state.
                edited.output = QDir(workspace).filePath(outcome.primaryOutput);
                edited.recovery = co_await c->recover(workspace);
                edited.journal = co_await c->read();
            }));
    } catch (const DomainError& e) {
        // A DomainError is an expected way for an edit to end and becomes data. Exceptions of
        // unrelated types leave this function, which is why the test that expects a StateError
        // does not go through it.
        edited.failure = e.message();
    }
    edited.warnings = *world.warnings;
    return edited;
}

// Each cue of an SRT text as its start in milliseconds and its text.
QList<std::pair<int, QString>> cues(const QString& srt) {
    // Matches the time line and the first text line after it; further lines of the same cue are
    // ignored. The start time 00:01:02,500 becomes ((0 * 60 + 1) * 60 + 2) * 1000 + 500 = 62500.
    // Trimming the text also drops a carriage return before the line feed.
    static const QRegularExpression cue(
        QStringLiteral("(\\d\\d):(\\d\\d):(\\d\\d),(\\d\\d\\d) --> [^\\n]*\\n([^\\n]+)"));
    QList<std::pair<int, QString>> found;
    for (auto it = cue.globalMatch(srt); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        found.append(
            {((m.captured(1).toInt() * 60 + m.captured(2).toInt()) * 60 + m.captured(3).toInt()) * 1000 +
                 m.captured(4).toInt(),
             m.captured(5).trimmed()});
    }
    return found;
}

// Extracts the first subtitle stream as SRT on standard output. If ffmpeg fails or the file has no
// such stream, the text holds no cues, and the count check in expectCues reports it.
QString subtitleText(const QString& media) {
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), media,
                   QStringLiteral("-map"), QStringLiteral("0:s:0"), QStringLiteral("-f"),
                   QStringLiteral("srt"), QStringLiteral("-")});
    process.waitForFinished(60'000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The checks here return from this helper only. A mismatch marks the running test as failed, but
// the caller goes on with its next statement.
void expectCues(const QString& srt, const QList<std::pair<int, QString>>& expected) {
    const QList<std::pair<int, QString>> found = cues(srt);
    // The sizes must agree before the loop, since it indexes both lists with the same i.
    QVERIFY2(found.size() == expected.size(),
             qPrintable(QStringLiteral("subtitle cues lost or added on this ffmpeg: got %1, expected %2:\n%3")
                            .arg(found.size())
                            .arg(expected.size())
                            .arg(srt)));
    for (qsizetype i = 0; i < found.size(); ++i) {
        QCOMPARE(found[i].second, expected[i].second);
        // Texts must match exactly, while start times may drift by up to 60 ms: a cue expected at
        // 500 passes at 560 and fails at 561.
        QVERIFY2(qAbs(found[i].first - expected[i].first) <= 60, qPrintable(srt));
    }
}

} // namespace

// The clips are encoded once and copied into each workspace, so a test may overwrite its own copy
// without affecting the others. Q_OBJECT in a source file needs the moc include at the end of the
// file.
class TestMediaOutputEdits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the other slots, and skips them if a check fails here.
    void initTestCase() {
        QVERIFY(m_clips.isValid());
        m_clip = keyframedClip(m_clips.path());
        m_intraClip = keyframedClip(m_clips.path(), QStringLiteral("intra.mp4"), QStringLiteral("1"));
    }

    void aSegmentEditCutsOnKeyframesAndKeepsItsCues() {
        // The cut of 1.5 s to 2.5 s widens to the keyframes 1 s and 3 s: the
        // edit keeps 0-1 s and 3-5 s, and the cue at 3.5 s plays at 1.5 s.
        QTemporaryDir workspace;
        stage(workspace.path());
        EditCase edit;
        // Ranges are in microseconds, so this is 1.5 s to 2.5 s.
        edit.cuts = {MediaContentRange(1'500'000, 2'500'000)};
        const Edited edited = runEdit(workspace.path(), editBundle(workspace.path(), edit));
        QCOMPARE(edited.failure, QString());
        QCOMPARE(edited.warnings, QStringList());
        QCOMPARE(toString(edited.recovery), QStringLiteral("deliverVerifiedOutput"));
        const Json journal = *edited.journal;
        QCOMPARE(journal["version"].get<int>(), 4);
        QVERIFY(journal["editedBundle"].is_object());

        // ffprobe prints durations and chapter times as JSON strings, so they are fetched as text
        // and then converted. The expected length is 1 s + 2 s = 3 s, with slack for container and
        // audio frame rounding.
        const Json probe = Json::parse(probeJson(edited.output).toStdString());
        QVERIFY(qAbs(QString::fromStdString(probe["format"]["duration"].get<std::string>()).toDouble() -
                     3.0) < 0.25);
        // Both chapters survive the cut and have to meet at 1 s, the point where the two kept
        // segments join.
        const Json& chapters = probe["chapters"];
        QCOMPARE(chapters.size(), size_t(2));
        QVERIFY(qAbs(std::stod(chapters[0]["end_time"].get<std::string>()) - 1.0) < 0.1);
        QVERIFY(qAbs(std::stod(chapters[1]["start_time"].get<std::string>()) - 1.0) < 0.1);
        // The cue "two" starts at 2 s, inside the removed stretch from 1 s to 3 s, so it
        // disappears. "three" moves from 3.5 s to 1.5 s because 2 s were taken out before it.
        expectCues(subtitleText(edited.output),
                   {{500, QStringLiteral("one")}, {1500, QStringLiteral("three")}});

        // The edit's part files and concat list stay in its registered scratch.
        const QStringList scratch =
            QDir(workspace.path())
                .entryList({QStringLiteral(".media-output-edit-*")}, QDir::Dirs | QDir::Hidden);
        // The directory name starts with a dot, so it is listed only with the Hidden filter.
        // Checking for exactly one match also protects the call to first() below.
        QCOMPARE(scratch.size(), 1);
        const QDir edits(QDir(workspace.path()).filePath(scratch.first()));
        QVERIFY(edits.exists(QStringLiteral("part-0000.mp4")));
        QVERIFY(edits.exists(QStringLiteral("part-0001.mp4")));
        QFile list(edits.filePath(QStringLiteral("retained.ffconcat")));
        QVERIFY(list.open(QIODevice::ReadOnly));
        // Splitting after the final line feed yields an empty sixth element. The header plus a
        // file and a duration line for each of the two parts makes 1 + 2 * 2 = 5 real lines.
        const QList<QByteArray> lines = list.readAll().split('\n');
        QCOMPARE(lines.size(), 6); // five lines, each ending in a line feed
        QCOMPARE(lines[0], QByteArray("ffconcat version 1.0"));
        QCOMPARE(lines[1], QByteArray("file 'part-0000.mp4'"));
        QVERIFY(lines[2].startsWith("duration "));
    }

    void aSegmentEditThatStartsLateLeavesNoGap() {
        // Keeps 1-2 s and 4-5 s: two seconds, whatever lead-in the parts carry.
        QTemporaryDir workspace;
        stage(workspace.path());
        EditCase edit;
        // The selection drops the first second, and the cut of 2.5 s to 3.5 s widens to the
        // keyframes at 2 s and 4 s. That leaves 1 s before the cut and 1 s after it.
        edit.selection = MediaContentRange(kSecond, 5 * kSecond);
        edit.cuts = {MediaContentRange(2'500'000, 3'500'000)};
        const Edited edited = runEdit(workspace.path(), editBundle(workspace.path(), edit));
        QCOMPARE(edited.failure, QString());
        const Json probe = Json::parse(probeJson(edited.output).toStdString());
        const double duration =
            QString::fromStdString(probe["format"]["duration"].get<std::string>()).toDouble();
        // A gap at the start or at the join would lengthen the file, so the container duration
        // exposes it.
        QVERIFY2(qAbs(duration - 2.0) < 0.25, qPrintable(QString::number(duration)));
        const Json& chapters = probe["chapters"];
        QCOMPARE(chapters.size(), size_t(2));
        // The second chapter must cover just the second kept segment, from 1 s to 2 s on the new
        // timeline.
        QVERIFY(qAbs(std::stod(chapters[1]["start_time"].get<std::string>()) - 1.0) < 0.1);
        QVERIFY(qAbs(std::stod(chapters[1]["end_time"].get<std::string>()) - 2.0) < 0.15);
    }

    void aTrimCutsTheSelectionAndClipsSidecars() {
        QTemporaryDir workspace;
        stage(workspace.path());
        EditCase edit;
        // A selection without cuts keeps one continuous segment, and everything in it moves 1 s
        // earlier. The cue at 0.5 s falls away, 2 s becomes 1000 ms and 3.5 s becomes 2500 ms.
        edit.selection = MediaContentRange(kSecond, 4 * kSecond);
        edit.delivery = MediaSubtitleDelivery::sidecar;
        const Edited edited = runEdit(workspace.path(), editBundle(workspace.path(), edit));
        QCOMPARE(edited.failure, QString());
        // The edited bundle lists the media first and the clipped sidecar second, so the sidecar's
        // file name is taken from index 1 after the size check.
        const Json editedBundle = (*edited.journal)["editedBundle"];
        QCOMPARE(editedBundle["assets"].size(), size_t(2));
        const QString sidecar =
            QDir(workspace.path())
                .filePath(QString::fromStdString(editedBundle["assets"][1]["name"].get<std::string>()));
        QFile file(sidecar);
        QVERIFY(file.open(QIODevice::ReadOnly));
        expectCues(QString::fromUtf8(file.readAll()),
                   {{1000, QStringLiteral("two")}, {2500, QStringLiteral("three")}});
        const Json probe = Json::parse(probeJson(edited.output).toStdString());
        QVERIFY(qAbs(QString::fromStdString(probe["format"]["duration"].get<std::string>()).toDouble() -
                     3.0) < 0.25);
        QCOMPARE(probe["chapters"].size(), size_t(2));
    }

    // The kind column picks a branch in the test body, and the expected column is the full error
    // text. "everything" has no branch of its own and lands in the final else, so a new kind needs
    // a branch before that one.
    void editsThatCannotBeMadeAreRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("subtitle stream selected")
            << QStringLiteral("subtitle track")
            << QStringLiteral("Cannot verify selected content-edit streams");
        QTest::newRow("cut of everything")
            << QStringLiteral("everything") << QStringLiteral("Content edits remove the entire selection");
        QTest::newRow("two selected videos")
            << QStringLiteral("two videos")
            << QStringLiteral("Multiple video edit timelines are unsupported");
        QTest::newRow("missing stream")
            << QStringLiteral("missing") << QStringLiteral("Cannot verify selected content-edit streams");
    }
    void editsThatCannotBeMadeAreRefused() {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QTemporaryDir workspace;
        stage(workspace.path());
        EditCase edit;
        // This valid cut applies to the kinds that change the tracks, so their refusal comes from
        // the track selection and not from the ranges. The "everything" kind replaces it.
        edit.cuts = {MediaContentRange(1'500'000, 2'500'000)};
        const QString clip = QStringLiteral("clip.mp4");
        if (kind == QStringLiteral("subtitle track"))
            edit.tracks = {
                MediaSelectedTrack{clip, 0, MediaTrackType::video, QStringLiteral("v"), std::nullopt},
                MediaSelectedTrack{clip, 1, MediaTrackType::subtitle, QStringLiteral("s"), std::nullopt}};
        else if (kind == QStringLiteral("missing"))
            edit.tracks = {
                MediaSelectedTrack{clip, 0, MediaTrackType::video, QStringLiteral("v"), std::nullopt},
                MediaSelectedTrack{clip, 7, MediaTrackType::audio, QStringLiteral("a"), std::nullopt}};
        else if (kind == QStringLiteral("two videos")) {
            // Overwrites the staged clip with one that has three streams. The order of the -map
            // options fixes the indices the tracks below rely on: video 0, video 1 and audio 2.
            makeClip(workspace.path(), clip,
                     testVideo(5) + testVideo(5) + testAudio(5) +
                         QStringList{QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"),
                                     QStringLiteral("1"), QStringLiteral("-map"), QStringLiteral("2"),
                                     QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                     QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                                     QStringLiteral("-c:a"), QStringLiteral("aac")},
                     5);
            edit.tracks = {
                MediaSelectedTrack{clip, 0, MediaTrackType::video, QStringLiteral("v0"), std::nullopt},
                MediaSelectedTrack{clip, 1, MediaTrackType::video, QStringLiteral("v1"), std::nullopt},
                MediaSelectedTrack{clip, 2, MediaTrackType::audio, QStringLiteral("a"), std::nullopt}};
        } else
            edit.cuts = {MediaContentRange(0, 6 * kSecond)};
        const Edited edited = runEdit(workspace.path(), editBundle(workspace.path(), edit));
        QCOMPARE(edited.failure, expected);
        // Nothing half-made is left outside the edit's registered scratch.
        QCOMPARE(QDir(workspace.path()).entryList({QStringLiteral("*.mp4")}, QDir::Files), QStringList{clip});
    }

    // One call of the edit fails (the tool stands in for the real one only
    // when its arguments match the pattern): the edit ends with its error.
    void toolFailuresEndTheEdit_data() {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("behaviour");
        QTest::addColumn<QString>("expected");
        // The pattern is matched against all arguments joined by spaces, with one more space at
        // each end. The escaped space therefore requires an argument that ends in /clip.mp4, which
        // singles out the call that reads the source.
        QTest::newRow("cut") << QStringLiteral("ffmpeg") << QStringLiteral("*/clip.mp4\\ *")
                             << QStringLiteral("echo 'cut broke' >&2; exit 1")
                             << QStringLiteral("Content editing failed (exit 1): cut broke");
        // The same call fails with the same exit code, but the disk-full wording on stderr has to
        // win over the general "Content editing failed" message.
        QTest::newRow("cut on a full disk")
            << QStringLiteral("ffmpeg") << QStringLiteral("*/clip.mp4\\ *")
            << QStringLiteral("echo 'av_interleaved_write_frame(): No space left on device' >&2; exit 1")
            << QStringLiteral("Disk full. Free up space on the output or temporary drive, then Retry. "
                              "Conversion will restart from the original input.");
        QTest::newRow("join") << QStringLiteral("ffmpeg") << QStringLiteral("*retained.ffconcat*")
                              << QStringLiteral("echo 'join broke' >&2; exit 1")
                              << QStringLiteral("Content concatenation failed (exit 1): join broke");
        // A join that writes something else than the parts it was given.
        const QString joined = QStringLiteral(
            "for a; do last=\"$a\"; done; /usr/bin/ffmpeg -v error -f lavfi -i "
            "testsrc2=size=160x120:rate=25:duration=3 -f lavfi -i sine=sample_rate=48000:duration=3 -ac 2 "
            "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac %1 \"$last\"; exit $?");
        QTest::newRow("join with other media")
            << QStringLiteral("ffmpeg") << QStringLiteral("*retained.ffconcat*") << joined.arg(QString())
            << QStringLiteral("Content edit changed selected media");
        // Mapping only the video drops the audio stream, so this join is rejected for its streams
        // instead of its content.
        QTest::newRow("join that loses a stream")
            << QStringLiteral("ffmpeg") << QStringLiteral("*retained.ffconcat*")
            << joined.arg(QStringLiteral("-map 0:v")) << QStringLiteral("Invalid stream-copy edit output");
        // Runs the real ffprobe and filters out the lines that carry a duration key. The fixed
        // exit code makes the call look successful, so the edit has to notice the absent value
        // itself.
        QTest::newRow("source without duration")
            << QStringLiteral("ffprobe") << QStringLiteral("*-show_chapters*")
            << QStringLiteral("/usr/bin/ffprobe \"$@\" | grep -v '\"duration\"'; exit 0")
            << QStringLiteral("Content range has no readable source media");
        QTest::newRow("keyframe lookup")
            << QStringLiteral("ffprobe") << QStringLiteral("*-skip_frame*")
            << QStringLiteral("echo 'lookup broke' >&2; exit 1")
            << QStringLiteral("Content boundary lookup failed (exit 1): lookup broke");
        // The lookup succeeds here but lists no frames, which must end the edit just as a failed
        // call does.
        QTest::newRow("no keyframes") << QStringLiteral("ffprobe") << QStringLiteral("*-skip_frame*")
                                      << QStringLiteral("echo '{\"frames\": [], \"format\": {}}'; exit 0")
                                      << QStringLiteral("Content edit boundaries are unavailable");
        // A start time of "inf" can parse as a number, so it takes a check for finite values to
        // reject it before it is used as an offset.
        QTest::newRow("keyframe origin not finite")
            << QStringLiteral("ffprobe") << QStringLiteral("*-skip_frame*")
            << QStringLiteral("echo '{\"frames\": [{\"best_effort_timestamp_time\": \"1.0\"}], "
                              "\"format\": {\"start_time\": \"inf\"}}'; exit 0")
            << QStringLiteral("Content boundary offset is not finite");
    }
    void toolFailuresEndTheEdit() {
        QFETCH(QString, tool);
        QFETCH(QString, pattern);
        QFETCH(QString, behaviour);
        QFETCH(QString, expected);
        QTemporaryDir tools;
        QTemporaryDir workspace;
        stage(workspace.path());
        // The script handles a matching call itself and passes every other call to the real tool.
        // Each behaviour must end with exit, or the script would go on to exec the real tool as
        // well. Passing all three strings to one arg() call keeps percent signs in one of them
        // from being taken as placeholders.
        const QString stand =
            writeScript(tools.path(), tool,
                        QStringLiteral("case \" $* \" in %1) %2;; esac\nexec /usr/bin/%3 \"$@\"")
                            .arg(pattern, behaviour, tool));
        EditCase edit;
        edit.cuts = {MediaContentRange(1'500'000, 2'500'000)};
        // Only the tool under test is replaced; the other one stays real, so the rest of the edit
        // runs normally.
        const QString ffmpeg = tool == QStringLiteral("ffmpeg") ? stand : QStringLiteral("/usr/bin/ffmpeg");
        const QString ffprobe =
            tool == QStringLiteral("ffprobe") ? stand : QStringLiteral("/usr/bin/ffprobe");
        const Edited edited = runEdit(workspace.path(), editBundle(workspace.path(), edit), ffmpeg, ffprobe);
        QCOMPARE(edited.failure, expected);
        QCOMPARE(QDir(workspace.path()).entryList({QStringLiteral("*.mp4")}, QDir::Files),
                 QStringList{QStringLiteral("clip.mp4")});
    }

    void aTimelineHoldsAtMost32Segments_data() {
        QTest::addColumn<bool>("chapters");
        QTest::newRow("captions only") << false;
        QTest::newRow("with chapters") << true;
    }
    void aTimelineHoldsAtMost32Segments() {
        // Every frame a keyframe: 33 short cuts leave 34 segments.
        QFETCH(bool, chapters);
        QTemporaryDir workspace;
        QVERIFY(QFile::copy(m_intraClip, QDir(workspace.path()).filePath(QStringLiteral("clip.mp4"))));
        stageCaptions(workspace.path());
        EditCase edit;
        edit.chapters = chapters;
        // Cuts of 20 ms start every 150 ms. The last one, i = 32, runs from 4.90 s to 4.92 s and
        // still ends before the 5 s clip does, so a piece remains after it: 33 cuts give 34
        // segments.
        for (int i = 0; i < 33; ++i)
            edit.cuts << MediaContentRange(100'000 + i * 150'000, 120'000 + i * 150'000);
        const Edited edited = runEdit(workspace.path(), editBundle(workspace.path(), edit));
        // The same segment count has two outcomes: with chapters the edit is refused, while with
        // captions alone they are given up with a warning. The refused run leaves no output to
        // probe, hence the early return.
        if (chapters) {
            QCOMPARE(edited.failure, QStringLiteral("Content timeline exceeds the supported segment limit"));
            return;
        }
        QCOMPARE(edited.failure, QString());
        // The captions are dropped and the edit goes on without a timeline.
        QCOMPARE(edited.warnings,
                 QStringList{QStringLiteral("Subtitles dropped: 34 retained segments exceed the caption mapping limit")});
        const Json probe = Json::parse(probeJson(edited.output).toStdString());
        for (const Json& stream : probe["streams"])
            QVERIFY(stream["codec_type"] != "subtitle");
    }

    void aSidecarThatCannotBeClippedIsDroppedWithAWarning() {
        // TTML keeps its format as a sidecar, and no window can clip it.
        QTemporaryDir workspace;
        // The workspace is put together by hand so that the caption file carries the TTML name the
        // bundle refers to.
        QVERIFY(QFile::copy(m_clip, QDir(workspace.path()).filePath(QStringLiteral("clip.mp4"))));
        EditCase edit;
        edit.captions = QStringLiteral("clip.en.ttml");
        stageCaptions(workspace.path(), edit.captions);
        edit.delivery = MediaSubtitleDelivery::sidecar;
        edit.cuts = {MediaContentRange(1'500'000, 2'500'000)};
        const Edited edited = runEdit(workspace.path(), editBundle(workspace.path(), edit));
        QCOMPARE(edited.failure, QString());
        QCOMPARE(edited.warnings, QStringList{QStringLiteral(
                                      "Subtitle dropped: it cannot be clipped to the edit (Unsupported subtitle format (format: ttml))")});
        // Only the media is left; the same list holds two assets when the sidecar can be clipped.
        QCOMPARE((*edited.journal)["editedBundle"]["assets"].size(), size_t(1));
    }

    void anEditNeedsItsOwnCheckpointedRun() {
        QTemporaryDir workspace;
        stage(workspace.path());
        EditCase edit;
        edit.selection = MediaContentRange(0, kSecond);
        const auto service = MediaOutputWorld().service();
        QString message;
        // The service is called directly, without a checkpoint in its options. If nothing is
        // thrown, the message stays empty and the comparison below fails.
        try {
            waitTask(
                service->processBundleWithProgress(editBundle(workspace.path(), edit), workspace.path(), {}));
        } catch (const StateError& e) {
            message = e.message();
        }
        QCOMPARE(message, QStringLiteral("Content editing requires an active checkpoint"));
    }

private:
    void stage(const QString& workspace) { stageClip(m_clip, workspace); }

    // Deleting this directory removes both clips, so it has to live as long as the paths below are
    // in use.
    QTemporaryDir m_clips;
    QString m_clip;
    // Every frame a keyframe.
    QString m_intraClip;
};

KORVEL_TEST_CLASS(TestMediaOutputEdits);
#include "tst_media_output_edits.moc"
