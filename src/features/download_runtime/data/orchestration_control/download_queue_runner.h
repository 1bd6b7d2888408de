#pragma once

#include "core/platform/timer_source.h"
#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/services/runtime_log.h"
#include "features/download_runtime/domain/runtime/download_launcher.h"
#include "features/download_runtime/domain/runtime/download_queue_control.h"
#include "features/download_runtime/domain/runtime/download_queue_store.h"
#include "features/download_runtime/domain/runtime/download_queue_view.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

class CircuitBreakerService;
class DispatchGate;
class DownloadDispatchGuard;
class DownloadQueueSettings;
class DownloadSlotAdmissionService;
class ProcessWorkAdmissionGate;
class RetryAdmissions;

// A start stopped because the row's saved plan cannot be read.
bool isSavedPlanIncompatible(const std::exception_ptr& error);

// The download queue within the slot limit. A pass replays the parked
// resumes and retries first, then starts the rows asked to start as soon as
// a slot frees, then dispatches automatically in queue order. It keeps the
// books of both waiting lists and of the reasons queued starts failed. It
// reads the list as its owner publishes it and tells that list what the user
// should read.
class DownloadQueueRunner final : public DownloadQueueControl {
    Q_OBJECT

public:
    struct Deps {
        // Required: the settings read at every step, the gate of rows the
        // app itself starts, the list the queue works for, and the retries
        // being admitted (their parked replays wait).
        std::shared_ptr<const DownloadQueueSettings> settings;
        std::shared_ptr<DispatchGate> dispatchGate;
        std::shared_ptr<DownloadQueueView> list;
        std::shared_ptr<const RetryAdmissions> retryAdmissions;
        std::shared_ptr<DownloadQueueStore> store;
        std::shared_ptr<DownloadLauncher> launcher;
        std::shared_ptr<DownloadSlotAdmissionService> slotAdmission;
        std::shared_ptr<ProcessWorkAdmissionGate> gate;
        std::shared_ptr<CircuitBreakerService> breaker;
        std::shared_ptr<DownloadDispatchGuard> dispatchGuard;
        std::shared_ptr<TimerSource> timers;
        RuntimeLog log;
    };

    explicit DownloadQueueRunner(Deps deps, QObject* parent = nullptr);

    // No more passes; running ones stop at their next step.
    void stop();

    bool gateClosed(std::optional<qint64> recoveringId = std::nullopt) const override;

    void runPass() override;
    QCoro::Task<> process() override;
    void kick(Microseconds delay) override;

    void beginAutomaticDispatchHold() override;
    void endAutomaticDispatchHold() override;

    void park(qint64 id, DownloadStatus status, Replay replay) override;
    bool isParked(qint64 id) const override;
    std::optional<DownloadStatus> parkedStatus(qint64 id) const override;
    bool anyParked() const override { return !m_waitingReplays.empty(); }
    void dropParked(qint64 id);
    bool isReplaying(qint64 id) const override { return m_replaying.contains(id); }

    void startWhenSlotFree(qint64 id) override;
    void forgetStartRequest(qint64 id) override;

    std::optional<UserText> queuedStartError(qint64 id) const override;
    void clearQueuedStartError(qint64 id) override;

    bool holdsRows() const override;
    void followStatuses(const QHash<qint64, DownloadStatus>& statusById) override;
    void forgetGoneRows(const QHash<qint64, DownloadStatus>& statusById) override;

    QCoro::Task<bool> startQueued(DownloadEntity row, std::optional<quint64> automaticGeneration,
                                  bool exposeNetworkError, std::optional<int> maxConcurrentForAdmission,
                                  std::optional<qint64> maxSpeedBytes = std::nullopt) override;
    QCoro::Task<bool> networkAllowsDispatch(QString reason, bool exposeError) override;
    QCoro::Task<> rejectIncompatibleSavedPlan(DownloadEntity row, bool exposeError);
    // Shows the browser sign-in time-out when that stopped a start; `label` names the start in the log.
    bool reportCookieRefreshTimeout(const std::exception_ptr& error, const QString& label);

private:
    struct ParkedReplay {
        quint64 serial = 0;
        Replay replay;
        DownloadStatus status = DownloadStatus::pending;
    };
    struct PassContext;

    QCoro::Task<bool> replayParked(PassContext& pass);
    QCoro::Task<bool> startRequested(PassContext& pass);
    QCoro::Task<> dispatchAutomatically(PassContext& pass);
    std::optional<std::chrono::seconds> holdFor(PassContext& pass, const DownloadEntity& row);
    QCoro::Task<QSet<qint64>> downloadIdsHeldByPause();
    void publishWaitingForSlot();
    void logLine(LogLevel level, const QString& line) const;

    Deps m_deps;
    const DownloadQueueSettings& m_settings;
    DispatchGate& m_dispatchGate;
    DownloadQueueView& m_list;
    LifetimeScope m_running;

    int m_automaticDispatchHolds = 0;
    quint64 m_automaticDispatchGeneration = 0;
    bool m_processingQueue = false;
    bool m_queueRerunRequested = false;
    QSet<qint64> m_dispatchingIds;
    std::unique_ptr<TimerSource::Handle> m_queueKickTimer;
    std::unique_ptr<TimerSource::Handle> m_queueHoldTimer;

    std::vector<qint64> m_startWhenSlotFree; // insertion order
    QHash<qint64, UserText> m_queuedStartErrors;
    std::vector<std::pair<qint64, ParkedReplay>> m_waitingReplays; // insertion order
    quint64 m_nextReplaySerial = 1;
    QSet<qint64> m_replaying;
};

} // namespace korvel
