#pragma once

#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_runtime/domain/runtime/dispatch_policies.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "features/download_runtime/data/orchestration_control/download_slot_admission_service.h"
#include "features/download_runtime/domain/runtime/download_vault_port.h"
#include "features/downloads/domain/fresh_link_source.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "core/providers/provider.h"
#include "queue_parts.h"
#include "quiet_notifier_outlets.h"
#include "support/fixed_random.h"
#include "support/manual_clock.h"

#include <QCoreApplication>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace korvel::test {

// The downloads table in memory: every write is delivered to the watch at
// once, like a commit.
class FakeQueueStore final : public DownloadQueueStore {
public:
    QList<DownloadEntity> rows;
    QSet<qint64> daemonOwned;
    QSet<qint64> pausedHeld;
    bool ownershipFails = false;
    std::function<void(const DownloadRecords&)> listener;
    std::function<void(std::exception_ptr)> errorListener;

    WatchHandle watchAllDownloads(std::function<void(const DownloadRecords&)> onDownloads,
                                  std::function<void(std::exception_ptr)> onError) override;
    QCoro::Task<Result<QList<DownloadEntity>>> getAllDownloads() override;
    QCoro::Task<Result<std::monostate>>
    updateDownloadStatus(qint64 id, DownloadStatus status, std::optional<QString> errorMessage = {}) override;
    QCoro::Task<Result<DownloadEntity>> getDownloadById(qint64 id) override;
    QCoro::Task<Result<QSet<qint64>>> getDaemonOwnedDownloadIds() override;
    QCoro::Task<Result<QSet<qint64>>> getDownloadIdsHeldByPausedExecutions() override;
    QCoro::Task<Result<std::monostate>> failDownload(qint64 id, QString message) override;
    QCoro::Task<Result<bool>> isDaemonOwned(qint64 id) override;
    QCoro::Task<Result<std::monostate>> updatePriority(qint64 id, int priority) override;
    QCoro::Task<Result<std::monostate>> saveUserNote(qint64 id, QString note) override;
    QCoro::Task<Result<std::monostate>> updateLocation(qint64 id, QString filename, QString savePath) override;
    QCoro::Task<Result<std::monostate>> updateScheduledAt(qint64 id, std::optional<Instant> scheduledAt) override;
    QCoro::Task<Result<std::monostate>> updateRecurrenceRuleJson(qint64 id, std::optional<QString> json) override;
    QCoro::Task<Result<DownloadEntity>> createDownload(NewDownload download) override;
    QCoro::Task<Result<std::monostate>> updateUrl(qint64 id, QString url) override;
    QCoro::Task<Result<std::monostate>> updateDownloadMetadata(qint64 id, std::optional<QString> title,
                                                              std::optional<QString> thumbnail,
                                                              std::optional<QString> uploader) override;
    bool priorityWriteFails = false;
    bool locationWriteFails = false;

    DownloadEntity* find(qint64 id);
    void emitRows();
    void setStatus(qint64 id, DownloadStatus status, std::optional<QString> error = {});
};

// Starts rows by writing downloading, unless told to fail.
class FakeLauncher final : public DownloadLauncher {
public:
    explicit FakeLauncher(std::shared_ptr<FakeQueueStore> store)
        : m_store(std::move(store)) {}
    QList<qint64> launched;
    QList<qint64> retried;
    QList<RetryLaunch> retryLaunches;
    std::function<std::exception_ptr(const DownloadEntity&)> failure;

    QCoro::Task<Result<QString>> launchQueued(DownloadEntity row) override;
    QCoro::Task<Result<QString>> retry(DownloadEntity row, RetryLaunch launch) override;

private:
    Result<QString> start(const DownloadEntity& row);
    std::shared_ptr<FakeQueueStore> m_store;
};

// The fake table and launcher on virtual time, with a slot admission that
// never holds a row back and the settings a queue over them reads.
struct QueueTable {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<FakeQueueStore> store = std::make_shared<FakeQueueStore>();
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>(store);
    std::shared_ptr<DownloadSlotAdmissionService> slots =
        std::make_shared<DownloadSlotAdmissionService>(store, [](qint64) { return false; });
    SettingsState settings;

