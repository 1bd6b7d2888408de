/*
 * Opens a conversion queue over a database file in a temporary folder, with a clock and timers the
 * test drives and notifications gathered in a list. A test first sets up the members, swapping in
 * the scripted engine if it wants no real runs, and then calls open, which builds the queue from
 * them and waits until it has loaded. With the scripted engine each operation is recorded together
 * with its sink, and the test plays progress and endings through that sink. The destructor takes
 * the queue down first and then lets the database finish.
 */
#pragma once

#include "conversion_engine_fixture.h"
#include "core/database/app_database.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "features/conversion/data/conversion_job_queries.h"
#include "features/conversion/data/conversion_queue_notifier.h"
#include "features/conversion/data/conversion_repository.h"
#include "support/english_translations.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_files.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

namespace korvel::test {

// An engine whose runs report only what the test sends through their sinks.
class ScriptedConversionRepository final : public ConversionRepository {
public:
    // A run the test ends by hand.
    class Run final : public ConversionRun {
    public:
        // Ends the run at once but sends nothing through the sink, so a test that needs a closing
        // event has to send it. The counter shows a second stop for the same run.
        QCoro::Task<> stop() override {
            ++stops;
            ended = true;
            co_return;
        }
        bool hasEnded() const override { return ended; }
        int stops = 0;
        // Set by stop or by the test; the scripted engine does not end a run by itself.
        bool ended = false;
    };

    // One recorded operation. The run is the same object the caller got back, so setting ended
    // here is what hasEnded tells the queue.
    struct Started {
        ConversionJob job;
        ConversionSink sink;
        std::shared_ptr<Run> run;
    };

    // This and the other run-starting operations all go through record, so started holds them in
    // call order whatever their kind.
    std::shared_ptr<ConversionRun> convertFile(const ConversionJob& job, ConversionSink sink) override {
        return record(job, std::move(sink));
    }
    std::shared_ptr<ConversionRun> stabilizeFile(const ConversionJob& job, ConversionSink sink) override {
        return record(job, std::move(sink));
    }
    std::shared_ptr<ConversionRun> concatFiles(const ConversionConfig&, const QStringList&,
                                               const QString& jobId, const QString& outputPath, Duration,
                                               ConversionSink sink) override {
        return record(jobId, outputPath, std::move(sink));
    }
    std::shared_ptr<ConversionRun> concatWithTransitions(const ConversionConfig&, const QStringList&,
                                                         const QString& jobId, const QString& outputPath,
                                                         double, ConversionSink sink) override {
        return record(jobId, outputPath, std::move(sink));
    }
    std::shared_ptr<ConversionRun> denoiseWithDeepFilter(const ConversionConfig&, Duration, const QString&,
                                                         const QString& jobId, const QString& outputPath,
                                                         ConversionSink sink) override {
        return record(jobId, outputPath, std::move(sink));
    }
    std::shared_ptr<ConversionRun> muxSubtitleTracks(const ConversionConfig&, Duration, const QString&,
                                                     const QString& jobId, const QString& outputPath,
                                                     ConversionSink sink) override {
        return record(jobId, outputPath, std::move(sink));
    }
    std::shared_ptr<ConversionRun> splitVideo(Duration, const QString&, qint64, const QString& jobId,
                                              const QString& outputFolder, bool, std::optional<QString>,
                                              ConversionSink sink) override {
        // A split writes to a folder, and that folder is what the recorded job holds as its
        // outputPath.
        return record(jobId, outputFolder, std::move(sink));
    }
    // The side operations finish at once with no result, so this engine supplies neither subtitles
    // nor thumbnails.
    QCoro::Task<std::optional<QString>> extractSubtitles(QString, QString, QString, qint64) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> extractThumbnail(QString, QString, QString, double) override {
        co_return std::nullopt;
    }
    // Succeeds for whatever path it is given, even one where no file exists; the info is built
    // from the path alone.
    QCoro::Task<MediaInfo> probeFile(QString path) override { co_return MediaInfo{path}; }
    QCoro::Task<std::optional<QString>> getOrExtractInputThumbnail(QString) override { co_return std::nullopt; }
    // A job without a log gives nullopt, not an empty text, and so does one whose log was cleared.
    // Lines "a" and "b" come back as "a", a line break and "b".
    std::optional<QString> getJobLog(const QString& jobId) const override {
        return logs.contains(jobId) ? std::optional<QString>(logs.value(jobId).join(QLatin1Char('\n')))
                                    : std::nullopt;
    }
    void appendJobLog(const QString& jobId, const QString& line) override { logs[jobId].append(line); }
    void clearJobLog(const QString& jobId) override { logs.remove(jobId); }
    // Notes the id and leaves the run open; the test has to end it if the queue is to see an end.
    void cancelConversion(const QString& jobId) override { cancelled.append(jobId); }

