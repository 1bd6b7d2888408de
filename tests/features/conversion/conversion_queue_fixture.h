#pragma once

#include "core/database/app_database.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "features/conversion/data/conversion_queue_notifier.h"
#include "features/conversion/data/conversion_repository.h"
#include "features/conversion/data/ffmpeg_conversion_repository.h"
#include "support/english_translations.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_files.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>

namespace korvel::test {

// An engine run the test ends by hand.
class ScriptedConversionRun final : public ConversionRun {
public:
    QCoro::Task<> stop() override {
        ++stops;
        ended = true;
        co_return;
    }
    bool hasEnded() const override { return ended; }
    int stops = 0;
    bool ended = false;
};

// An engine whose runs report only what the test sends through their sinks.
class ScriptedConversionRepository final : public ConversionRepository {
public:
    struct Started {
        ConversionJob job;
        Sink sink;
        std::shared_ptr<ScriptedConversionRun> run;
    };

    std::shared_ptr<ConversionRun> start(const ConversionJob& job, QString, Sink sink) override {
        auto run = std::make_shared<ScriptedConversionRun>();
        started.append({job, std::move(sink), run});
        return run;
    }
    QCoro::Task<std::optional<QString>> extractOne(ConversionJob, QString) override { co_return std::nullopt; }
    void cancelConversion(const QString& jobId) override { cancelled.append(jobId); }
    QStringList toolLog(const QString& jobId) const override { return logs.value(jobId); }
    void appendToolLog(const QString& jobId, const QString& line) override { logs[jobId].append(line); }
    void clearJobLog(const QString& jobId) override { logs.remove(jobId); }

    QList<Started> started;
    QStringList cancelled;
    QHash<QString, QStringList> logs;
};

// A queue over a real database file in a temporary folder, the installed
// ffmpeg, and either the real engine or a scripted one.
struct ConversionQueueFixture {
    EnglishTranslations english;
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> database =
        std::make_shared<AppDatabase>(QDir(dir.path()).filePath(QStringLiteral("app.db")));
    std::shared_ptr<ProcessWorkAdmissionGate> gate = std::make_shared<ProcessWorkAdmissionGate>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<ConversionRepository> repository = std::make_shared<FfmpegConversionRepository>(gate);
    QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    QStringList notified;
    std::unique_ptr<ConversionQueueNotifier> queue;

    // The queue's status writes run detached; the database takes its jobs in
    // turn, so once an empty job has run every write before it has landed and
    // resumed its coroutine, and none is left suspended when the test ends.
    // A test that closed the database has no write left to wait for.
    ~ConversionQueueFixture() {
        queue.reset();
        try {
            waitTask([](std::shared_ptr<AppDatabase> db) -> QCoro::Task<> {
                co_await db->run([](DatabaseSession&) {});
            }(database));
        } catch (const std::exception&) {
        }
    }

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
        services.ffmpegPath = [this]() -> QCoro::Task<std::optional<QString>> {
            co_return ffmpeg.isEmpty() ? std::nullopt : std::optional<QString>(ffmpeg);
        };
        services.repairFfmpeg = []() -> QCoro::Task<bool> { co_return false; };
        services.notificationsEnabled = [] { return true; };
        services.notify = [this](const QString& title, const QString& body) { notified.append(title + QStringLiteral(": ") + body); };
        services.processorCount = processors;
        return services;
    }

    ConversionQueueNotifier& open(int processors = 1) {
        queue = std::make_unique<ConversionQueueNotifier>(services(processors));
        waitTask(queue->loaded());
        return *queue;
    }

    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    ConversionJob job(const QString& id) const {
        const ConversionJob* found = queue->state().find(id);
        return found ? *found : ConversionJob{};
    }

    std::vector<TableRow> rows() {
        return waitTask([](std::shared_ptr<AppDatabase> db) -> QCoro::Task<std::vector<TableRow>> {
            co_return co_await db->run([](DatabaseSession& session) { return session.getAllConversionJobs(); });
        }(database));
    }
};

} // namespace korvel::test
