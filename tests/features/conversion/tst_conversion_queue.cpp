/*
 * Runs the conversion queue against a real ffmpeg and a real database, from admission of a job to
 * its stored end state. A test prepares files, and where needed stored rows or another ffmpeg,
 * then opens the queue through the fixture, adds or retries jobs and polls until they end. That
 * order matters, because opening the queue is what loads the stored jobs and settles those left
 * running. Results are read in several places: the queue's job list, the database rows, the files
 * on disk and the notifications.
 */
#include "conversion_queue_fixture.h"
#include "core/errors/app_exception.h"
#include "features/conversion/data/conversion_job_queries.h"
#include "features/conversion/data/conversion_job_rows.h"
#include "features/media_output/data/media_clips.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// An upper limit for a real ffmpeg run, not a delay: the polling macros go on as soon as their
// condition holds.
constexpr int kConversionWaitMs = 60'000;

// The text is decoded as UTF-8, so raw string literals can be passed as they stand.
ConversionConfig conversionQueueConfig(const char* json) {
    return ConversionConfig::fromJsonString(QString::fromUtf8(json));
}

// A job row as an earlier run of the application left it.
ConversionJob storedConversionJob(const QString& id, const QString& input, const QString& output,
                                  ConversionStatus status, const ConversionConfig& config) {
    ConversionJob job;
    job.id = id;
    job.inputPath = input;
    job.outputPath = output;
    job.inputFilename = QFileInfo(input).fileName();
    job.outputFilename = QFileInfo(output).fileName();
    job.status = status;
    job.config = config;
    // The id must be a number, since it sets the age of the job: "1" gives 1,700,000,001 and "3"
    // gives 1,700,000,003. Stored jobs therefore have distinct creation times in the order of
    // their ids.
    job.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + id.toInt());
    return job;
}

// Writes a row straight to the database, past the queue's admission checks. With started set, the
// row also gets progress 0.5 and a time, as a job has that was under way.
void storeConversionJob(ConversionQueueFixture& fixture, const ConversionJob& job, bool started) {
    // The values go in as parameters, not captures. A coroutine copies its parameters into its
    // frame, while captures stay in the lambda object and are lost with it.
    waitTask([](std::shared_ptr<AppDatabase> db, ConversionJob job, bool started) -> QCoro::Task<> {
        // The insert comes first because the update addresses the row by its id. Both happen in
        // one call on the same session.
        const auto store = [job, started](DatabaseSession& session) {
            ConversionJobSql::insertConversionJob(session, conversionJobRow(job));
            if (started)
                ConversionJobSql::updateConversionJobProgress(session, job.id, toString(job.status), 0.5, {}, {}, job.createdAt, {});
        };
        co_await db->run(store);
    }(fixture.database, job, started));
}

// Turns a refusal into text a data row can name: the message of an admission refusal, or a fixed
// word for other types. The pointer must not be null, as rethrowing a null one is undefined, so
// callers check it first.
QString conversionAdmissionText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ConversionAdmissionException& refused) {
        return refused.message();
    } catch (const ProcessWorkAdmissionClosed&) {
        return QStringLiteral("closed");
    } catch (...) {
        return QStringLiteral("other");
    }
}

} // namespace