    explicit QueueTable(QList<DownloadEntity> rows) { store->rows = std::move(rows); }
    // Moves virtual time on and lets what it woke run.
    void advance(Microseconds by) {
        timers->advance(by);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

// The command use cases over the fake table.
class FakeCommands final : public DownloadCommandPort {
public:
    explicit FakeCommands(std::shared_ptr<FakeQueueStore> store)
        : m_store(std::move(store)) {}
    QSet<qint64> throwsFor;
    QSet<qint64> fileStays;
    QList<qint64> watchCleared;

    QCoro::Task<Result<std::monostate>> pause(qint64 id) override;
    QCoro::Task<Result<std::monostate>> resume(qint64 id) override;
    QCoro::Task<Result<std::monostate>> cancel(qint64 id) override;
    QCoro::Task<Result<std::monostate>> deleteDownload(qint64 id, bool deleteFile, bool completedOnly) override;
    QCoro::Task<Result<std::monostate>> stopAndSave(qint64 id) override;
    QCoro::Task<Result<std::monostate>> stopStalledForRestart(qint64 id) override;
    QCoro::Task<Result<int>> deleteFailedDownloads(bool deleteFiles, QSet<qint64> keep) override;
    QCoro::Task<Result<int>> deleteCompletedDownloads(bool deleteFiles) override;
    QCoro::Task<DownloadBatchOutcome> moveFiles(QList<qint64> ids, QString folder) override;
    QCoro::Task<DownloadBatchOutcome> renameFiles(QList<qint64> ids, QString pattern) override;
    void clearWatchProgress(qint64 id) override { watchCleared << id; }

private:
    Result<std::monostate> move(qint64 id, std::initializer_list<DownloadStatus> from, DownloadStatus to);
    int removeWhere(const std::function<bool(const DownloadEntity&)>& test);
    std::shared_ptr<FakeQueueStore> m_store;
};

class RecordingEffects final : public DownloadTransitionEffects {
public:
    QStringList events;
    void downloadAdded(const DownloadEntity& row) override { events << "added " + QString::number(row.id); }
    void downloadStarted(const DownloadEntity& row, const std::optional<RetryNote>& note) override {
        events << "started " + QString::number(row.id) +
                      (note ? " by " + retrySourceTelemetryName(note->source) : QString());
    }
    void downloadCompleted(const DownloadEntity& row, const DownloadRunTimes& times) override;
    void downloadCancelled(const DownloadEntity& row, const DownloadRunTimes&, DownloadStatus) override {
        events << "cancelled " + QString::number(row.id);
    }
    void downloadFailed(const DownloadEntity& row, const DownloadRunTimes&, bool recovering) override {
        events << QStringLiteral("failed %1 %2").arg(row.id).arg(recovering ? "recovering" : "final");
    }
    void extractionFailed(const DownloadEntity& row, DownloadErrorCode code) override {
        events << "extraction failed " + QString::number(row.id) + " " + toString(code);
    }
    void thumbnailOrphaned(qint64 id, const QString&) override {
        events << "thumbnail gone " + QString::number(id);
    }
    void thumbnailsWanted(const DownloadRecords& rows) override {
        for (const DownloadEntity& row : rows)
            thumbnailsAskedFor << row.id;
    }
    // Every row asked for a thumbnail, in the order of the asks.
    QList<qint64> thumbnailsAskedFor;
    std::optional<DownloadRunTimes> lastCompletion;
};

// Connectivity events sent by the test.
class FakeConnectivity final : public ConnectivityService {
    Q_OBJECT
public:
    QList<ConnectionKind> current{ConnectionKind::wifi};
    QCoro::Task<QList<ConnectionKind>> checkConnectivity() override { co_return current; }
    void send(QList<ConnectionKind> connections) {
        current = connections;
        Q_EMIT connectivityChanged(connections);
    }
};

class FakeNetworkProbe final : public DownloadNetworkProbe {
public:
    bool wifi = true;
    bool reachable = true;
    bool link = true;
    int reachabilityChecks = 0;
    QCoro::Task<bool> isWifi() override { co_return wifi; }
    QCoro::Task<bool> isInternetReachable() override {
        ++reachabilityChecks;
        co_return reachable;
    }
    QCoro::Task<bool> hasLink() override { co_return link; }
};

// A vault whose inbox is every "vault/inbox" path; the test locks, unlocks
// and sets its answers.
class FakeVault final : public DownloadVaultPort {
    Q_OBJECT
public:
    bool unlocked = false;
    int touches = 0;
    int unlockCounter = 0;
    QList<qint64> moved;
    QList<qint64> released;
    MoveOutcome moveOutcome = MoveOutcome::moved;
    QHash<qint64, ReservationPhase> reservations;
    ReacquireOutcome reacquireOutcome = ReacquireOutcome::granted;
    QList<qint64> reacquired;

    void unlock() {
        unlocked = true;
        Q_EMIT unlockSignalChanged(++unlockCounter);
    }
    QCoro::Task<bool> isInboxPath(QString savePath) override;
    bool isUnlocked() const override { return unlocked; }
    void touch() override { ++touches; }
    QCoro::Task<Move> moveToVault(qint64 downloadId, std::function<void()> onProgress) override;
    QCoro::Task<bool> releaseAfterFinalStop(qint64 downloadId) override;
    QCoro::Task<std::optional<ReservationPhase>> directDownloadReservation(qint64 downloadId) override;
    QCoro::Task<Reacquisition> reacquireDirectDownload(qint64 downloadId) override;
};

class ManualMonotonicClock final : public MonotonicClock {
public:
    explicit ManualMonotonicClock(std::shared_ptr<ManualClock> clock)
        : m_clock(std::move(clock)) {}
    Microseconds elapsed() const override { return m_clock->now().time_since_epoch(); }

private:
    std::shared_ptr<ManualClock> m_clock;
};

DownloadEntity makeRow(qint64 id, DownloadStatus status,
                       const QString& url = QStringLiteral("https://example.com/v"));

// No vault for the downloads notifier: a container over fakes, or with no
// folder of its own, never opens the vault of the real support folder.
ProviderOverride noDownloadVault();

// The downloads stack of a provider container over the fakes of one table,
// on virtual time: the launcher and the commands act on `store`, the network
// is up, start-up recovery finds nothing, there is no vault and the
// first-launch folder is /tmp.
std::vector<ProviderOverride> fakeDownloadStackOverrides(std::shared_ptr<PreferenceStore> preferences,
                                                         std::shared_ptr<ManualClock> clock,
                                                         std::shared_ptr<ManualTimerSource> timers,
                                                         std::shared_ptr<FakeQueueStore> store,
                                                         std::shared_ptr<FakeLauncher> launcher);

// A notifier over the fakes, on virtual time.
struct NotifierFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<FakeQueueStore> store = std::make_shared<FakeQueueStore>();
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>(store);
    std::shared_ptr<FakeCommands> commands = std::make_shared<FakeCommands>(store);
    std::shared_ptr<RecordingEffects> effects = std::make_shared<RecordingEffects>();
    std::shared_ptr<ProcessWorkAdmissionGate> gate = std::make_shared<ProcessWorkAdmissionGate>();
    std::shared_ptr<CircuitBreakerService> breaker =
        std::make_shared<CircuitBreakerService>(std::make_shared<ManualMonotonicClock>(clock));
    std::shared_ptr<DownloadProgressRegistry> progress = std::make_shared<DownloadProgressRegistry>();
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    std::shared_ptr<FakeNetworkProbe> probe = std::make_shared<FakeNetworkProbe>();
    // Start-up recovery: the number of rows it reports, or the failure it gives.
    qint64 recoveredRows = 0;
    std::exception_ptr recoveryFailure;
    int recoveries = 0;
    QList<std::pair<QString, QVariantMap>> tracked;
    QList<std::pair<QString, QVariantMap>> diagnostics;
    QList<DownloadNotificationMessage> announced;
    std::shared_ptr<SortingRulesNotifier> sortingRules;
    std::shared_ptr<PreferenceStore> preferences;
    std::function<void()> onRatingTriggered;
    std::shared_ptr<FakeFreshLinkSource> linkSources = std::make_shared<FakeFreshLinkSource>();
    SettingsState settings;
    bool onWifi = true;
    QStringList logLines;
    // The jitter of automatic retries; a test may set its value.
    std::shared_ptr<FixedRandom> random = std::make_shared<FixedRandom>();
    // A test may set its own stall detection before create().
    std::shared_ptr<DownloadStallWatchdog> stallWatchdog = std::make_shared<DownloadStallWatchdog>(timers, clock);
    std::shared_ptr<MediaOutputProgress> mediaOutputProgress = std::make_shared<MediaOutputProgress>(clock);
    // No vault unless a test sets one before create().
    std::shared_ptr<FakeVault> vault;
    std::unique_ptr<DownloadsNotifier> notifier;
    // The queue the notifier drives, made by create().
    QueueParts queue;

    explicit NotifierFixture(QList<DownloadEntity> rows = {});
    // The notifier's parts over the fakes, with the queue bound into `queue`.
    DownloadsNotifierDeps notifierDeps();
    void create();
    // Disposes the notifier, then ends the queue, as the container does.
    void dispose();
    // Moves virtual time on and lets finished coroutines continue.
    void advance(Microseconds by);
    void settle();
    DownloadStatus statusOf(qint64 id) { return store->find(id)->status; }
};

// What the store keeps as the error of a download that failed with `code`.
inline QString storedFailure(DownloadErrorCode code, const QString& detail = QStringLiteral("boom"))
{
    return DownloadErrorCodeX::toStoredMessage(code, detail);
}

} // namespace korvel::test
