#pragma once

#include "core/platform/timer_source.h"
#include "core/providers/state_notifier.h"
#include "features/downloads/domain/entities/download_error_code.h"
#include "features/downloads/domain/runtime/runtime_log.h"
#include "features/downloads/presentation/downloads_notifier_ports.h"
#include "features/downloads/presentation/downloads_state.h"
#include "features/settings/domain/settings_state.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

class CircuitBreakerService;
class DownloadDispatchGuard;
class DownloadProgressRegistry;
class DownloadSlotAdmissionService;
class ProcessWorkAdmissionGate;
class RetrySchedulerService;

struct DownloadsNotifierDeps {
    std::shared_ptr<DownloadQueueStore> store;
    std::shared_ptr<DownloadLauncher> launcher;
    std::shared_ptr<DownloadTransitionEffects> effects;
    std::shared_ptr<DownloadSlotAdmissionService> slotAdmission;
    std::shared_ptr<DownloadProgressRegistry> progressRegistry;
    std::shared_ptr<ProcessWorkAdmissionGate> gate;
    std::shared_ptr<CircuitBreakerService> breaker;
    std::shared_ptr<DownloadDispatchGuard> dispatchGuard;
    std::shared_ptr<TimerSource> timers;
    std::shared_ptr<const Clock> clock;
    // A whole number from 0 up to, not including, the bound.
    std::function<int(int bound)> random;
    std::function<SettingsState()> settings;
    RuntimeLog log;
};

// The one live view of all downloads: mirrors the downloads table into an
// immutable DownloadsState, reacts once to every change of a row and runs the
// download queue within the slot limit. Every delay runs on the injected
// timer source. Each new state object is published without comparing it to
// the last: a structural change of the table always differs, and comparing
// ten thousand rows would cost more than the listeners save.
// The answer to a user's start-now request.
enum class StartNowOutcome { accepted, waitingForSlot, refused };

class DownloadsNotifier final : public StateNotifierBase {
    Q_OBJECT
    Q_PROPERTY(korvel::DownloadsState state READ state NOTIFY stateChanged)

public:
    // A one-shot resume or retry parked until a slot frees.
    using Replay = std::function<QCoro::Task<bool>()>;

    explicit DownloadsNotifier(DownloadsNotifierDeps deps, QObject* parent = nullptr);
    ~DownloadsNotifier() override;

    const DownloadsState& state() const { return m_state; }
    void dispose();
    bool isDisposed() const { return m_disposed; }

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

    // A user's retry: no back-off; a pending automatic retry is dropped.
    QCoro::Task<bool> retryDownloadAccepted(qint64 id);
    // An automatic retry is scheduled, running or parked for the row.
    bool hasPendingAutomaticFailureRecovery(qint64 id) const;

    // The one batch or playlist session shown in the downloads view. Each
    // change applies only to the active session with the given id.
    bool startPlaylistSession(const QString& id, int total, const QString& groupId, const QString& title);
    bool updatePlaylistPhase(const QString& id);
    bool incrementPlaylistCompleted(const QString& id);
    bool incrementPlaylistSkipped(const QString& id);
    bool incrementPlaylistFailed(const QString& id, std::optional<qint64> downloadId = {});
    bool isPlaylistSessionActive(const QString& id) const;
    void endPlaylistSession(const QString& id);

    // Rows that entered downloading or post-processing, for telemetry.
    std::optional<Instant> postProcessStartedAt(qint64 id) const;

    // A note of at most 200 UTF-16 units, never ending in half a surrogate
    // pair, without trailing white space.
    static QString cutNote(const QString& text);
    // Trimmed text, or none when blank.
    static std::optional<QString> nonEmpty(const std::optional<QString>& text);

private:
    struct ParkedReplay {
        quint64 serial = 0;
        Replay replay;
        DownloadStatus status = DownloadStatus::pending;
    };
    struct PassContext;

