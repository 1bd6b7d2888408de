/*
 * Checks silence removal in two layers, pure rules first and then real ffmpeg runs. The pure tests
 * feed text and ranges to StudioSilence: detector output becomes silences, silences become kept
 * ranges, and those become a conversion config. The real ones make clips in a temporary directory,
 * scan them and follow the same path to a cut file. Each scan is given a ProcessWorkAdmissionGate,
 * which the last test fills and then closes. ffmpeg and ffprobe must be on the PATH.
 */
#include "core/platform/clock.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "features/conversion/domain/ffmpeg_command_builder.h"
#include "features/studio/domain/studio_checks.h"
#include "features/studio/wiring/studio_silence_scan.h"
#include "features/studio/wiring/studio_subtitle_files.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

using Ranges = QList<MsRange>;

namespace {

// Blocks until ffmpeg ends; a run over 120 s or a non-zero exit counts as failure. The -y put in
// front lets ffmpeg overwrite an existing output rather than stop to ask.
bool runFfmpeg(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args);
    const bool ok = p.waitForFinished(120000) && p.exitCode() == 0;
    if (!ok)
        qWarning().noquote() << p.readAllStandardError().right(600);
    return ok;
}

// ffprobe writes the duration as a JSON string, so it is read as text and then converted. If no
// duration is printed, the lookups yield empty values and the result is 0.
double secondsOf(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration", "-of", "json", path});
    p.waitForFinished(30000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object()["format"].toObject()["duration"].toString().toDouble();
}

// 2 s of tone, 1.5 s of silence, 2 s of tone, with optional tags.
bool makeToneGap(const QString& path, const QStringList& tags = {}) {
    // apad lengthens the first tone to 3.5 s and concat appends the second, 5.5 s in all, which is
    // why scans of this clip are given 5500 ms. The tags stand before the path because ffmpeg
    // applies output options to the file that follows them.
    return runFfmpeg(QStringList{"-f", "lavfi", "-i",
                           "sine=frequency=440:sample_rate=48000:duration=2,apad=pad_dur=1.5[a];"
                           "sine=frequency=440:sample_rate=48000:duration=2[b];[a][b]concat=n=2:v=0:a=1",
                           "-c:a", "aac"} +
               tags + QStringList{path});
}

StudioInput audioInput(const QString& path, qint64 ms) {
    MediaInfo info;
    info.path = path;
    info.hasVideo = false;
    info.hasAudio = true;
    info.audioCodec = QStringLiteral("aac");
    info.duration = std::chrono::milliseconds(ms);
    return {path, 1, info};
}

// The default argument makes a new gate on every call, so scans made without one share no limit. A
// test that needs contention passes its own gate.
std::shared_ptr<StudioSilenceScan> scanner(std::shared_ptr<ProcessWorkAdmissionGate> gate =
                                               std::make_shared<ProcessWorkAdmissionGate>()) {
    return ffmpegStudioSilenceScan([]() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("ffmpeg"); },
                                   std::move(gate));
}

} // namespace

