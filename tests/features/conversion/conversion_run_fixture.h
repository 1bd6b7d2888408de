/*
 * Runs single conversions on the engine, without a queue, and records the events they report.
 * start hands over a job and returns at once with a record that fills while the event loop runs;
 * convert also waits for the run to end. The free functions at the end serve tests that replace
 * ffmpeg with a script or count the processes still running.
 */
#pragma once

#include "conversion_engine_fixture.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "features/media_output/data/media_clips.h"

#include <QTemporaryDir>
#include <QTest>

namespace korvel::test {

// What one engine operation reported, in order.
struct RecordedEvents {
    QList<ConversionProgress> events;
    std::shared_ptr<ConversionRun> run;

    // Holds one entry for each event with an error, so a run that reports its failure twice shows
    // up with two texts.
    QStringList failures() const {
        QStringList texts;
        for (const ConversionProgress& event : events) {
            if (event.error)
                texts.append(*event.error);
        }
        return texts;
    }
    bool completed() const { return !events.isEmpty() && events.last().isComplete; }
    // The last event, as the listener sees the operation end.
    QString ending() const {
        if (events.isEmpty())
            return QStringLiteral("(nothing)");
        // An error counts before completion. "(open)" means that the last event was mere progress,
        // with neither an end nor an error.
        return events.last().error.value_or(events.last().isComplete ? QStringLiteral("completed")
                                                                     : QStringLiteral("(open)"));
    }
};

// An engine over real ffmpeg (or a stand-in script) in a temporary folder.
struct ConversionRunFixture {
    QTemporaryDir dir;
    std::shared_ptr<ProcessWorkAdmissionGate> gate = std::make_shared<ProcessWorkAdmissionGate>();
    std::shared_ptr<HwEncoderVerdicts> verdicts = installedFfmpegVerdicts();
    QString ffmpeg = installedFfmpeg();
    std::shared_ptr<ConversionDatasource> datasource;
    std::shared_ptr<ConversionRepositoryImpl> repository;

    // What is left out keeps its default: the installed ffmpeg, the verdicts shared by the program
    // and the services' own probe timeout. A tool given as an empty string does count as given and
    // plays a missing ffmpeg.
    explicit ConversionRunFixture(std::optional<QString> tool = {},
                                  std::shared_ptr<HwEncoderVerdicts> ownVerdicts = {},
                                  std::optional<std::chrono::seconds> probeTimeout = {}) {
        if (tool)
            ffmpeg = *tool;
        if (ownVerdicts)
            verdicts = std::move(ownVerdicts);
        ConversionDatasourceServices services = conversionEngineServices(dir.path(), ffmpeg, gate, verdicts);
        if (probeTimeout)
            services.probeTimeout = *probeTimeout;
        // Built here and not in member initialisers, since the tool and the verdicts may have been
        // replaced above. Assigning those members afterwards does not change this engine.
        datasource = std::make_shared<ConversionDatasource>(std::move(services));
        repository = std::make_shared<ConversionRepositoryImpl>(datasource);
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    ConversionJob job(const ConversionConfig& config, const QString& input, const QString& outputName,
                      const QString& id = QStringLiteral("job")) const {
        ConversionJob job;
        job.id = id;
        job.inputPath = input;
        // "out.mp4" lands in the temporary folder, while "/x/out.mp4" is used as it is.
        job.outputPath = outputName.startsWith(QLatin1Char('/')) ? outputName : path(outputName);
        job.config = config;
        return job;
    }

    std::shared_ptr<RecordedEvents> start(const ConversionJob& job) {
        // The sink shares ownership of the record, so an event that arrives after the caller has
        // dropped it still has a place to go.
        auto recorded = std::make_shared<RecordedEvents>();
        recorded->run = repository->convertFile(
            job, [recorded](const ConversionProgress& event) { recorded->events.append(event); });
        return recorded;
    }

    // Runs the job to its end; the wait is bounded by the test's own limit.
    std::shared_ptr<RecordedEvents> convert(const ConversionJob& job) {
        auto recorded = start(job);
        // The macro leaves its function with a bare return, which a function returning a value
        // cannot have, hence the lambda. After the limit of 300,000 ms, five minutes, the test is
        // marked failed but convert still returns the record.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(recorded->run->hasEnded(), 300'000); }();
        return recorded;
    }
};

// A stand-in ffmpeg folder: the script as "ffmpeg" and the real ffprobe beside it.
inline QString standInFfmpeg(const QString& folder, const QString& body) {
    QDir().mkpath(folder);
    QFile::link(QStandardPaths::findExecutable(QStringLiteral("ffprobe")),
                QDir(folder).filePath(QStringLiteral("ffprobe")));
    return writeScript(folder, QStringLiteral("ffmpeg"), body);
}

// Children of this test whose command line holds the pattern.
inline int runningChildrenOf(const QString& pattern) {
    QProcess pgrep;
    // -P restricts the search to direct children, so a process started by a child is not counted.
    // -f matches the whole command line, which lets a test look for a file name among the
    // arguments.
    pgrep.start(QStringLiteral("pgrep"),
                {QStringLiteral("-P"), QString::number(QCoreApplication::applicationPid()),
                 QStringLiteral("-f"), pattern});
    pgrep.waitForFinished(10'000);
    // pgrep prints one process id per line, so the lines are the count; empty parts are skipped to
    // make empty output 0 and not 1.
    return int(
        QString::fromUtf8(pgrep.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

} // namespace korvel::test