    void subscribe();
    void onDownloads(const QList<DownloadEntity>& next);
    void onWatchError(std::exception_ptr error);
    void onWorkAdmissionChanged();
    void handleStatusChanges(const QList<DownloadEntity>& previous, const QList<DownloadEntity>& next);
    void handleFailure(const DownloadEntity& row, const DownloadRunTimes& times);
    DownloadRunTimes takeRunTimes(qint64 id);
    bool scheduledRetryApplies(const DownloadEntity& row, DownloadErrorCode code) const;
    void scheduleAutomaticRetry(const DownloadEntity& row, std::optional<Microseconds> minimumDelay);
    void onRetryDue(const DownloadEntity& row);
    std::optional<std::chrono::seconds> automaticRetryBreakerHold(const DownloadEntity& row);
    QCoro::Task<> runAutomaticRetry(qint64 id);
    QCoro::Task<bool> retryDownload(qint64 id, bool manual, bool applyBackoff);
    void applySmartQueuePriority(const DownloadEntity& row);

    bool gateClosed() const;
    void kickQueue(Microseconds delay);
    void runQueuePass();
    QCoro::Task<> processQueue();
    QCoro::Task<bool> replayParked(PassContext& pass);
    QCoro::Task<bool> startRequested(PassContext& pass);
    QCoro::Task<> dispatchAutomatically(PassContext& pass);
    std::optional<std::chrono::seconds> holdFor(PassContext& pass, const DownloadEntity& row);
    QCoro::Task<bool> startQueuedDownload(DownloadEntity row, std::optional<quint64> automaticGeneration,
                                          bool exposeNetworkError,
                                          std::optional<int> maxConcurrentForAdmission);
    QCoro::Task<bool> networkAllowsDispatch(QString reason, bool exposeError);
    QCoro::Task<QSet<qint64>> downloadIdsHeldByPause();
    QCoro::Task<> rejectIncompatibleSavedPlan(DownloadEntity row, bool exposeError);
    QCoro::Task<StartNowOutcome> explainQueuedStart(DownloadEntity row, int limit);
    StartNowOutcome refuseStart(UserText text);
    void publishWaitingForSlot();
    bool changeActivePlaylist(const QString& id, const std::function<void(PlaylistSession&)>& change);
    void publish(DownloadsState::Change change);
    void publishKeepingError(DownloadsState::Change change);
    void logLine(LogLevel level, const QString& line) const;

    DownloadsNotifierDeps m_deps;
    DownloadsState m_state;
    std::unique_ptr<RetrySchedulerService> m_retryScheduler;
    bool m_disposed = false;
    DownloadQueueStore::WatchHandle m_downloadsSubscription;
    QMetaObject::Connection m_gateConnection;
    int m_progressListener = 0;

    int m_automaticDispatchHolds = 0;
    quint64 m_automaticDispatchGeneration = 0;
    bool m_processingQueue = false;
    bool m_queueRerunRequested = false;
    QSet<qint64> m_dispatchingIds;
    std::unique_ptr<TimerSource::Handle> m_queueKickTimer;
    std::unique_ptr<TimerSource::Handle> m_queueHoldTimer;

    QHash<qint64, Instant> m_downloadStartedAt;
    QHash<qint64, Instant> m_postProcessFirstStartedAt;
    QHash<qint64, Instant> m_firstBytesAt;
    QHash<qint64, Instant> m_postProcessStartedAt;
    QSet<qint64> m_retryAdmissions;
    QSet<qint64> m_recoveryRunning;
    QHash<qint64, int> m_breakerRetryWaits;
    QHash<QString, Instant> m_breakerProbeAdmissions;
    std::vector<qint64> m_startWhenSlotFree; // insertion order
    QHash<qint64, UserText> m_queuedStartErrors;
    std::vector<std::pair<qint64, ParkedReplay>> m_waitingReplays; // insertion order
    quint64 m_nextReplaySerial = 1;
    QSet<qint64> m_replaying;
};

} // namespace korvel