// The silence scan's reading of ffmpeg, the ranges kept around the silences,
// and a real scan and cut of a clip with one gap.
class StudioSilenceTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void filters() {
        // The threshold climbs from -40 to -30 dB while the shortest pause falls from 1 s to 0.35
        // s, so each level catches more than the one before. The text is compared exactly,
        // decimals included.
        QCOMPARE(StudioSilence::filterFor(SilenceLevel::gentle), u"silencedetect=noise=-40.0dB:d=1.0"_qs);
        QCOMPARE(StudioSilence::filterFor(SilenceLevel::balanced), u"silencedetect=noise=-35.0dB:d=0.6"_qs);
        QCOMPARE(StudioSilence::filterFor(SilenceLevel::aggressive), u"silencedetect=noise=-30.0dB:d=0.35"_qs);
    }

    void parsing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Ranges>("silences");
        const QString at = "[silencedetect @ 0x55d0] ";
        // 2.0625 s is 2062.5 ms and rounds up to 2063.
        QTest::newRow("a pair") << at + "silence_start: 2.0625\n" + at + "silence_end: 3.5 | silence_duration: 1.4375\n"
                                << Ranges{{2063, 3500}};
        QTest::newRow("starts silent, a small negative start")
            << at + "silence_start: -0.0213\n" + at + "silence_end: 1.2 | silence_duration: 1.2\n" << Ranges{{0, 1200}};
        // A silence still open when the text ends runs to the length passed in, 20000 ms here.
        QTest::newRow("ends silent") << at + "silence_start: 18\n" << Ranges{{18000, 20000}};
        // The end without a start is dropped, and the start at 3 s replaces the one at 2 s,
        // leaving 3000 to 4000.
        QTest::newRow("an end alone, two starts") << at + "silence_end: 1\n" + at + "silence_start: 2\n" + at +
                                                         "silence_start: 3\n" + at + "silence_end: 4\n"
                                                  << Ranges{{3000, 4000}};
        // The file's tags are printed too: they cut nothing.
        QTest::newRow("tags") << "    title           : silence_start: 0.5\n    comment         : silence_end: 5.0\n"
                              << Ranges{};
        QTest::newRow("not a number") << at + "silence_start: 1.2.3\n" << Ranges{};
        QTest::newRow("past the end clamped") << at + "silence_start: 19\n" + at + "silence_end: 99\n"
                                              << Ranges{{19000, 20000}};
    }
    void parsing() {
        QFETCH(QString, text);
        QFETCH(Ranges, silences);
        QCOMPARE(StudioSilence::parseSilences(text, 20000), silences);
    }

    void keptRanges_data() {
        QTest::addColumn<Ranges>("silences");
        QTest::addColumn<Ranges>("kept");
        // Each kept range reaches 60 ms into the silence beside it: 2500 - 60 = 2440 and 10000 +
        // 60 = 10060. The silence at 0 leaves no range before it.
        QTest::newRow("two silences") << Ranges{{0, 2500}, {10000, 12000}} << Ranges{{2440, 10060}, {11940, 20000}};
        QTest::newRow("overlapping silences join") << Ranges{{5000, 8000}, {7000, 9000}}
                                                   << Ranges{{0, 5060}, {8940, 20000}};
        // The margins would give 0 to 5060 and 5040 to 20000, which overlap, so nothing is cut.
        QTest::newRow("widened ends meet") << Ranges{{5000, 5100}} << Ranges{{0, 20000}};
        QTest::newRow("all silent") << Ranges{{0, 20000}} << Ranges{};
    }
    void keptRanges() {
        QFETCH(Ranges, silences);
        QFETCH(Ranges, kept);
        QCOMPARE(StudioSilence::keptFromSilences(silences, 20000), kept);
    }

    void configurations() {
        const Ranges kept{{0, 1000}, {2000, 3000}};
        MediaInfo flac;
        flac.hasAudio = true;
        flac.duration = std::chrono::milliseconds(3000);
        const ConversionConfig sound = StudioSilence::buildConfig(kept, {"a.flac", 1, flac});
        QVERIFY(sound.outputFormat == OutputFormat::flac && sound.removeVideo && !sound.audioBitrate);
        QCOMPARE(sound.extraArgs->mid(2), (QStringList{"-map", "[outa]"}));
        MediaInfo webm = flac;
        webm.hasVideo = true;
        const ConversionConfig video = StudioSilence::buildConfig(kept, {"a.webm", 1, webm});
        QVERIFY(video.outputFormat == OutputFormat::webm && video.videoCodec == VideoCodecOption::vp9 &&
                video.crf == 31 && video.audioCodec == AudioCodecOption::opus);
        QCOMPARE(video.extraArgs->mid(2), (QStringList{"-map", "[outv]", "-map", "[outa]"}));
        QCOMPARE(StudioChecks::suffixFor(StudioToolId::desilence, {}), u"nosilence"_qs);
    }

    // A 1.5 s gap is found, the rest is kept with its margins, and a second
    // scan of the output finds no silence left.
    void aRealGapIsFoundAndRemoved() {
        QVERIFY(m_dir.isValid());
        const QString clip = m_dir.filePath("gap.m4a");
        QVERIFY(makeToneGap(clip));
        const Ranges found = waitTask(scanner()->detect(clip, SilenceLevel::balanced, 5500));
        QCOMPARE(found.size(), 1);
        // The AAC encode can move the edges a little, hence the 60 ms tolerance. found[0] exists
        // because the size check above returns from the test when it fails.
        QVERIFY2(std::abs(found[0].start - 2000) < 60 && std::abs(found[0].end - 3500) < 60,
                 qPrintable(QStringLiteral("%1-%2").arg(found[0].start).arg(found[0].end)));
        const Ranges kept = StudioSilence::keptFromSilences(found, 5500);
        QCOMPARE(kept.size(), 2);
        const StudioInput in = audioInput(clip, 5500);
        const ConversionConfig config = StudioSilence::buildConfig(kept, in);
        const QString out = m_dir.filePath("gap_nosilence.m4a");
        QVERIFY(runFfmpeg(FFmpegCommandBuilder().buildArgs(config, in.mediaInfo->duration, in.path, out)));
        // With edges at exactly 2000 and 3500 the kept ranges are 0 to 2060 and 3440 to 5500, so
        // about 4.12 s is expected.
        const double expected = double(StudioSilence::totalMs(kept)) / 1000.0;
        QVERIFY2(std::abs(secondsOf(out) - expected) < 0.1, qPrintable(QString::number(secondsOf(out))));
        // The two margins leave about 120 ms of quiet at the join, well under the 0.6 s that
        // balanced asks for.
        QCOMPARE(waitTask(scanner()->detect(out, SilenceLevel::balanced, 5500)), Ranges{});
    }

    // A title and comment that read like the detector's lines cut nothing.
    void tagsThatImitateTheDetectorCutNothing() {
        const QString clip = m_dir.filePath("tagged.m4a");
        QVERIFY(runFfmpeg(QStringList{"-f", "lavfi", "-i", "sine=frequency=440:duration=6", "-c:a", "aac", "-metadata",
                                "title=silence_start: 0.5", "-metadata", "comment=silence_end: 5.0", clip}));
        QCOMPARE(waitTask(scanner()->detect(clip, SilenceLevel::balanced, 6000)), Ranges{});
        const std::shared_ptr<StudioSilenceScan> none =
            ffmpegStudioSilenceScan([]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
                                    std::make_shared<ProcessWorkAdmissionGate>());
        QCOMPARE(waitTask(none->detect(clip, SilenceLevel::balanced, 6000)), Ranges{});
    }

    // The scan is ffmpeg work like any other: it waits for an output permit
    // while the gate is full, runs once one frees and gives it back; a closed
    // gate finds nothing, and fails a subtitle stream read.
    void theScanTakesAnOutputPermit() {
        const QString clip = m_dir.filePath("permit.m4a");
        QVERIFY(makeToneGap(clip));
        const auto gate = std::make_shared<ProcessWorkAdmissionGate>();
        gate->setOutputCapacity(1);
        const AdmissionLease held = waitTask(gate->acquireOutputPermit(nullptr, false));
        std::optional<Ranges> found;
        // The scan, path and result are parameters, not captures: the coroutine frame keeps its
        // parameters, while the lambda itself is gone after this statement. found is held by
        // reference and must outlive the task.
        auto scan = [](std::shared_ptr<StudioSilenceScan> scan, QString path,
                       std::optional<Ranges>& into) -> QCoro::Task<> {
            into = co_await scan->detect(path, SilenceLevel::balanced, 5500);
        }(scanner(gate), clip, found);
        // Gives the task a chance to run on; with the one permit held it must still be waiting,
        // and the lease count of 1 is the test's own.
        QCoreApplication::processEvents();
        QVERIFY(!found);
        QCOMPARE(gate->workLeaseCount(), 1);
        held->release();
        QTRY_VERIFY_WITH_TIMEOUT(found.has_value(), 30000);
        QCOMPARE(found->size(), 1);
        QCOMPARE(gate->workLeaseCount(), 0);

        // The install lease stays held to the end of the test, and meanwhile the gate admits no
        // output work. detect turns that into an empty list, while readStream reports a failure
        // key.
        const AdmissionLease install = gate->tryAcquireInstall();
        QVERIFY(install);
        QCOMPARE(waitTask(scanner(gate)->detect(clip, SilenceLevel::balanced, 5500)), Ranges{});
        const auto files = ffmpegStudioSubtitleFiles(
            []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("ffmpeg"); }, gate,
            m_dir.filePath("tmp"), m_dir.filePath("subs"), std::make_shared<SystemClock>());
        QCOMPARE(waitTask(files->readStream(clip, 0)).failureKey, u"studio.subtitles.trackReadFailed"_qs);
    }
};

// A Q_OBJECT class defined in a source file needs its generated .moc included after it, or its
// meta-object code is missing at link time.
KORVEL_TEST_CLASS(StudioSilenceTest);
#include "tst_studio_silence.moc"
