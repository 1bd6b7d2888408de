/*
 * Puts single conversion jobs through the repository and runner and checks how each one ends:
 * completed, failed, cancelled, stopped or re-encoded in software. Real ffmpeg works on small
 * generated clips where its own behaviour counts, and shell scripts take its place where a failure
 * has to be forced. The fixture joins the permit gate, encoder verdicts, datasource and
 * repository, and records the progress events of a run in order. Its convert returns a finished
 * run, while start returns at once, so that a test can cancel or stop the job midway. Endings are
 * then compared with the job log, the output file and the children still running.
 */
#include "conversion_run_fixture.h"
#include "core/errors/conversion_disk_full.h"
#include "core/utils/process/process_cancellation.h"
#include "core/utils/process/process_errors.h"
#include "features/conversion/domain/conversion_failure.h"
#include "support/task_wait.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <filesystem>
#include <QScopeGuard>
#include <QTest>
#include <unistd.h>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

ConversionConfig engineConfig(const char* json) {
    return ConversionConfig::fromJsonString(QString::fromUtf8(json));
}

// A clip long enough that a cancel always meets a running encode.
QString engineLongClip(const QString& folder) {
    // The ultrafast preset keeps the making of the clip cheap; the length is there for the encode
    // that the test starts on it.
    return makeClip(folder, QStringLiteral("long.mp4"),
                    testVideo(30) + testAudio(30) +
                        QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                    QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                                    QStringLiteral("-c:a"), QStringLiteral("aac")},
                    30);
}

} // namespace

