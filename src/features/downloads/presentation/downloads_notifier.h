#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "core/platform/timer_source.h"
#include "core/providers/state_notifier.h"
#include "core/utils/async/lifetime.h"
#include "core/network/connectivity_service.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_model/domain/entities/recurrence_rule.h"
#include "features/download_runtime/domain/runtime/download_queue_control.h"
#include "features/download_runtime/domain/runtime/download_stall.h"
#include "features/download_runtime/domain/runtime/start_now_requests.h"
#include "features/download_model/domain/services/runtime_log.h"
#include "features/downloads/presentation/download_item_commands.h"
#include "features/downloads/presentation/download_notification_coordinator.h"
#include "features/downloads/presentation/downloads_notifier_ports.h"
#include "features/downloads/presentation/completion_effects.h"
#include "features/downloads/presentation/downloads_state.h"
#include "features/downloads/presentation/link_refresher.h"
#include "features/downloads/presentation/network_waits.h"
#include "features/downloads/presentation/retry_runner.h"
#include "features/downloads/presentation/stall_tracking.h"
#include "features/downloads/presentation/vault_routing.h"
#include "features/settings/domain/settings_state.h"

#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

class BoundedDebounce;
struct CompletedFileScan;
struct DownloadListDiff;
class CircuitBreakerService;
class ConnectivityService;
class DownloadProgressRegistry;
class DownloadRemovals;
class DownloadResumer;
class DownloadStallWatchdog;
class DownloadVaultPort;
class FreshLinkSource;
class MediaOutputProgress;
class PendingRecoveries;
class PreferenceStore;
class ProcessWorkAdmissionGate;
class PublishedDownloadList;
class DownloadRetries;
class RecoveryInvalidation;
class SortingRulesNotifier;
class VaultStartGate;

struct DownloadsNotifierDeps {
    // The container's queue and start-now, and what the queue reads of this
    // list: the list the notifier publishes into and the vault's gate.
    std::shared_ptr<DownloadQueueControl> queue;
    std::shared_ptr<StartNowRequests> startNow;
    std::shared_ptr<PublishedDownloadList> list;
    std::shared_ptr<VaultStartGate> vaultGate;
    // The container's starts of a row through a slot, its retries and its
    // resumes, which the list's commands go to.
    std::shared_ptr<RecoveryInvalidation> recoveryAdmission;
    std::shared_ptr<DownloadRetries> retryDispatch;
    std::shared_ptr<DownloadResumer> resumption;
    // The container's record of pending retries and recoveries, and its
    // removals, which clear that record.
    std::shared_ptr<PendingRecoveries> recoveries;
    std::shared_ptr<DownloadRemovals> removals;
    std::shared_ptr<DownloadQueueStore> store;
    std::shared_ptr<DownloadCommandPort> commands;
    std::shared_ptr<DownloadTransitionEffects> effects;
    std::shared_ptr<DownloadProgressRegistry> progressRegistry;
    std::shared_ptr<ProcessWorkAdmissionGate> gate;
    std::shared_ptr<CircuitBreakerService> breaker;
    // Connectivity events and the network's answers for waiting rows.
    std::shared_ptr<ConnectivityService> connectivity;
    std::shared_ptr<DownloadNetworkProbe> network;
    // Start-up: the repository's recovery of the rows the previous run left
    // active.
    std::shared_ptr<DownloadStartupRecoveryStep> startupRecovery;
    // The texts and the in-app and desktop delivery of download
    // notifications; the notifier adds their conditions, its recovery test
    // and the notifications setting.
    DownloadNotificationPorts notifications;
    // Completion actions: the user's sorting rules, and the rating prompt's
    // counter in the preferences with the prompt it offers.
    std::shared_ptr<SortingRulesNotifier> sortingRules;
    std::shared_ptr<PreferenceStore> preferences;
    std::shared_ptr<RatingPrompt> ratingPrompt;
    // Fresh links for expired ones.
    std::shared_ptr<FreshLinkSource> linkSources;
    // Usage and diagnostics events (analytics).
    std::shared_ptr<DownloadEvents> events;
    // Stall detection of running downloads, fed from the encode reports and
    // the ids whose YouTube download recovers from a refused request.
    std::shared_ptr<DownloadStallWatchdog> stallWatchdog;
    std::shared_ptr<MediaOutputProgress> mediaOutputProgress;
    // The encrypted vault; none means no download is saved into one.
    std::shared_ptr<DownloadVaultPort> vault;
    // None where no yt-dlp engine was built: then no YouTube download runs.
    std::function<QSet<qint64>()> youTubeRecoveryIds;
    std::shared_ptr<TimerSource> timers;
    std::shared_ptr<const Clock> clock;
    std::shared_ptr<const DownloadsSettings> settings;
    RuntimeLog log;
};

