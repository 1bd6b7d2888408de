#pragma once

#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_model/domain/services/runtime_log.h"
#include "features/download_runtime/data/orchestration_control/download_queue_runner.h"
#include "features/download_runtime/domain/runtime/pending_recoveries.h"
#include "features/downloads/presentation/downloads_notifier_ports.h"
#include "features/downloads/presentation/downloads_view.h"
#include "features/settings/domain/settings_state.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class CircuitBreakerService;
class DownloadSlotAdmissionService;
class LinkRefresher;
class RetryAdmissions;
class VaultRouting;

// Retries of failed downloads and the recovery of a row through a slot:
// automatic retries on a back-off timer held by the platform's circuit
// breaker, the one link refresh or recipe fallback of a failure cycle, the
// user's retries, and the record of who asked for a row's next start.
class RetryRunner final : public QObject {
    Q_OBJECT

public:
    using Replay = DownloadQueueRunner::Replay;
    // The identity of the newest recovery request of a row; a step holding
    // an older one stops at its next check.
    using RecoveryToken = PendingRecoveries::Token;

    // The downloads view the retries work for.
    class Host : public DownloadsView {
    public:
        // An automatic recovery of the row gave up.
        virtual void recoveryFailed(qint64 id) = 0;
    };

    struct Deps {
        // Required: the container's queue, its record of the retries being
        // admitted, which this marks, and its record of the retries waiting
        // and the recoveries under way, which this keeps.
        std::shared_ptr<DownloadQueueRunner> queue;
        std::shared_ptr<RetryAdmissions> admissions;
        std::shared_ptr<PendingRecoveries> pending;
        std::shared_ptr<DownloadQueueStore> store;
        std::shared_ptr<DownloadLauncher> launcher;
        std::shared_ptr<DownloadSlotAdmissionService> slotAdmission;
        // Required: holds a retry while its site's circuit is open.
        std::shared_ptr<CircuitBreakerService> breaker;
        // Required: the settings at each retry.
        std::shared_ptr<const DownloadsSettings> settings;
        std::shared_ptr<TimerSource> timers;
        std::shared_ptr<const Clock> clock;
        // A whole number from 0 up to, not including, the bound.
        std::function<int(int bound)> random;
        RuntimeLog log;
    };

    // The vault, the link refresher and the host outlive this object.
    RetryRunner(Deps deps, VaultRouting& vault, LinkRefresher& links, Host& host, QObject* parent = nullptr);
    ~RetryRunner() override;

    // No more retries; running ones stop at their next step. The container's
    // record of them is cleared.
    void stop();

    // A companion-browser row on YouTube: never retried on a timer and never
    // given the recipe fallback.
    static bool isStrictBrowserYouTubeDownload(const std::optional<QString>& browserIntentId, const QString& platform);
    // A companion-browser row that failed with one of these codes runs once
    // more with the browser's recipe.
    static bool shouldFallbackBrowserRecipeAfterFailure(const std::optional<QString>& browserIntentId,
                                                        DownloadErrorCode code);

    // Whether a failure with this code is retried on a timer.
    bool scheduledRetryApplies(const DownloadEntity& row, DownloadErrorCode code) const;
    void scheduleAutomaticRetry(const DownloadEntity& row, std::optional<Microseconds> minimumDelay);
    void cancelScheduled(qint64 id);
    // The one link refresh or recipe fallback of the row's failure cycle is spent.
    bool recoveryBudgetSpent(qint64 id) const { return m_cdnRefreshUsed.contains(id); }
    void spendRecoveryBudget(qint64 id) { m_cdnRefreshUsed.insert(id); }
    QCoro::Task<> runAutomaticRetry(qint64 id, bool browserRecipeFallback);
    QCoro::Task<> runLinkRefresh(DownloadEntity row);

    // The user's retry, or a fresh download of a missing file from the start.
    QCoro::Task<bool> userRetry(qint64 id, bool restartFromBeginning);
    // A deferred live download: no back-off, no retry spent.
    QCoro::Task<bool> resumeDeferredLive(qint64 id);

    // An automatic retry is scheduled, running or parked for the row.
    bool hasPendingAutomaticFailureRecovery(qint64 id) const;
    // A retry of the row is being admitted.
    bool admitting(qint64 id) const;

    // Who asks for the next start of a row.
    void noteSource(qint64 id, RetrySource source, std::optional<QString> adviceId = std::nullopt);
    std::optional<RetryNote> takeSource(qint64 id);
    void forgetSource(qint64 id) { m_retrySources.remove(id); }
    bool holdsSources() const { return !m_retrySources.isEmpty(); }
    // The notes of rows that left the table are forgotten.
    void forgetGoneRows(const QHash<qint64, DownloadStatus>& statusById);

    RecoveryToken recoveryTokenFor(qint64 id);
    bool isCurrentRecovery(qint64 id, const RecoveryToken& token) const;
    // A newer request (pause, cancel, delete) ends the row's recovery and its parked replay.
    void invalidateRecovery(qint64 id);
    // Runs the recovery when a slot is free; otherwise parks the replay
    // while the row keeps its status. True when started or parked.
    QCoro::Task<Result<bool>> admitRecovery(DownloadEntity row, Replay replay,
                                            std::function<QCoro::Task<Result<std::monostate>>()> run,
                                            RecoveryToken token);

private:
    struct RetryRequest {
        RetryLaunch launch;
        bool applyBackoff = true;
        // Who asked, for the retry source; defaults to `launch.manual`.
        std::optional<bool> askedByUser;
    };

    void onRetryDue(const DownloadEntity& row);
    std::optional<std::chrono::seconds> automaticRetryBreakerHold(const DownloadEntity& row);
    void resetRecoveryBudgetForExplicitRetry(qint64 id);
    QCoro::Task<bool> retryDownload(qint64 id, RetryRequest request);
    // Retries the row once it holds a fresh link, as an automatic retry without back-off.
    QCoro::Task<bool> retryWithFreshLink(DownloadEntity row);
    QCoro::Task<bool> retryDownloadAdmitted(qint64 id, RetryRequest request);
    QCoro::Task<bool> retryDownloadOnce(qint64 id, RetryRequest request, RecoveryToken token);
    void logLine(LogLevel level, const QString& line) const;

    Deps m_deps;
    DownloadQueueRunner& m_queue;
    PendingRecoveries& m_pending;
    VaultRouting& m_vault;
    LinkRefresher& m_links;
    Host& m_host;
    LifetimeScope m_running;

    QSet<qint64> m_recoveryRunning;
    QHash<qint64, int> m_breakerRetryWaits;
    QHash<QString, Instant> m_breakerProbeAdmissions;
    QHash<qint64, RetryNote> m_retrySources;
    QSet<qint64> m_cdnRefreshUsed;
};

} // namespace korvel