// One job through the runner: progress, endings, cancels, fallbacks.
class ConversionEngineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void convertsWithProgressAndProbedDuration() {
        ConversionRunFixture fixture;
        const QString clip = h264Aac(fixture.dir.path());
        const auto run = fixture.convert(fixture.job(
            engineConfig(
                R"({"outputFormat":"mkv","videoCodec":"h264","crf":30,"encoderPreset":"ultrafast"})"),
            clip, u"out.mkv"_qs));
        QCOMPARE(run->ending(), u"completed"_qs);
        // The first event has to be the plain start, and the last one carries the size of the
        // finished file as it is on disk.
        QCOMPARE(run->events.first(), ConversionProgress::started());
        QCOMPARE(run->events.last().outputSize,
                 std::optional<qint64>(QFileInfo(fixture.path(u"out.mkv"_qs)).size()));
        QVERIFY(std::all_of(run->events.begin(), run->events.end(),
                            [](const ConversionProgress& e) { return e.progress >= 0 && e.progress <= 1; }));
        const auto log = fixture.repository->getJobLog(u"job"_qs);
        // The log records each command as "$ " followed by the program and its arguments. Other
        // tests rely on this form to tell whether ffmpeg was started at all.
        QVERIFY(log && log->contains(u"$ "_qs + fixture.ffmpeg + u" -y -i "_qs));
        QVERIFY(log->endsWith(u"[exit code: 0]"_qs));
        // Once the run has ended the runner has let go of the id, so a later job may use the same
        // one, as several tests here do.
        QVERIFY(!fixture.datasource->runner().isActive(u"job"_qs));
    }

    void failedRunLeavesNoOutputAndAReadableText() {
        ConversionRunFixture fixture;
        // Bytes of no known container, so ffmpeg fails when it opens the input.
        writeFile(fixture.path(u"broken.mp4"_qs), QByteArray(4096, 'z'));
        // An output from earlier is already there. It has to be gone after the failed run, since a
        // leftover file could be taken for the result.
        writeFile(fixture.path(u"out.mkv"_qs), "stale");
        const auto run = fixture.convert(
            fixture.job(engineConfig(R"({"outputFormat":"mkv","videoCodec":"copy","audioCodec":"copy"})"),
                        fixture.path(u"broken.mp4"_qs), u"out.mkv"_qs));
        QCOMPARE(run->failures(), QStringList{u"This file appears to be damaged or unsupported."_qs});
        QVERIFY(!QFileInfo::exists(fixture.path(u"out.mkv"_qs)));
    }

    void missingFfmpegFailsFirst() {
        // An empty string means that there is no ffmpeg, unlike std::nullopt, with which the
        // fixture still runs jobs. The input does not exist either, yet the ending names ffmpeg:
        // that check comes first, before even a start event.
        ConversionRunFixture fixture(QString{});
        const auto run =
            fixture.convert(fixture.job(ConversionConfig(), fixture.path(u"in.mp4"_qs), u"out.mp4"_qs));
        QCOMPARE(run->events.size(), 1);
        QCOMPARE(run->ending(), u"FFmpeg binary not found"_qs);
        QCOMPARE(ConversionFailure::classify(run->ending()).key, u"converter.errors.engineMissing"_qs);
    }

    void refusedArgumentsNeverStartFfmpeg() {
        ConversionRunFixture fixture;
        const QString clip = h264Aac(fixture.dir.path());
        // The crop is turned down while the arguments are being built. A started command would
        // have left its "$ " line in the log, and value_or covers a job that has no log at all.
        const auto run = fixture.convert(fixture.job(
            engineConfig(R"({"crop":{"x":300,"y":0,"width":100,"height":100}})"), clip, u"out.mp4"_qs));
        QVERIFY(run->ending().startsWith(u"Conversion error: Invalid argument(s) (crop)"_qs));
        QVERIFY(!fixture.repository->getJobLog(u"job"_qs).value_or(QString()).contains(u"$ "_qs +
                                                                                       fixture.ffmpeg));
    }

    // Qt names a file whose name is not UTF-8 with replacement characters,
    // and a child reads its arguments only up to a NUL: a run reads the one
    // entry that answers to the name, none when two do, and never writes a
    // file other than the one named.
    void pathsReachOnlyTheFileNamed() {
        ConversionRunFixture fixture;
        const QString clip = h264Aac(fixture.dir.path());
        // The bytes 0xff and 0xfe occur nowhere in valid UTF-8, and decoding turns each into the
        // same replacement character. The two names thus differ on disk but are equal as QStrings.
        const QByteArray rawName = QFile::encodeName(fixture.dir.path()) + "/clip\xff.mp4";
        const QByteArray twinName = QFile::encodeName(fixture.dir.path()) + "/clip\xfe.mp4";
        // std::filesystem takes the raw bytes as they are, while a QString could not carry this
        // name.
        std::filesystem::copy_file(clip.toStdString(), rawName.toStdString());
        // Qt cannot name them, so its temporary folder cannot remove them.
        const auto removeRaw = qScopeGuard([&rawName, &twinName] {
            // Removing a file that does not exist just returns false, so the guard also works when
            // the test ends before the twin is made.
            std::filesystem::remove(rawName.toStdString());
            std::filesystem::remove(twinName.toStdString());
        });
        writeFile(fixture.path(u"kept.mkv"_qs), "kept");
        const ConversionConfig copy = engineConfig(R"({"outputFormat":"mkv","videoCodec":"copy"})");

        // One entry in the folder answers to the decoded name, so the run may take it.
        const auto lossy = fixture.convert(fixture.job(copy, QFile::decodeName(rawName), u"lossy.mkv"_qs));
        QVERIFY2(lossy->failures().isEmpty(), qPrintable(lossy->ending()));
        QVERIFY(QFileInfo(fixture.path(u"lossy.mkv"_qs)).size() > 0);

        // From here two entries answer to the same decoded name. Taking either could read the
        // wrong file, so the run has to fail.
        std::filesystem::copy_file(clip.toStdString(), twinName.toStdString());
        QCOMPARE(QFile::decodeName(twinName), QFile::decodeName(rawName));
        const auto twins = fixture.convert(fixture.job(copy, QFile::decodeName(rawName), u"twins.mkv"_qs));
        QCOMPARE(twins->failures().size(), 1);
        QVERIFY(fixture.repository->getJobLog(u"job"_qs).value_or(QString()).contains(u"No such file"_qs));

        // Read up to the NUL, this path would be kept.mkv, and with -y ffmpeg would overwrite it.
        // The argument check refuses the path instead, and the old content has to survive.
        const auto cut = fixture.convert(fixture.job(copy, clip, u"kept.mkv"_qs + QChar(0) + u"new.mkv"_qs));
        QVERIFY2(cut->ending().startsWith(u"Conversion error: Invalid argument(s) (outputPath)"_qs),
                 qPrintable(cut->ending()));
        QCOMPARE(readFile(fixture.path(u"kept.mkv"_qs)), QByteArray("kept"));
        // Neither twins.mkv nor new.mkv may appear. The expected list also leaves out the
        // raw-named files, although they are on disk, so the next check asks for one through
        // std::filesystem.
        QCOMPARE(QDir(fixture.dir.path()).entryList(QDir::Files),
                 (QStringList{u"clip.mp4"_qs, u"kept.mkv"_qs, u"lossy.mkv"_qs}));
        QVERIFY(std::filesystem::is_regular_file(rawName.toStdString()));
    }

    // The other files a run reads (a watermark, burnt-in subtitles, music)
    // reach their file the same way when their names are not UTF-8.
    void otherInputsReachTheFileNamed_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("watermark") << u"watermark"_qs;
        QTest::newRow("subtitles") << u"subtitles"_qs;
        QTest::newRow("music") << u"music"_qs;
    }
    void otherInputsReachTheFileNamed() {
        QFETCH(QString, kind);
        ConversionRunFixture fixture;
        const QString clip = h264Aac(fixture.dir.path());
        QString made;
        // Each kind is first made under an ordinary name and renamed afterwards, so the helpers
        // and Qt need not write to a name they cannot express.
        if (kind == u"watermark"_qs)
            made = pngCover(fixture.dir.path());
        else if (kind == u"music"_qs)
            made = aacAudio(fixture.dir.path());
        else
            writeFile(made = fixture.path(u"words.srt"_qs), "1\n00:00:00,000 --> 00:00:01,500\nHello\n");
        // The suffix is kept, so the file still shows its kind by name; the lone 0xff byte is what
        // makes the name invalid UTF-8. The '.' also ends the hex escape, which would otherwise
        // take in any hex digits after it.
        const QByteArray raw = QFile::encodeName(fixture.dir.path()) + "/input\xff." +
                               QFileInfo(made).suffix().toLatin1();
        // The C function takes both names as bytes. QFile::rename would encode the new name from a
        // QString and lose the 0xff.
        QCOMPARE(::rename(QFile::encodeName(made).constData(), raw.constData()), 0);
        const auto removeRaw = qScopeGuard([&raw] { std::filesystem::remove(raw.toStdString()); });
        ConversionConfig config = engineConfig(R"({"outputFormat":"mp4","videoCodec":"h264","encoderPreset":"ultrafast"})");
        const QString lossy = QFile::decodeName(raw);
        if (kind == u"watermark"_qs) {
            config.watermarkPath = lossy;
            config.watermarkPosition = WatermarkPosition::center;
        } else if (kind == u"music"_qs)
            config.musicPath = lossy;
        else
            config.subtitlePath = lossy;
        const auto run = fixture.convert(fixture.job(config, clip, u"out.mp4"_qs));
        // An input that could not be found would fail the run, so a run without failures shows
        // that the decoded name led to the file.
        QVERIFY2(run->failures().isEmpty(), qPrintable(run->ending()));
        QVERIFY(QFileInfo(fixture.path(u"out.mp4"_qs)).size() > 0);
    }

    // A cancel in the first pass ends the job once, runs no second pass
    // and leaves neither a child nor the pass workspace behind.
    void cancelInFirstPass() {
        ConversionRunFixture fixture;
        const QString clip = engineLongClip(fixture.dir.path());
        // The veryslow preset on thirty seconds of clip keeps the first pass busy long enough for
        // the cancel to meet it.
        const auto run = fixture.start(fixture.job(
            engineConfig(
                R"({"videoCodec":"h264","encoderPreset":"veryslow","twoPass":true,"videoBitrate":500})"),
            clip, u"out.mp4"_qs));
        // The command line is logged once the pass starts, so the cancel below falls into the
        // first pass and not before it.
        QTRY_VERIFY_WITH_TIMEOUT(
            fixture.repository->getJobLog(u"job"_qs).value_or(QString()).contains(u"-pass 1"_qs), 60'000);
        const QString workspaces = QDir(fixture.dir.path()).filePath(u"cache/tmp"_qs);
        // One workspace exists while the pass runs. That gives the count of zero further down its
        // meaning: the folder was made and then removed.
        QCOMPARE(QDir(workspaces).entryList({u"kvl_twopass_*"_qs}, QDir::Dirs).size(), 1);
        fixture.repository->cancelConversion(u"job"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(run->run->hasEnded(), 60'000);
        QCOMPARE(run->failures(), QStringList{u"Cancelled"_qs});
        const QString log = fixture.repository->getJobLog(u"job"_qs).value_or(QString());
        QVERIFY(log.contains(u"-pass 1"_qs));
        QVERIFY(!log.contains(u"-pass 2"_qs));
        QCOMPARE(QDir(workspaces).entryList({u"kvl_twopass_*"_qs}, QDir::Dirs).size(), 0);
        // The clip's path is on the command line of the job's ffmpeg, so it finds any child still
        // working for this run.
        QCOMPARE(runningChildrenOf(clip), 0);
        QVERIFY(!QFileInfo::exists(fixture.path(u"out.mp4"_qs)));
    }

    // A child that ignores the terminate signal is killed after its grace
    // time, and stopping the run waits for that exit.
    void stubbornChildIsKilled() {
        QTemporaryDir tools;
        // The trap comes first, so by the time the progress line arrives the signal is already
        // ignored. That line also supplies the second event the test waits for, after the start
        // event.
        const QString script = standInFfmpeg(
            tools.path(),
            u"trap '' TERM\necho 'time=00:00:01.00 speed=1x' >&2\nwhile :; do sleep 0.1; done"_qs);
        ConversionRunFixture fixture(script);
        const auto run =
            fixture.start(fixture.job(ConversionConfig(), fixture.path(u"in.mp4"_qs), u"out.mp4"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(run->events.size() >= 2, 30'000);
        QElapsedTimer stopping;
        stopping.start();
        waitTask(run->run->stop());
        // An earlier return would mean that the child was killed without its grace time, or that
        // stop did not wait for it to exit.
        QVERIFY(stopping.elapsed() >= 1900);
        QCOMPARE(runningChildrenOf(script), 0);
        // stop ends the run without a failure, while cancelConversion reports "Cancelled" as one.
        QCOMPARE(run->failures(), QStringList{});
    }

    // A cancel while the job waits for its permit starts no child.
    void cancelWhileWaitingForAPermit() {
        ConversionRunFixture fixture;
        // With a capacity of one and the permit taken by the test itself, the job has to queue.
        fixture.gate->setOutputCapacity(1);
        const auto held = waitTask(fixture.gate->acquireOutputPermit(ProcessCancellation::create(), false));
        const QString clip = h264Aac(fixture.dir.path());
        ConversionConfig config;
        config.videoCodec = VideoCodecOption::copy;
        config.audioCodec = AudioCodecOption::copy;
        config.outputFormat = OutputFormat::mkv;
        const auto run = fixture.start(fixture.job(config, clip, u"out.mkv"_qs));
        // Waits until the job stands in the queue; an earlier cancel would meet it before it asked
        // for a permit.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.datasource->runner().isPending(u"job"_qs), 30'000);
        fixture.repository->cancelConversion(u"job"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(run->run->hasEnded(), 30'000);
        QCOMPARE(run->failures(), QStringList{u"Cancelled"_qs});
        // No "$ " line means that no command was started.
        QVERIFY(!fixture.repository->getJobLog(u"job"_qs).value_or(QString()).contains(u"$ "_qs));
        QVERIFY(!fixture.datasource->runner().isPending(u"job"_qs));
        // Given back after the checks, so the job could not have obtained the permit while they
        // ran.
        held->release();
    }

    // ffmpeg exits 0 when only the trailer could not be written; the run fails all the same.
    void diskFullFailsTheRun_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("mkv") << u"mkv"_qs;
        QTest::newRow("mpegts") << u"ts"_qs;
    }
    void diskFullFailsTheRun() {
        QFETCH(QString, format);
        ConversionRunFixture fixture;
        const QString clip = h264Aac(fixture.dir.path());
        ConversionConfig config;
        // Copying the streams leaves no encoder in play, so the write to the output is what fails.
        config.outputFormat = outputFormatFromString(format);
        config.videoCodec = VideoCodecOption::copy;
        config.audioCodec = AudioCodecOption::copy;
        // The name tells ffmpeg the container; the writes go to the full device.
        const QString full = fixture.path(u"full."_qs + format);
        // On Linux each write to /dev/full fails with "no space left on device", which gives a
        // full disk without filling one.
        QVERIFY(QFile::link(u"/dev/full"_qs, full));
        const auto run = fixture.convert(fixture.job(config, clip, full));
        QCOMPARE(run->failures(), QStringList{ConversionDiskFull::message()});
        QCOMPARE(ConversionFailure::classify(run->ending()).key, u"converter.errors.diskFull"_qs);
        QVERIFY(
            fixture.repository->getJobLog(u"job"_qs)->contains(u"[kvl] Disk full during this process"_qs));
        // Cleaning up a failed output may remove the link but must not follow it to the device.
        QVERIFY(QFileInfo::exists(u"/dev/full"_qs));
    }

    // A small disk that fills up mid-run fails the job as disk full and
    // keeps no cut-off output.
    void smallDiskFillsUp() {
        if (::geteuid() != 0)
            QSKIP("mounting a small disk needs root");
        ConversionRunFixture fixture;
        const QString disk = fixture.path(u"disk"_qs);
        QDir().mkpath(disk);
        QProcess mount;
        // A tmpfs of 1 MiB is smaller than the clip made below, so a stream copy cannot fit.
        mount.start(u"mount"_qs, {u"-t"_qs, u"tmpfs"_qs, u"-o"_qs, u"size=1M"_qs, u"tmpfs"_qs, disk});
        if (!mount.waitForFinished(30'000) || mount.exitCode() != 0)
            QSKIP("this machine mounts no tmpfs");
        // Declared after the fixture and therefore run before it, so the disk is unmounted when
        // the fixture's folder is removed.
        const auto unmount = qScopeGuard([&disk] { QProcess::execute(u"umount"_qs, {disk}); });
        // ffv1 is lossless, so four seconds of moving test picture give a large file.
        const QString clip = makeClip(
            fixture.dir.path(), u"big.mkv"_qs,
            {u"-f"_qs, u"lavfi"_qs, u"-i"_qs, u"testsrc2=size=640x480:rate=25"_qs, u"-c:v"_qs, u"ffv1"_qs},
            4);
        const QString output = QDir(disk).filePath(u"out.mkv"_qs);
        const auto run = fixture.convert(
            fixture.job(engineConfig(R"({"outputFormat":"mkv","videoCodec":"copy"})"), clip, output));
        // Checks the premise: more than 2 MiB of copied video cannot fit on the 1 MiB disk, so the
        // failure really comes from the lack of space.
        QVERIFY(QFileInfo(clip).size() > 2 * 1024 * 1024);
        QCOMPARE(run->ending(), ConversionDiskFull::message());
        QVERIFY(!QFileInfo::exists(output));
    }

    // A hardware encoder that passes its probe but fails on the file gives
    // way to the software encoder, once.
    void hardwareFallsBackToSoftware() {
        QTemporaryDir tools;
        const QString real = installedFfmpeg();
        // The order of the patterns matters. A probe encodes a generated testsrc picture and is
        // let through by the first one; the second would match it as well. Other h264_nvenc
        // commands fail as they would without the driver library, and the rest goes to the real
        // ffmpeg.
        const QString script = standInFfmpeg(
            tools.path(),
            u"case \"$*\" in\n*testsrc*h264_nvenc*) exit 0;;\n*h264_nvenc*) echo 'Cannot load libcuda.so.1' >&2; exit 1;;\nesac\nexec "_qs +
                real + u" \"$@\""_qs);
        // Fresh verdicts hold no earlier result, so the probe has to run in this test.
        ConversionRunFixture fixture(script, std::make_shared<HwEncoderVerdicts>());
        const QString clip = h264Aac(fixture.dir.path());
        const auto run = fixture.convert(fixture.job(
            engineConfig(
                R"({"outputFormat":"mkv","videoCodec":"h264","crf":28,"encoderPreset":"ultrafast"})"),
            clip, u"out.mkv"_qs));
        QCOMPARE(run->ending(), u"completed"_qs);
        const QString log = fixture.repository->getJobLog(u"job"_qs).value_or(QString());
        // The quality carries over between encoders: crf 28 becomes -cq 28 for h264_nvenc and -crf
        // 28 for libx264 in the second attempt.
        QVERIFY(log.contains(u"-c:v h264_nvenc -cq 28"_qs));
        QVERIFY(log.contains(
            u"[kvl] h264_nvenc failed on this file. Re-encoding with the software encoder, which is slower."_qs));
        QVERIFY(log.contains(u"-c:v libx264 -crf 28"_qs));
        // The fallback goes straight to software and probes nothing further.
        QCOMPARE(fixture.verdicts->probeRuns(), 1);
        const Json probe = Json::parse(probeJson(fixture.path(u"out.mkv"_qs)).toStdString());
        QCOMPARE(QString::fromStdString(probe["streams"][0]["codec_name"].get<std::string>()), u"h264"_qs);
    }

    // At most one probe run per encoder, also when two jobs ask at once.
    void probesRunOncePerEncoder() {
        ConversionRunFixture fixture(std::nullopt, std::make_shared<HwEncoderVerdicts>());
        // Two probe objects stand for two jobs. What they share is the verdicts object, so results
        // have to be kept and joined there.
        HwEncoderProbe first(fixture.ffmpeg, fixture.verdicts);
        HwEncoderProbe second(fixture.ffmpeg, fixture.verdicts);
        auto a = first.resolve(u"libx264"_qs);
        auto b = second.resolve(u"libx264"_qs);
        const auto found = waitTask(std::move(a));
        QCOMPARE(waitTask(std::move(b)), found);
        // Four runs cover both calls together; had the second one probed for itself, the count
        // would be higher.
        QCOMPARE(fixture.verdicts->probeRuns(), 4);
        QCOMPARE(waitTask(first.resolve(u"libx264"_qs)), found);
        // This encoder gets no hardware match and starts no probe, so the count stays at four.
        QCOMPARE(waitTask(first.resolve(u"libvpx-vp9"_qs)), std::nullopt);
        QCOMPARE(fixture.verdicts->probeRuns(), 4);
    }

    void probeFailures_data() {
        QTest::addColumn<QString>("ffprobeBody");
        QTest::addColumn<QString>("message");
        // An empty message means that any error will do, since the text then comes from the JSON
        // parser.
        QTest::newRow("garbage") << u"echo 'not json {'"_qs << QString();
        QTest::newRow("silent") << u"exit 0"_qs << u"ffprobe returned empty output"_qs;
        // The blanks around "nope" are trimmed before the text goes into the message.
        QTest::newRow("refused") << u"echo '  nope  ' >&2; exit 1"_qs << u"Failed to probe file: nope"_qs;
        QTest::newRow("hang")
            << u"exec sleep 600"_qs
            << u"Media analysis timed out — the file may be too large, corrupt, or unsupported"_qs;
    }
    void probeFailures() {
        QFETCH(QString, ffprobeBody);
        QFETCH(QString, message);
        QTemporaryDir tools;
        // The fixture is told the path of ffmpeg alone; this ffprobe is found because it lies in
        // the same folder.
        writeScript(tools.path(), u"ffprobe"_qs, ffprobeBody);
        // A probe that hangs is given up after a second, not the 20 s a real one gets.
        ConversionRunFixture fixture(writeScript(tools.path(), u"ffmpeg"_qs, u"exit 0"_qs), {}, std::chrono::seconds(1));
        // in.mp4 is never created. The scripts do not read it, so each row's outcome depends on
        // its script.
        const std::exception_ptr error = failureOf(fixture.repository->probeFile(fixture.path(u"in.mp4"_qs)));
        QVERIFY(error);
        if (!message.isEmpty()) {
            // The end is compared because the error's text may start with a prefix. Failed probes
            // are classified as a damaged file.
            QVERIFY2(errorText(error).endsWith(message), qPrintable(errorText(error)));
            QCOMPARE(ConversionFailure::classify(errorText(error)).key, u"converter.errors.damaged"_qs);
        }
    }

    // Standard error without line ends never grows one line beyond the bound.
    // Twice what the log's lines hold at their longest is enough to fill it.
    void endlessLineIsBounded() {
        QTemporaryDir tools;
        const qsizetype bytes = 2 * ConversionJobLog::kMaxLines * ConversionProcessRunner::kMaxLineLength;
        // Turns zero bytes into the letter a, so standard error is one line without an end. The
        // exit code 3 then shows that the run read through all of it and still saw how the child
        // ended.
        const QString script = standInFfmpeg(
            tools.path(), u"head -c %1 /dev/zero | tr '\\0' a >&2\nexit 3"_qs.arg(bytes));
        ConversionRunFixture fixture(script);
        const auto run =
            fixture.convert(fixture.job(ConversionConfig(), fixture.path(u"in.mp4"_qs), u"out.mp4"_qs));
        QCOMPARE(run->failures(), QStringList{u"FFmpeg exited with code 3"_qs});
        const QStringList lines = fixture.datasource->runner().jobLog().lines(u"job"_qs);
        // The cut pieces count as lines of their own, and the log stays at its limit by dropping
        // the oldest.
        QCOMPARE(lines.size(), ConversionJobLog::kMaxLines);
        QVERIFY(std::all_of(lines.begin(), lines.end(), [](const QString& line) {
            return line.size() <= ConversionProcessRunner::kMaxLineLength;
        }));
    }

    void jobLogKeepsTheNewestLines() {
        ConversionJobLog log;
        // A job without lines has no text at all, which is not the same as an empty one.
        QVERIFY(!log.text(u"a"_qs));
        // The loop runs one step past the limit: it appends 0 up to kMaxLines, which is kMaxLines
        // + 1 lines. The oldest, "0", has to go, so "1" comes first.
        for (int i = 0; i <= ConversionJobLog::kMaxLines; ++i)
            log.append(u"a"_qs, QString::number(i));
        QCOMPARE(log.lines(u"a"_qs).first(), u"1"_qs);
        QCOMPARE(log.lines(u"a"_qs).size(), ConversionJobLog::kMaxLines);
    }

    // A listener may keep its run where its own sink reaches it: once the run
    // has ended, letting the listener go frees the run as well.
    void anEndedRunGoesWithItsListener_data() {
        QTest::addColumn<bool>("stabilised");
        QTest::newRow("converted") << false;
        QTest::newRow("stabilised") << true;
    }
    void anEndedRunGoesWithItsListener() {
        QFETCH(bool, stabilised);
        ConversionRunFixture fixture;
        const ConversionJob job = fixture.job(
            engineConfig(R"({"outputFormat":"mkv","videoCodec":"h264","encoderPreset":"ultrafast"})"),
            h264Aac(fixture.dir.path()), u"out.mkv"_qs);
        auto recorded = std::make_shared<RecordedEvents>();
        // Closes a circle on purpose: the sink holds the recorded events, and these hold the run
        // that owns the sink. It can open again only if the run lets go of its sink when it ends.
        ConversionSink sink = [recorded](const ConversionProgress& e) { recorded->events.append(e); };
        // The sink is moved in, since a copy left in this scope would keep the recorded events
        // alive past the reset below.
        recorded->run = stabilised ? fixture.repository->stabilizeFile(job, std::move(sink))
                                : fixture.repository->convertFile(job, std::move(sink));
        QTRY_VERIFY_WITH_TIMEOUT(recorded->run->hasEnded(), 300'000);
        QCOMPARE(recorded->failures(), QStringList());
        // A weak pointer watches the run without owning it. After the reset, expired is true only
        // if no sink still holds the recorded events and through them the run.
        const std::weak_ptr<ConversionRun> run = recorded->run;
        recorded.reset();
        QVERIFY(run.expired());
    }
};

KORVEL_TEST_CLASS(ConversionEngineTest);
#include "tst_conversion_engine.moc"