// Each test builds its own fixture, so folders, rows and notifications don't carry over. Most open
// the queue for one processor, which runs jobs one after another and makes the order of their ends
// predictable.
class ConversionQueueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two conversions of one clip queued before either runs take two names;
    // both run through ffmpeg and are stored completed with their sizes.
    void convertsQueuedJobsToDistinctTargets() {
        ConversionQueueFixture fixture;
        const QString clip = h264Aac(fixture.dir.path());
        auto& queue = fixture.open(1);
        const ConversionConfig mkv = conversionQueueConfig(R"({"outputFormat":"mkv","videoCodec":"copy","audioCodec":"copy"})");
        // The first job brings its media facts along and the second brings none, so both ways of
        // adding a job are covered.
        MediaInfo probed;
        probed.hasVideo = true;
        probed.duration = std::chrono::seconds(2);
        const ConversionJob first = waitTask(queue.addToQueue(mkv, clip, u"Convert"_qs, {.mediaInfo = probed}));
        const ConversionJob second = waitTask(queue.addToQueue(mkv, clip, std::nullopt));
        // The names must differ at admission, when the first output may not exist yet. A check of
        // the disk alone could give both jobs clip_converted.mkv, and the second would overwrite
        // the first.
        QCOMPARE(first.outputPath, fixture.path(u"clip_converted.mkv"_qs));
        QCOMPARE(second.outputPath, fixture.path(u"clip_converted_1.mkv"_qs));
        // Jobs run one at a time in order, so once the second is completed the first has ended too
        // and can be compared without another wait.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.job(second.id).status == ConversionStatus::completed, kConversionWaitMs);
        QCOMPARE(toString(fixture.job(first.id).status), u"completed"_qs);
        QCOMPARE(fixture.job(first.id).outputSize, std::optional<qint64>(QFileInfo(first.outputPath).size()));
        QCOMPARE(fixture.job(first.id).progress, 1.0);
        QVERIFY(QFileInfo(first.outputPath).size() > 0);
        QCOMPARE(fixture.notified.size(), 2);
        QCOMPARE(fixture.notified.first(), u"Conversion complete: clip_converted.mkv"_qs);
        // The stored rows are polled on their own, since the job list can show the new status
        // before the database does.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.rows().size() == 2 && fixture.rows()[0].text(u"status"_qs) == u"completed"_qs
                                     && fixture.rows()[1].text(u"status"_qs) == u"completed"_qs,
                                 kConversionWaitMs);
    }

    // Qt names a file whose name is not UTF-8 with U+FFFD in place of each
    // stray byte; under that name it is still probed, retried, queued,
    // converted by ffmpeg and written beside itself, as a UTF-8 name is.
    // A folder whose own name is not UTF-8 gets the output too, through a
    // link that names it.
    void convertsInputsWhateverTheBytesOfTheirName_data() {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QByteArray>("name");
        // The bytes ff and fe can't occur in UTF-8, so these names don't survive decoding. The
        // next row holds valid two-byte letters and serves as the control case.
        QTest::newRow("not UTF-8") << QByteArray() << QByteArray("clip \xff\xfe take.mp4");
        QTest::newRow("UTF-8") << QByteArray() << QByteArray("clip \xc3\xa9t\xc3\xa9.mp4");
        QTest::newRow("folder not UTF-8") << QByteArray("takes \xff") << QByteArray("clip.mp4");
        QTest::newRow("both not UTF-8") << QByteArray("\xfe") << QByteArray("\xff.mp4");
    }
    void convertsInputsWhateverTheBytesOfTheirName() {
        QFETCH(QByteArray, folder);
        QFETCH(QByteArray, name);
        ConversionQueueFixture fixture;
        // Paths are put together as bytes here, because a QString could not hold the stray ones.
        // For the same reason the folder and the clip are made with mkdir and rename, not with
        // Qt's own calls.
        const QByteArray folderBytes = QFile::encodeName(fixture.dir.path()) + (folder.isEmpty() ? QByteArray() : "/" + folder);
        if (!folder.isEmpty())
            QCOMPARE(::mkdir(folderBytes.constData(), 0700), 0);
        const QByteArray raw = folderBytes + '/' + name;
        QCOMPARE(::rename(QFile::encodeName(h264Aac(fixture.dir.path())).constData(), raw.constData()), 0);
        // Qt cannot see the entries to remove them with their folder.
        QList<QByteArray> written{raw};
        // Runs on every way out, including the early return of a failed check. It is declared
        // after the fixture and so runs before the fixture is destroyed. The list is captured by
        // reference to include outputs added later, and files go before the folder because rmdir
        // removes only an empty one.
        const auto removeInput = qScopeGuard([&] {
            for (const QByteArray& entry : written)
                ::unlink(entry.constData());
            if (!folder.isEmpty())
                ::rmdir(folderBytes.constData());
        });
        const QString input = QFile::decodeName(raw);
        // Confirms what the data row sets up: the name comes back unchanged from decoding and
        // encoding only if its bytes were valid UTF-8.
        QCOMPARE(QFile::encodeName(input) == raw, raw.isValidUtf8());

        const MediaInfo probed = waitTask(fixture.repository->probeFile(input));
        // The result must carry the name that was asked for, not some other path used to reach the
        // file.
        QCOMPARE(probed.path, input);
        QVERIFY(probed.hasVideo && probed.hasAudio);

        const ConversionConfig mkv = conversionQueueConfig(R"({"outputFormat":"mkv","videoCodec":"copy","audioCodec":"copy"})");
        // The failed job is stored before the queue opens, which is how the queue comes to know id
        // 9. Its output has a plain name in the fixture's folder, so this part tests the input
        // name alone.
        storeConversionJob(fixture, storedConversionJob(u"9"_qs, input, fixture.path(u"retried.mkv"_qs),
                                                        ConversionStatus::failed, mkv), false);
        auto& queue = fixture.open(1);
        waitTask(queue.retryJob(u"9"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(fixture.job(u"9"_qs).status == ConversionStatus::completed, kConversionWaitMs);
        QVERIFY(QFileInfo(fixture.path(u"retried.mkv"_qs)).size() > 0);

        const ConversionJob job = waitTask(queue.addToQueue(mkv, input, std::nullopt));
        // The true size is read through the raw bytes, as Qt would look for a file with U+FFFD in
        // its name and not find it.
        struct stat status {};
        QCOMPARE(::stat(raw.constData(), &status), 0);
        QCOMPARE(job.inputSize, qint64(status.st_size));
        // With a folder that is not UTF-8, the output path leads through a link and has another
        // parent, so the parent is compared only for the other rows.
        if (folder.isEmpty() || folder.isValidUtf8())
            QCOMPARE(QFileInfo(job.outputPath).path(), fixture.dir.path());
        // Noted before the conversion ends, so that the guard also removes the output when the
        // wait below fails. The path is built from the real folder, not from the job's output
        // path.
        written << folderBytes + '/' + QFile::encodeName(job.outputFilename);
        QTRY_VERIFY_WITH_TIMEOUT(fixture.job(job.id).status == ConversionStatus::completed, kConversionWaitMs);
        // The output takes a UTF-8 name, which Qt and every screen can name,
        // and lies beside its input.
        QVERIFY(QFileInfo(job.outputPath).isFile());
        // Looking the output up by its bytes shows that it lies in the input's real folder, even
        // where the job's path goes through a link.
        QCOMPARE(::stat(written.last().constData(), &status), 0);
        const MediaInfo output = waitTask(fixture.repository->probeFile(job.outputPath));
        QVERIFY(output.hasVideo && output.hasAudio);
        // The clip lasts 2 s, so more than 1500 ms shows that the output was not cut short.
        QVERIFY(output.duration && output.duration->count() > 1500);
    }

    void refusesJobsItCannotRun_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("inputExists");
        QTest::addColumn<bool>("hasVideo");
        QTest::addColumn<bool>("blockedFolder");
        QTest::addColumn<bool>("gateClosed");
        QTest::addColumn<QString>("message");
        // The expected text is only the beginning of the message, since a path can follow it.
        QTest::newRow("input missing") << u"{}"_qs << false << true << false << false << u"Input file not found: "_qs;
        QTest::newRow("gif from audio") << u"{\"outputFormat\":\"gif\"}"_qs << true << false << false << false
                                        << u"Cannot create GIF from audio-only file"_qs;
        QTest::newRow("folder cannot exist") << u"{}"_qs << true << true << true << false
                                             << u"Cannot create output directory: "_qs;
        // The input is missing in this row as well, yet the answer must be "closed". The gate is
        // therefore asked before the input is looked at.
        QTest::newRow("gate closed") << u"{}"_qs << false << true << false << true << u"closed"_qs;
    }
    // A refusal leaves no row, no job and no reservation behind.
    void refusesJobsItCannotRun() {
        QFETCH(QString, config);
        QFETCH(bool, inputExists);
        QFETCH(bool, hasVideo);
        QFETCH(bool, blockedFolder);
        QFETCH(bool, gateClosed);
        QFETCH(QString, message);
        ConversionQueueFixture fixture;
        const QString input = fixture.path(u"in.mp4"_qs);
        if (inputExists)
            writeFile(input, "media");
        // A folder below a file can never be made.
        writeFile(fixture.path(u"plain"_qs), "x");
        auto& queue = fixture.open();
        // Held in a local so that the gate stays closed while the job is being added. The default
        // lease used by the other rows holds nothing.
        const AdmissionLease install = gateClosed ? fixture.gate->tryAcquireInstall() : AdmissionLease();
        ConversionRequest request;
        // Media facts are passed only for the audio-only row. The other rows leave them unset.
        if (!hasVideo) {
            request.mediaInfo = MediaInfo();
            request.mediaInfo->hasVideo = false;
        }
        if (blockedFolder)
            request.outputDir = fixture.path(u"plain/out"_qs);
        const std::exception_ptr error =
            failureOf(queue.addToQueue(ConversionConfig::fromJsonString(config), input, std::nullopt, request));
        QVERIFY(error);
        QVERIFY2(conversionAdmissionText(error).startsWith(message), qPrintable(conversionAdmissionText(error)));
        QVERIFY(queue.state().jobs.isEmpty());
        QVERIFY(fixture.rows().empty());
        // The pattern starts with a dot, so hidden entries must be listed too, or a file left over
        // from a write test would go unseen.
        QVERIFY(QDir(fixture.dir.path()).entryList({u".dunvale_write_test_*"_qs}, QDir::AllEntries | QDir::Hidden).isEmpty());
    }

    // A job whose input is not media fails with the readable text, and the
    // next queued job still runs.
    void failedJobLeavesTheQueueRunning() {
        ConversionQueueFixture fixture;
        const QString clip = h264Aac(fixture.dir.path());
        // The file exists and is not empty, so the job is admitted and fails only once it runs.
        writeFile(fixture.path(u"broken.mp4"_qs), QByteArray(4096, 'z'));
        auto& queue = fixture.open(1);
        const ConversionConfig mkv = conversionQueueConfig(R"({"outputFormat":"mkv","videoCodec":"copy","audioCodec":"copy"})");
        const ConversionJob broken = waitTask(queue.addToQueue(mkv, fixture.path(u"broken.mp4"_qs), std::nullopt));
        const ConversionJob good = waitTask(queue.addToQueue(mkv, clip, std::nullopt));
        // The good job was added second and jobs run singly, so its completion means that the
        // broken one has already ended.
        QTRY_VERIFY_WITH_TIMEOUT(fixture.job(good.id).status == ConversionStatus::completed, kConversionWaitMs);
        const ConversionJob failed = fixture.job(broken.id);
        QCOMPARE(toString(failed.status), u"failed"_qs);
        QCOMPARE(failed.errorMessage,
                 std::optional<QString>(u"This file appears to be damaged or unsupported."_qs));
        QVERIFY(failed.completedAt);
        QVERIFY(!QFileInfo::exists(failed.outputPath));
        QVERIFY(fixture.notified.contains(u"Conversion failed: broken.mp4"_qs));
    }

    // Splits, thumbnails and subtitle-less extractions end by the rules of their kind.
    void oneFileAndFolderJobs_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("error");
        // An empty error column stands for a job that ends without a message.
        QTest::newRow("thumbnail") << u"{\"extractThumbnail\":true,\"thumbnailTimestamp\":1.0}"_qs << u"completed"_qs
                                   << QString();
        QTest::newRow("no subtitles") << u"{\"extractSubtitles\":true}"_qs << u"failed"_qs
                                      << u"No subtitles found in this file"_qs;
        QTest::newRow("segments") << u"{\"splitInterval\":1}"_qs << u"completed"_qs << QString();
    }
    void oneFileAndFolderJobs() {
        QFETCH(QString, config);
        QFETCH(QString, status);
        QFETCH(QString, error);
        ConversionQueueFixture fixture;
        const QString clip = h264Aac(fixture.dir.path());
        auto& queue = fixture.open();
        const ConversionJob job = waitTask(queue.addToQueue(ConversionConfig::fromJsonString(config), clip, std::nullopt));
        // Waits for any final status, not the expected one. A job that ends the wrong way is then
        // reported at once with its status, instead of running into the time limit.
        QTRY_VERIFY_WITH_TIMEOUT(isFinishedConversion(fixture.job(job.id).status), kConversionWaitMs);
        const ConversionJob done = fixture.job(job.id);
        QCOMPARE(toString(done.status), status);
        QCOMPARE(done.errorMessage.value_or(QString()), error);
        // This holds for the split as well, whose output is a folder: its size must count the
        // pieces inside.
        if (status == u"completed"_qs)
            QVERIFY(done.outputSize.value_or(0) > 0);
    }

    void reconcilesInterruptedJobs_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("ffprobe");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("outputKept");
        // The output column names what the closed application left on disk. A whole file completes
        // the job, and one proven to be broken or empty is deleted. Where there is doubt the file
        // is kept and the job still fails, so nothing that might be usable is lost.
        QTest::newRow("complete") << u"clip"_qs << true << u"completed"_qs << QString() << true;
        QTest::newRow("cut short") << u"half"_qs << true << u"failed"_qs
                                   << u"Interrupted — output was kept because completion could not be verified"_qs
                                   << true;
        QTest::newRow("broken") << u"garbage"_qs << true << u"failed"_qs
                                << u"Interrupted — app was closed during conversion"_qs << false;
        QTest::newRow("empty") << u"empty"_qs << true << u"failed"_qs
                               << u"Interrupted — app was closed during conversion"_qs << false;
        QTest::newRow("none") << u"none"_qs << true << u"failed"_qs
                              << u"Interrupted — app was closed during conversion"_qs << false;
        // The same garbage as in the "broken" row, but without ffprobe nothing proves it bad, so
        // it has to stay.
        QTest::newRow("unverifiable") << u"garbage"_qs << false << u"failed"_qs
                                      << u"Interrupted — output was kept because completion could not be verified"_qs
                                      << true;
        // The pieces of a split can't show whether more were to come, so they are kept but don't
        // complete the job.
        QTest::newRow("split pieces") << u"pieces"_qs << true << u"failed"_qs
                                      << u"Interrupted — output was kept because completion could not be verified"_qs
                                      << true;
    }
    // A job the closed application left running is completed only when its
    // output is proven whole; a queued one starts by itself; a paused one stays.
    void reconcilesInterruptedJobs() {
        QFETCH(QString, output);
        QFETCH(bool, ffprobe);
        QFETCH(QString, status);
        QFETCH(QString, error);
        QFETCH(bool, outputKept);
        ConversionQueueFixture fixture;
        const QString clip = h264Aac(fixture.dir.path());
        const bool split = output == u"pieces"_qs;
        const QString target = fixture.path(split ? u"clip_segments"_qs : u"clip_converted.mp4"_qs);
        // The "half" row copies the same whole clip as "clip" does. The two differ only in the
        // duration stored with the job further down. "none" matches no branch and leaves no
        // output.
        if (output == u"clip"_qs)
            QFile::copy(clip, target);
        else if (output == u"half"_qs)
            QFile::copy(clip, target);
        else if (output == u"garbage"_qs)
            writeFile(target, QByteArray(2048, 'g'));
        else if (output == u"empty"_qs)
            writeFile(target, QByteArray());
        else if (split)
            writeFile(QDir(target).filePath(u"clip_000.mp4"_qs), QByteArray(100, 'p'));
        // Must happen before the queue is opened, as the fixture's ffmpeg path is replaced here.
        if (!ffprobe) {
            // An ffmpeg with no ffprobe beside it.
            QDir().mkpath(fixture.path(u"tools"_qs));
            QFile::link(fixture.ffmpeg, fixture.path(u"tools/ffmpeg"_qs));
            fixture.ffmpeg = fixture.path(u"tools/ffmpeg"_qs);
        }
        const ConversionConfig config = split ? conversionQueueConfig(R"({"splitInterval":1})")
                                              : conversionQueueConfig(R"({"videoCodec":"copy","audioCodec":"copy"})");
        ConversionJob running = storedConversionJob(u"1"_qs, clip, target, ConversionStatus::converting, config);
        // The clip plays 2 s: a job that was to write 10 s stopped early.
        running.duration = std::chrono::milliseconds(output == u"half"_qs ? 10'000 : 2000);
        storeConversionJob(fixture, running, true);
        storeConversionJob(fixture, storedConversionJob(u"2"_qs, clip, fixture.path(u"clip_paused.mp4"_qs),
                                                        ConversionStatus::paused, config), false);
        storeConversionJob(fixture, storedConversionJob(u"3"_qs, clip, fixture.path(u"clip_queued.mkv"_qs),
                                                        ConversionStatus::queued,
                                                        conversionQueueConfig(R"({"outputFormat":"mkv","videoCodec":"copy","audioCodec":"copy"})")),
                           false);
        // Job 1 is compared right after this without polling, so interrupted jobs must be settled
        // by the time the call returns.
        auto& queue = fixture.open(1);
        QCOMPARE(queue.state().jobs.size(), 3);
        QCOMPARE(queue.state().jobs.first().id, u"1"_qs);
        const ConversionJob interrupted = fixture.job(u"1"_qs);
        QCOMPARE(toString(interrupted.status), status);
        QCOMPARE(interrupted.errorMessage.value_or(QString()), error);
        QCOMPARE(QFileInfo::exists(target), outputKept);
        // The output is a copy of the clip, so the size found on disk must equal the clip's.
        if (status == u"completed"_qs)
            QCOMPARE(interrupted.outputSize, std::optional<qint64>(QFileInfo(clip).size()));
        QCOMPARE(toString(fixture.job(u"2"_qs).status), u"paused"_qs);
        QTRY_VERIFY_WITH_TIMEOUT(fixture.job(u"3"_qs).status == ConversionStatus::completed, kConversionWaitMs);
        // Checked again after job 3 has ended, because the slot it freed must not start the paused
        // job.
        QCOMPARE(toString(fixture.job(u"2"_qs).status), u"paused"_qs);
    }
};

KORVEL_TEST_CLASS(ConversionQueueTest);
#include "tst_conversion_queue.moc"