    QList<Started> started;
    QStringList cancelled;
    QHash<QString, QStringList> logs;

private:
    std::shared_ptr<ConversionRun> record(const ConversionJob& job, ConversionSink sink) {
        auto run = std::make_shared<Run>();
        started.append({job, std::move(sink), run});
        return run;
    }
    // These operations come without a job, so one is made up from the id and output path. Its
    // inputs and configuration stay at their defaults and say nothing about what was asked.
    std::shared_ptr<ConversionRun> record(const QString& jobId, const QString& outputPath,
                                          ConversionSink sink) {
        ConversionJob job;
        job.id = jobId;
        job.outputPath = outputPath;
        return record(job, std::move(sink));
    }
};

// A queue over a real database file in a temporary folder, the installed
// ffmpeg, and either the real engine or a scripted one.
struct ConversionQueueFixture {
    EnglishTranslations english;
    // Declared ahead of the database because members are destroyed in reverse order: the fixture
    // lets go of the file before its folder is removed.
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> database =
        std::make_shared<AppDatabase>(QDir(dir.path()).filePath(QStringLiteral("app.db")));
    std::shared_ptr<ProcessWorkAdmissionGate> gate = std::make_shared<ProcessWorkAdmissionGate>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Built on the fixture's own clock, so the timers and the queue go by the same time.
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    // Has to stand above repository, whose initialiser reads it. A later change reaches the
    // queue's own lookup in services, but not the engine that was built here.
    QString ffmpeg = installedFfmpeg();
    std::shared_ptr<ConversionRepository> repository =
        std::make_shared<ConversionRepositoryImpl>(std::make_shared<ConversionDatasource>(
            conversionEngineServices(dir.path(), ffmpeg, gate, installedFfmpegVerdicts())));
    QStringList notified;
    std::unique_ptr<ConversionQueueNotifier> queue;

    // The queue's status writes run detached; the database takes its jobs in
    // turn, so once an empty job has run every write before it has landed and
    // resumed its coroutine, and none is left suspended when the test ends.
    // A test that closed the database has no write left to wait for.
    ~ConversionQueueFixture() {
        // The queue has to be gone before the empty job is added, or it could still put writes
        // behind that job.
        queue.reset();
        // Destructors are noexcept by default, so an exception that got out of here would end the
        // whole test program.
        try {
            // The database is passed as an argument because a coroutine keeps its parameters in
            // its own frame. A capture would live in the lambda object instead.
            waitTask([](std::shared_ptr<AppDatabase> db) -> QCoro::Task<> {
                co_await db->run([](DatabaseSession&) {});
            }(database));
        } catch (const std::exception&) {
        }
    }

    // Call it before open: the queue gets whatever repository points to at that moment. The result
    // has the concrete type, so the test can reach started, cancelled and logs.
    std::shared_ptr<ScriptedConversionRepository> useScriptedEngine() {
        auto scripted = std::make_shared<ScriptedConversionRepository>();
        repository = scripted;
        return scripted;
    }

    ConversionQueueServices services(int processors = 1) {
        ConversionQueueServices services;
        services.repository = repository;
        services.database = database;
        services.gate = gate;
        services.clock = clock;
        services.timers = timers;
        services.paths = std::make_shared<FixedPathService>(path(QStringLiteral("support")), path(QStringLiteral("cache")));
        // Reads the member at each lookup, so a test may empty ffmpeg after open to make the tool
        // disappear. An empty string becomes nullopt.
        services.ffmpegPath = [this]() -> QCoro::Task<std::optional<QString>> {
            co_return ffmpeg.isEmpty() ? std::nullopt : std::optional<QString>(ffmpeg);
        };
        // A repair fails every time, so a missing ffmpeg stays missing.
        services.repairFfmpeg = []() -> QCoro::Task<bool> { co_return false; };
        services.notificationsEnabled = [] { return true; };
        // Title and body become one string, so "Done" and "a.mp4" are stored as "Done: a.mp4".
        services.notify = [this](const QString& title, const QString& body) {
            notified.append(title + QStringLiteral(": ") + body);
        };
        services.processorCount = processors;
        return services;
    }

    // Can be called again to load the same database into a new queue, as after a restart. The new
    // queue is constructed before the assignment destroys the old one, so both exist for a moment;
    // reset queue first if that matters.
    ConversionQueueNotifier& open(int processors = 1) {
        queue = std::make_unique<ConversionQueueNotifier>(services(processors));
        waitTask(queue->loaded());
        return *queue;
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // Returns a copy of the job as it is now, so ask again after each step. An unknown id gives a
    // default job instead of a failure, and open must have been called before.
    ConversionJob job(const QString& id) const {
        const ConversionJob* found = queue->state().find(id);
        return found ? *found : ConversionJob{};
    }

    // Reads the table through the database's own job order, so writes queued before this call are
    // already in the result.
    std::vector<TableRow> rows() {
        return waitTask([](std::shared_ptr<AppDatabase> db) -> QCoro::Task<std::vector<TableRow>> {
            co_return co_await db->run(
                [](DatabaseSession& session) { return ConversionJobSql::getAllConversionJobs(session); });
        }(database));
    }
};

} // namespace korvel::test
