#pragma once

#include "core/platform/clock.h"
#include "core/providers/state_notifier.h"
#include "features/conversion/data/conversion_events.h"
#include "features/conversion/domain/conversion_job.h"
#include "features/conversion/domain/media_info.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class AppDatabase;
class DatabaseSession;
class ConversionRepository;
class Latch;
class PathService;
class ProcessWorkAdmissionGate;
class TimerSource;

// Every job, queued, running and finished, in the order it was queued.
struct ConversionQueueState {
    QList<ConversionJob> jobs;
    // Counts every publish: jobs compare by id, so the list alone cannot tell a progress step.
    quint64 revision = 0;

    int activeCount() const;
    const ConversionJob* find(const QString& id) const;
    bool operator==(const ConversionQueueState& other) const { return revision == other.revision; }
};

// What the queue works with.
struct ConversionQueueServices {
    std::shared_ptr<ConversionRepository> repository;
    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<ProcessWorkAdmissionGate> gate;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<TimerSource> timers;
    // Its private temporary folder holds the links that name an output
    // folder whose own name is not UTF-8.
    std::shared_ptr<const PathService> paths;
    std::function<QCoro::Task<std::optional<QString>>()> ffmpegPath;
    std::function<QCoro::Task<bool>()> repairFfmpeg;
    // Read at the moment of each notification.
    std::function<bool()> notificationsEnabled;
    // A system notification with an already translated title; opening it
    // shows the studio.
    std::function<void(const QString& title, const QString& body)> notify;
    int processorCount = 1;
};

// Optional parts of a new job.
struct ConversionRequest {
    std::optional<QString> customName;
    // The caller's probe of the input, none when it has not probed it.
    std::optional<MediaInfo> mediaInfo;
    std::optional<QString> outputDir;
    std::optional<QString> suffix;
};

// The persisted conversion queue: admits jobs, runs at most a few at once
// over the conversion engine, verifies their outputs and keeps the history.
class ConversionQueueNotifier final : public StateNotifier<ConversionQueueState> {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kCancelWait{5};
    static constexpr std::chrono::seconds kProbeWait{15};

    explicit ConversionQueueNotifier(ConversionQueueServices services, QObject* parent = nullptr);
    ~ConversionQueueNotifier() override;

    int concurrencyLimit() const { return m_concurrency; }
    int activeCount() const { return state().activeCount(); }
    // Resolves once the stored jobs are loaded and reconciled.
    QCoro::Task<> loaded();

    QCoro::Task<ConversionJob> addToQueue(ConversionConfig config, QString inputPath,
                                          std::optional<QString> presetName, ConversionRequest request = {});
    QCoro::Task<> cancelJob(QString jobId);
    QCoro::Task<> retryJob(QString jobId);
    QCoro::Task<bool> removeJob(QString jobId);
    QCoro::Task<QSet<QString>> removeJobs(QSet<QString> jobIds);
    QCoro::Task<bool> deleteJobFile(QString jobId);
    QCoro::Task<QSet<QString>> deleteJobsFiles(QSet<QString> jobIds);
    void revealOutputFile(const QString& jobId);
    void dispose();

private:
    struct Subscription {
        std::shared_ptr<ConversionRun> run;
        quint64 serial = 0;
    };

    // The list.
    void publish(QList<ConversionJob> jobs);
    void replaceJob(const ConversionJob& job);
    std::optional<ConversionJob> findJob(const QString& id) const;
    bool isStillProbing(const QString& id) const;
    QDateTime nowLocal() const;
    void writeStatus(const QString& id, ConversionStatus status, std::optional<QString> error = {});
    // A row write nobody waits for.
    void writeLater(std::function<void(DatabaseSession&)> write);
    QCoro::Task<> awaitStatus(QString id, ConversionStatus status, std::optional<QString> error = {});

    // Output targets.
    bool outputTargetExists(const QString& path) const;
    bool isOutputTargetClaimedByAnotherJob(const QString& path,
                                           const std::optional<QString>& ignoreJobId) const;
    bool isOutputTargetFree(const QString& path, const std::optional<QString>& ignoreJobId) const;
    QCoro::Task<ConversionJob> addAdmitted(ConversionConfig config, QString inputPath,
                                           std::optional<QString> presetName, ConversionRequest request);
    QCoro::Task<std::optional<ConversionJob>> prepareOutputTargetForStart(QString jobId);

    // Running.
    void processQueue();
    void startConversion(const ConversionJob& job);
    QCoro::Task<> verifyBinaryAndStart(QString jobId);
    QCoro::Task<bool> repairFfmpeg();
    void startWork(const ConversionJob& job);
    std::shared_ptr<ConversionRun> startOperation(const ConversionJob& job, ConversionSink sink);
    void onProgress(const QString& jobId, const ConversionProgress& event);
    std::optional<std::chrono::seconds> smoothEta(const QString& jobId,
                                                  std::optional<std::chrono::seconds> eta);
    QCoro::Task<> extractOne(ConversionJob job);
    bool shouldIgnoreLateResult(const QString& jobId) const;
    QCoro::Task<> onError(QString jobId, QString message);
    QCoro::Task<> deleteOutputArtifact(ConversionJob job);
    void cleanupTempFiles(const QString& outputPath) const;
    void dropRun(const QString& jobId);
    void notifyUser(const QString& titleKey, const QString& body) const;

    // Completion.
    QCoro::Task<> verifyAndComplete(ConversionJob job, std::optional<qint64> outputSize);
    QCoro::Task<ConversionOutputProbe> quickProbeOutput(QString path);
    QCoro::Task<> markCompleted(ConversionJob job, qint64 size);
    QCoro::Task<bool> isPointlessCompression(ConversionJob job, qint64 size);

    // Life cycle and history.
    QCoro::Task<> loadFromDatabase();
    QCoro::Task<> reconcileInterruptedJob(ConversionJob job);
    void onWorkAdmissionChanged();
    QCoro::Task<> runCancel(QString jobId);
    QCoro::Task<> retryAdmitted(QString jobId);
    // A failed or cancelled job queued again when its input is still there.
    QCoro::Task<> requeueForRetry(QString jobId);
    QCoro::Task<bool> removeHistoryJob(QString jobId, bool deleteOutput);
    QCoro::Task<QSet<QString>> removeHistoryJobs(QSet<QString> jobIds, bool deleteOutput);
    QCoro::Task<bool> deleteHistoryOutput(ConversionJob job);
    bool isHistoryOutputAbsent(const QString& path) const;

    ConversionQueueServices m_services;
    int m_concurrency = 1;
    bool m_mounted = true;
    std::shared_ptr<Latch> m_loaded;
    QSet<QString> m_reservedOutputTargets;
    QHash<QString, Subscription> m_progressSubscriptions;
    QHash<QString, std::shared_ptr<Latch>> m_oneShotResults;
    QHash<QString, QList<qint64>> m_etaSamples;
    std::shared_ptr<Latch> m_ffmpegRepair;
    std::shared_ptr<bool> m_ffmpegRepairResult;
    QSet<QString> m_cancelRequested;
    QSet<QString> m_busyJobIds;
    QHash<QString, std::shared_ptr<Latch>> m_pendingCancels;
    quint64 m_subscriptionSerial = 0;
};

} // namespace korvel
