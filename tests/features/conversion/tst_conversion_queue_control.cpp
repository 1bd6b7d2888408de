/*
 * Tests how the queue starts, stops, checks and removes jobs, with a scripted engine in place of
 * ffmpeg. The engine records each run it is asked to start; the test then plays ffmpeg's part,
 * writing the output file itself and sending progress or completion through the run's sink. A sink
 * can be used only after its run has started, so tests first poll the count of started runs. The
 * engine must be put in place before the queue is opened.
 */
#include "conversion_queue_fixture.h"
#include "core/utils/files/file_utils.h"
#include "features/media_output/data/media_clips.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// Reports that the run has ended well. It says nothing of the output file, which the queue has to
// check for itself.
ConversionProgress conversionControlComplete() {
    ConversionProgress event;
    event.progress = 1;
    event.isComplete = true;
    return event;
}

// A report from the middle of a run, with a fixed speed so that tests can look for it in the job.
ConversionProgress conversionControlStep(double progress, int etaSeconds) {
    ConversionProgress event;
    event.progress = progress;
    event.eta = std::chrono::seconds(etaSeconds);
    event.speed = QStringLiteral("2x");
    return event;
}

} // namespace

// The queue's control over runs, with an engine the test drives.
class ConversionQueueControlTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void concurrencyFollowsProcessors_data() {
        QTest::addColumn<int>("processors");
        QTest::addColumn<int>("limit");
        // The rows show both bounds: 16 processors give no more than 4 runs, and an unknown count
        // of 0 still gives 1, without which no job would ever start.
        QTest::newRow("two") << 2 << 2;
        QTest::newRow("sixteen") << 16 << 4;
        QTest::newRow("unknown") << 0 << 1;
    }
    void concurrencyFollowsProcessors() {
        QFETCH(int, processors);
        QFETCH(int, limit);
        ConversionQueueFixture fixture;
        const auto engine = fixture.useScriptedEngine();
        writeFile(fixture.path(u"in.mp4"_qs), "media");
        auto& queue = fixture.open(processors);
        QCOMPARE(fixture.gate->outputCapacity(), limit);
        // Five jobs are one more than the highest limit of 4, so it is the limit and not a lack of
        // jobs that holds the number of runs down.
        for (int i = 0; i < 5; ++i)
            waitTask(queue.addToQueue(ConversionConfig(), fixture.path(u"in.mp4"_qs), std::nullopt));
        QTRY_COMPARE(engine->started.size(), limit);
        QCOMPARE(queue.activeCount(), limit);
    }

    // While the gate is closed for an install nothing starts; the queued jobs
    // start when it opens again.
    void closedGateHoldsQueuedJobs() {
        ConversionQueueFixture fixture;
        const auto engine = fixture.useScriptedEngine();
        writeFile(fixture.path(u"in.mp4"_qs), "media");
        auto& queue = fixture.open(1);
        const ConversionJob job = waitTask(queue.addToQueue(ConversionConfig(), fixture.path(u"in.mp4"_qs), std::nullopt));
        QTRY_COMPARE(engine->started.size(), 1);
        // The lease is taken while a conversion is running, and it must be granted all the same.
        AdmissionLease install = fixture.gate->tryAcquireInstall();
        QVERIFY(install);
        // The engine's raw text must not reach the user: "broken pipe" is turned into a readable
        // explanation.
        engine->started[0].sink(ConversionProgress::failed(u"broken pipe"_qs));
        QTRY_COMPARE(toString(fixture.job(job.id).status), u"failed"_qs);
        QCOMPARE(fixture.job(job.id).errorMessage,
                 std::optional<QString>(u"Process was terminated — conversion may have used too much memory"_qs));
        // The gate has to open before the retry, which would otherwise meet a closed gate.
        install->release();
        QVERIFY(failureOf(queue.retryJob(job.id)) == nullptr);
        QTRY_COMPARE(engine->started.size(), 2);
    }

    // Cancel of a queued job is immediate; two cancels of a running one stop
    // its run once; a retried job keeps its id and target; a retry without
    // its input fails with the input-missing key.
    void cancelsAndRetries() {
        ConversionQueueFixture fixture;
        const auto engine = fixture.useScriptedEngine();
        writeFile(fixture.path(u"a.mp4"_qs), "media");
        writeFile(fixture.path(u"b.mp4"_qs), "media");
        auto& queue = fixture.open(1);
        const ConversionJob a = waitTask(queue.addToQueue(ConversionConfig(), fixture.path(u"a.mp4"_qs), std::nullopt));
        const ConversionJob b = waitTask(queue.addToQueue(ConversionConfig(), fixture.path(u"b.mp4"_qs), std::nullopt));
        QTRY_COMPARE(engine->started.size(), 1);
        // The scripted engine writes no files, so a partial output is placed here for the cancel
        // to remove.
        writeFile(a.outputPath, "partial");

        // Job b is still waiting behind a, as only one run is allowed, so it has no run to stop
        // and a must go on undisturbed.
        waitTask(queue.cancelJob(b.id));
        QCOMPARE(toString(fixture.job(b.id).status), u"cancelled"_qs);
        QCOMPARE(toString(fixture.job(a.id).status), u"converting"_qs);

        // Both cancels are issued before either is awaited, so the second one meets a job whose
        // cancel has already been asked for.
        auto first = queue.cancelJob(a.id);
        auto second = queue.cancelJob(a.id);
        waitTask(std::move(first));
        waitTask(std::move(second));
        QCOMPARE(engine->started[0].run->stops, 1);
        QCOMPARE(toString(fixture.job(a.id).status), u"cancelled"_qs);
        QVERIFY(!QFileInfo::exists(a.outputPath));
        // A late event of the stopped run changes nothing.
        engine->started[0].sink(conversionControlComplete());
        QCOMPARE(toString(fixture.job(a.id).status), u"cancelled"_qs);

        waitTask(queue.retryJob(a.id));
        QTRY_COMPARE(engine->started.size(), 2);
        // The retry must reuse the old id and target. A new target would leave the user with a
        // second name for the same job.
        QCOMPARE(engine->started[1].job.id, a.id);
        QCOMPARE(engine->started[1].job.outputPath, a.outputPath);

        QVERIFY(QFile::remove(fixture.path(u"b.mp4"_qs)));
        // The retry itself doesn't throw when the input is gone. The failure is put on the job, as
        // a translation key and not as finished text.
        waitTask(queue.retryJob(b.id));
        QCOMPARE(toString(fixture.job(b.id).status), u"failed"_qs);
        QCOMPARE(fixture.job(b.id).errorMessage, std::optional<QString>(u"converter.errors.inputMissing"_qs));
        QTRY_VERIFY(fixture.rows().size() == 2);
    }

    // The list follows every event with a smoothed time left.
    void smoothsTimeLeft() {
        ConversionQueueFixture fixture;
        const auto engine = fixture.useScriptedEngine();
        writeFile(fixture.path(u"in.mp4"_qs), "media");
        auto& queue = fixture.open(1);
        const ConversionJob job = waitTask(queue.addToQueue(ConversionConfig(), fixture.path(u"in.mp4"_qs), std::nullopt));
        QTRY_COMPARE(engine->started.size(), 1);
        // Pairs of reported and shown seconds. The first two reports are shown as they come, 100
        // and 90. From the third on the shown value equals the mean so far: (100 + 90 + 80) / 3 =
        // 90, then (100 + 90 + 80 + 70) / 4 = 85.
        const QList<std::pair<int, int>> steps{{100, 100}, {90, 90}, {80, 90}, {70, 85}};
        double progress = 0;
        for (const auto& [eta, shown] : steps) {
            progress += 0.1;
            engine->started[0].sink(conversionControlStep(progress, eta));
            // Compared without polling, so the job list must already be up to date when the sink
            // call returns.
            QCOMPARE(fixture.job(job.id).eta, std::optional(std::chrono::seconds(shown)));
        }
        QCOMPARE(fixture.job(job.id).speed, std::optional<QString>(u"2x"_qs));
        QCOMPARE(fixture.job(job.id).progress, progress);
    }

    void verifiesReportedOutputs_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("kept");
        const QString mp4 = u"{}"_qs;
        QTest::newRow("valid") << mp4 << QString() << u"clip"_qs << u"completed"_qs << QString() << true;
        QTest::newRow("missing") << mp4 << QString() << u"none"_qs << u"failed"_qs << u"Output file was not created"_qs << false;
        QTest::newRow("empty") << mp4 << QString() << u"empty"_qs << u"failed"_qs
                               << u"Output file is empty (0 bytes) — conversion may have failed silently"_qs << false;
        QTest::newRow("unreadable") << mp4 << QString() << u"garbage"_qs << u"failed"_qs
                                    << u"The converted file is not a valid media file. Retry the conversion."_qs << false;
        // The same garbage fails as an mp4 in the row above. For a gif it is enough that the file
        // exists and is not empty.
        QTest::newRow("gif is not probed") << u"{\"outputFormat\":\"gif\"}"_qs << QString() << u"garbage"_qs
                                           << u"completed"_qs << QString() << true;
        // The output is an exact copy of the input, so nothing was saved. The job fails and the
        // copy is deleted, though it is a valid file.
        QTest::newRow("compression saved nothing")
            << mp4 << u"Compress"_qs << u"clip"_qs << u"failed"_qs
            << u"Already smaller than compressing can make it — the result was %1 against %1, so it was discarded. "
               "Try a stronger level, a lower resolution, or H.265."_qs
            << false;
        // One byte less than the input already counts as a saving.
        QTest::newRow("compression smaller") << mp4 << u"COMPRESS"_qs << u"smaller"_qs << u"completed"_qs << QString()
                                             << true;
        // The folder does hold three files here, but they are empty, and empty pieces count as
        // none.
        QTest::newRow("split without pieces") << u"{\"splitInterval\":2}"_qs << QString() << u"empty pieces"_qs
                                              << u"failed"_qs
                                              << u"No output segments were created — split may have failed silently"_qs
                                              << false;
        QTest::newRow("split") << u"{\"splitInterval\":2}"_qs << QString() << u"pieces"_qs << u"completed"_qs
                               << QString() << true;
    }
    // A run's report of completion is checked before the job is completed;
    // whatever ends the job, the next queued one starts.
    void verifiesReportedOutputs() {
        QFETCH(QString, config);
        QFETCH(QString, preset);
        QFETCH(QString, output);
        QFETCH(QString, status);
        QFETCH(QString, error);
        QFETCH(bool, kept);
        ConversionQueueFixture fixture;
        const auto engine = fixture.useScriptedEngine();
        const QString clip = h264Aac(fixture.dir.path());
        auto& queue = fixture.open(1);
        const ConversionJob job = waitTask(queue.addToQueue(ConversionConfig::fromJsonString(config), clip,
                                                            preset.isEmpty() ? std::nullopt : std::optional(preset)));
        // This job has no checks of its own. It waits in line to show that the slot is freed
        // however the first job ends.
        waitTask(queue.addToQueue(ConversionConfig(), clip, std::nullopt));
        QTRY_COMPARE(engine->started.size(), 1);
        // Taken from the run, so the file is placed exactly where the engine was told to write.
        const QString target = engine->started[0].job.outputPath;
        // Puts the output in place before completion is reported, since the check follows that
        // report. "none" matches no branch and leaves the target missing.
        if (output == u"clip"_qs)
            QFile::copy(clip, target);
        else if (output == u"smaller"_qs)
            writeFile(target, readFile(clip).chopped(1));
        else if (output == u"empty"_qs)
            writeFile(target, QByteArray());
        else if (output == u"garbage"_qs)
            writeFile(target, QByteArray(512, 'g'));
        else if (output.endsWith(u"pieces"_qs)) {
            const QByteArray piece = output == u"pieces"_qs ? QByteArray(100, 'p') : QByteArray();
            for (const QString& name : {u"clip_segment_000.mp4"_qs, u"clip_segment_001.mp4"_qs, u"clip_segment_002.mp4"_qs})
                writeFile(QDir(target).filePath(name), piece);
        }
        engine->started[0].sink(conversionControlComplete());
        QTRY_VERIFY_WITH_TIMEOUT(isFinishedConversion(fixture.job(job.id).status), 30'000);
        const ConversionJob done = fixture.job(job.id);
        QCOMPARE(toString(done.status), status);
        // One arg call replaces both %1 marks with the same size, as the result and the input are
        // equally large in that row. Texts without a mark stay as they are.
        QCOMPARE(done.errorMessage.value_or(QString()), error.arg(FileUtils::formatBytes(QFileInfo(clip).size())));
        QCOMPARE(QFileInfo::exists(target), kept);
        // Three pieces of 100 bytes each: the size of a split is the sum of its pieces.
        if (output == u"pieces"_qs)
            QCOMPARE(done.outputSize, std::optional<qint64>(300));
        QTRY_COMPARE(engine->started.size(), 2);
    }

    // Only finished jobs leave the history; an output that is the input
    // itself is never deleted.
    void removesFinishedJobsOnly() {
        ConversionQueueFixture fixture;
        const auto engine = fixture.useScriptedEngine();
        const QString clip = h264Aac(fixture.dir.path());
        auto& queue = fixture.open(1);
        const ConversionJob done = waitTask(queue.addToQueue(ConversionConfig(), clip, std::nullopt));
        const ConversionJob running = waitTask(queue.addToQueue(ConversionConfig(), clip, std::nullopt));
        QTRY_COMPARE(engine->started.size(), 1);
        // Without a valid file at the target the reported completion would be turned into a
        // failure.
        QFile::copy(clip, done.outputPath);
        engine->started[0].sink(conversionControlComplete());
        // The second job must really be running before the deletion is asked for, as the test is
        // about a mix of finished and running jobs.
        QTRY_COMPARE(engine->started.size(), 2);
        QTRY_COMPARE(toString(fixture.job(done.id).status), u"completed"_qs);

        // Both ids are passed, but only the finished job may go. The returned set tells the caller
        // which ones were removed, and the running job is passed over without an error.
        const QSet<QString> removed = waitTask(queue.deleteJobsFiles({done.id, running.id}));
        QCOMPARE(removed, QSet<QString>{done.id});
        QVERIFY(!QFileInfo::exists(done.outputPath));
        QCOMPARE(queue.state().jobs.size(), 1);
        QCOMPARE(fixture.rows().size(), size_t(1));
        // The freed name is taken again.
        const ConversionJob again = waitTask(queue.addToQueue(ConversionConfig(), clip, std::nullopt));
        QCOMPARE(again.outputPath, done.outputPath);
    }

    // Disposing the queue stops the run it holds; the row keeps its status.
    void disposalStopsRuns() {
        ConversionQueueFixture fixture;
        const auto engine = fixture.useScriptedEngine();
        writeFile(fixture.path(u"in.mp4"_qs), "media");
        auto& queue = fixture.open(1);
        waitTask(queue.addToQueue(ConversionConfig(), fixture.path(u"in.mp4"_qs), std::nullopt));
        QTRY_COMPARE(engine->started.size(), 1);
        // The queue reference above dangles from here on, so only the engine and the stored rows
        // may be looked at.
        fixture.queue.reset();
        QTRY_COMPARE(engine->started[0].run->stops, 1);
        // The row has to stay "converting", since that status is what marks the job as interrupted
        // when a queue is next opened on the same database.
        QTRY_COMPARE(fixture.rows()[0].text(u"status"_qs), u"converting"_qs);
    }
};

KORVEL_TEST_CLASS(ConversionQueueControlTest);
#include "tst_conversion_queue_control.moc"