// The one live view of all downloads: mirrors the downloads table into an
// immutable DownloadsState, reacts once to every change of a row and drives
// the container's download queue, which reads the rows it publishes. Every
// delay runs on the injected
// timer source. Each new state object is published without comparing it to
// the last: a structural change of the table always differs, and comparing
// ten thousand rows would cost more than the listeners save.
// The first occurrence of a recurring schedule after now, stepping from the
// time that came due; none for a rule that does not advance.
std::optional<Instant> nextRecurrenceAfter(const RecurrenceRule& rule, Instant dueAt, Instant now);

class DownloadsNotifier final : public StateNotifierBase, private NetworkWaits::Host,
                                      private RetryRunner::Host,
                                      private DownloadItemCommands::Host {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the downloads providers")
    Q_PROPERTY(korvel::DownloadsState state READ state NOTIFY stateChanged)

public:
    using Replay = DownloadQueueControl::Replay;

    explicit DownloadsNotifier(DownloadsNotifierDeps deps, QObject* parent = nullptr);
    ~DownloadsNotifier() override;

    const DownloadsState& state() const { return m_state; }
    void dispose();
    bool isDisposed() const { return m_active.ended(); }
    // The rows an earlier run left active are settled (or there were none to look at).
    bool startupRecovered() const { return m_startupRecovered; }
    // The stored list of downloads was read once (or its watch failed): the
    // state's rows are the table's, not the empty list before the first read.
    bool storedListRead() const { return m_storedListRead || m_watchFailed; }

    // Runs one queue pass; the shell calls it after resuming recorded work.
    Q_INVOKABLE void wakeQueue();
    // The settings listener: a pass when auto-start came on or the limit rose.
    void onSettingsChanged(const SettingsState& previous, const SettingsState& next);

    // Batch operations hold automatic dispatch; the last end runs a pass.
    void beginAutomaticDispatchHold();
    void endAutomaticDispatchHold();

    // Parks a replay for the row's current status; the queue pass runs it
    // when a slot frees, or drops it when the row's status changed.
    void parkForSlot(qint64 id, DownloadStatus status, Replay replay);
    // Starts a queued row as soon as a slot frees, ahead of automatic order.
    void startWhenSlotFree(qint64 id);
    std::optional<UserText> queuedStartError(qint64 id) const;

    // Starts a queued or pending row ahead of the queue order.
    QCoro::Task<StartNowOutcome> startNow(qint64 id);
    // Cancels a resume that waits for a slot; the row stays paused.
    bool withdrawWaitingResume(qint64 id);
    QCoro::Task<bool> setPriority(qint64 id, DownloadPriority priority);
    QCoro::Task<Result<std::monostate>> saveUserNote(qint64 id, QString text);

    // Lifecycle commands; each answers plainly and publishes a readable text
    // in the state's error when it fails.
    QCoro::Task<bool> pauseDownload(qint64 id);
    QCoro::Task<bool> resumeDownload(qint64 id);
    QCoro::Task<bool> cancelDownload(qint64 id);
    QCoro::Task<bool> stopAndSaveDownload(qint64 id);
    QCoro::Task<bool> restartStalledDownload(qint64 id);

    // Bulk forms: members taken in list order, never stopping at a failed
    // one; (accepted, failed), ids that were not eligible counting nowhere.
    QCoro::Task<std::pair<int, int>> bulkPause(QList<qint64> ids);
    // The same, answering the ids accepted.
    QCoro::Task<QSet<qint64>> bulkPauseAcceptedIds(QList<qint64> ids);
    QCoro::Task<QSet<qint64>> bulkResumeAcceptedIds(QList<qint64> ids);
    QCoro::Task<QSet<qint64>> bulkRetryAcceptedIds(QList<qint64> ids);
    QCoro::Task<std::pair<int, int>> bulkResume(QList<qint64> ids);
    QCoro::Task<std::pair<int, int>> bulkRetry(QList<qint64> ids);
    struct BulkDeletion : DownloadBatchOutcome {
        QSet<qint64> acceptedIds;
    };
    QCoro::Task<BulkDeletion> bulkDelete(QList<qint64> ids, bool deleteFile);
    QCoro::Task<DownloadBatchOutcome> bulkMove(QList<qint64> ids, QString folder);
    QCoro::Task<DownloadBatchOutcome> bulkRename(QList<qint64> ids, QString pattern);
    QCoro::Task<bool> deleteDownload(qint64 id, bool deleteFile = false);
    // Removes history entries of completed rows whose files are gone.
    QCoro::Task<int> deleteOrphanedDownloads(QSet<qint64> ids);
    // The number removed, or none when the repository refused.
    QCoro::Task<std::optional<int>> deleteFailedDownloads(bool deleteFiles = false);
    QCoro::Task<std::optional<int>> deleteCompletedDownloads(bool deleteFiles = false);

    // Runs a batch operation with automatic dispatch held; the hold ends
    // whatever the action does.
    template <class T> QCoro::Task<T> withAutomaticDispatchHeld(std::function<QCoro::Task<T>()> action) {
        beginAutomaticDispatchHold();
        struct End {
            DownloadsNotifier* owner;
            Lifetime life;
            ~End() {
                if (life)
                    owner->endAutomaticDispatchHold();
            }
        } end{this, Lifetime(this)};
        auto task = action();
        co_return co_await std::move(task);
    }

    // A user's retry: no back-off; a pending automatic retry is dropped.
    QCoro::Task<bool> retryDownloadAccepted(qint64 id);
    // A completed row whose file is gone is fetched again from the start,
    // as the user's retry.
    QCoro::Task<bool> redownloadMissingFileAccepted(qint64 id);
    // A live download that a playlist run deferred starts now, without a
    // back-off and without spending a retry.
    QCoro::Task<bool> resumeDeferredLiveDownload(qint64 id);
    // Who asks for the next start of a row; read by the "download_start" event.
    void noteRetrySource(qint64 id, RetrySource source, std::optional<QString> adviceId = std::nullopt);

    // An automatic retry is scheduled, running or parked for the row.
    bool hasPendingAutomaticFailureRecovery(qint64 id) const;

    // Re-checks one completed row's file at once (the list calls it when the
    // user opens, plays, reveals or edits a downloaded file).
    Q_INVOKABLE void revalidateFile(qint64 id, const QString& savePath, const QString& filename);
    // Scans every listed completed row now.
    Q_INVOKABLE void revalidateCompletedFiles();

    // Quiet period and maximum wait of the completed-file scan.
    static constexpr std::chrono::seconds fileScanQuietPeriod{30};
    static constexpr std::chrono::seconds fileScanMaxWait{120};

    // Schedules: a time that is not in the future is refused with an error.
    QCoro::Task<> scheduleFor(qint64 id, Instant time, RecurrenceRule rule);
    QCoro::Task<> cancelSchedule(qint64 id);
    // Starts the pending rows whose time has come (the shell's scheduler
    // calls it on each wake, while it holds a work lease).
    QCoro::Task<> checkAndStartScheduledDownloads();
    // The next wake of the scheduler: the earliest time of a pending row.
    std::optional<Instant> earliestScheduledDownloadAt() const;

    // The one batch or playlist run shown in the downloads view. Counting
    // acts only on the active session of that id.
    bool startPlaylistSession(const QString& id, int total, const QString& groupId, const QString& title);
    bool updatePlaylistPhase(const QString& id);
    bool incrementPlaylistCompleted(const QString& id);
    bool incrementPlaylistSkipped(const QString& id);
    bool incrementPlaylistFailed(const QString& id, std::optional<qint64> downloadId = std::nullopt);
    void endPlaylistSession(const QString& id);
    void cancelPlaylistSession(const QString& id);
    bool isPlaylistSessionActive(const QString& id) const;

    // A URL whose extraction failed is listed as a failed row (one per URL),
    // so it can be retried; a later preview may enrich it.
    QCoro::Task<std::optional<DownloadEntity>> recordExtractionFailure(QString url, QString errorText,
                                                                       std::optional<QString> title = std::nullopt,
                                                                       std::optional<QString> uploader = std::nullopt,
                                                                       std::optional<QString> thumbnailUrl = std::nullopt);
    QCoro::Task<> enrichFailedExtractionMetadata(QString url, std::optional<QString> title,
                                                 std::optional<QString> uploader, std::optional<QString> thumbnailUrl);

    // Rows that entered downloading or post-processing, for telemetry.
    std::optional<Instant> postProcessStartedAt(qint64 id) const;

    static QString cutNote(const QString& text) { return DownloadItemCommands::cutNote(text); }
    // Trimmed text, or none when blank.
    static std::optional<QString> nonEmpty(const std::optional<QString>& text);

Q_SIGNALS:
    void startupRecoveryFinished();
    // `storedListRead` became true.
    void storedListReadFinished();

private:
    void subscribe();
    void onDownloads(const DownloadRecords& read);
    void onWatchError(std::exception_ptr error);
    void onWorkAdmissionChanged();
    const DownloadRecords& downloads() const override;
    void showError(UserText text) override;
    void waitingForSlotChanged(const QSet<qint64>& ids);
    void recoveryFailed(qint64 id) override;
    QCoro::Task<> waitForStartupRecovery() override;
    QCoro::Task<> retryWaiting(std::optional<QSet<qint64>> onlyIds) override;
    QCoro::Task<> validateOnStartup(DownloadRecords rows);
    void markStartupRecovered();
    void triggerFileValidation();
    QCoro::Task<> validateFileExistence(DownloadRecords rows, Microseconds settledFor);
    QCoro::Task<> checkCompletedRows(DownloadRecords rows);
    void applyFileCheck(const CompletedFileScan& scan);
    // Rows whose media file was found again get a fresh look for a thumbnail.
    void askThumbnailsOfFoundFiles(const QSet<qint64>& flagged, const QSet<qint64>& stillFlagged);
    // `counts` are the counts of `next`.
    void handleStatusChanges(const DownloadRecords& previous, const DownloadRecords& next,
                             const DownloadStatusCounts& counts, const DownloadListDiff& diff);
    void handleFailure(const DownloadEntity& row, const DownloadRunTimes& times, bool notificationsOn);
    void announce(const DownloadEntity& row);
    bool changeActiveSession(const QString& id, const std::function<void(PlaylistSession&)>& change);
    DownloadRunTimes takeRunTimes(qint64 id);
    // `frequency`: the platforms of the rows before the batch that added `row`.
    void applySmartQueuePriority(const DownloadEntity& row, const std::map<QString, int>& frequency);

    void track(const QString& name, const QVariantMap& properties) const;
    QList<qint64> pausableMembers(const QList<qint64>& ids) const;
    QList<qint64> resumableMembers(const QList<qint64>& ids) const;
    QList<qint64> retryableMembers(const QList<qint64>& ids) const;
    QList<qint64> bulkMembers(const QList<qint64>& ids,
                              const std::function<bool(const DownloadEntity&)>& eligible) const;
    QCoro::Task<QSet<qint64>> runEach(QList<qint64> ids, QString failureLine,
                                      std::function<QCoro::Task<bool>(qint64)> command);
    QString listedThumbnail(qint64 id) const;
    QCoro::Task<DownloadBatchOutcome> bulkFileOperation(QList<qint64> ids, QString argument, bool move);
    QCoro::Task<QList<DownloadEntity>> removedCandidates(QList<DownloadEntity> candidates, int removedCount,
                                                         bool unreadMeansGone);
    void publish(DownloadsState::Change change) override;
    void publishKeepingError(DownloadsState::Change change) override;
    void logLine(LogLevel level, const QString& line) const;

    DownloadsNotifierDeps m_deps;
    DownloadsState m_state;
    std::unique_ptr<VaultRouting> m_vaultRouting;
    std::shared_ptr<DownloadQueueControl> m_queue;
    std::shared_ptr<DownloadRemovals> m_removals;
    std::unique_ptr<LinkRefresher> m_linkRefresher;
    std::unique_ptr<NetworkWaits> m_networkWaits;
    std::unique_ptr<RetryRunner> m_retries;
    std::unique_ptr<DownloadItemCommands> m_commands;
    std::shared_ptr<StartNowRequests> m_startNow;
    std::unique_ptr<StallTracking> m_stallTracking;
    // Ends at dispose(); work that only matters to a live view checks it.
    LifetimeScope m_active;
    DownloadQueueStore::WatchHandle m_downloadsSubscription;
    bool m_startupValidationStarted = false;
    // The first list read is the stored history: its rows were not added now.
    bool m_storedListRead = false;
    bool m_watchFailed = false;
    bool m_startupRecovered = false;
    std::unique_ptr<BoundedDebounce> m_fileValidationDebounce;
    quint64 m_fileValidationGeneration = 0;
    std::unique_ptr<TimerSource::Handle> m_startupScanTimer;
    QMetaObject::Connection m_gateConnection;
    QMetaObject::Connection m_waitingConnection;
    QMetaObject::Connection m_listErrorConnection;
    std::unique_ptr<DownloadNotificationCoordinator> m_notificationCoordinator;
    std::unique_ptr<CompletionEffects> m_completionEffects;

    QHash<qint64, Instant> m_downloadStartedAt;
    QHash<qint64, Instant> m_postProcessFirstStartedAt;
    QHash<qint64, Instant> m_firstBytesAt;
    QHash<qint64, Instant> m_postProcessStartedAt;
    QHash<qint64, int> m_scheduleStartAttempts;
};

} // namespace korvel
