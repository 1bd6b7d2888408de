#pragma once

#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_model/domain/services/runtime_log.h"
#include "features/download_runtime/domain/runtime/download_queue_control.h"
#include "features/download_runtime/domain/runtime/retry_note.h"
#include "features/download_runtime/domain/runtime/retry_request.h"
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
class LinkRefresher;
class DownloadRetries;
class RecoveryInvalidation;

// The downloads list's retries of failed downloads: automatic retries on a
// back-off timer held by the platform's circuit breaker, the one link
// refresh or recipe fallback of a failure cycle and the user's retries. Each
// start goes to the container's retry dispatch, which keeps the record of
// who asked for a row's next start.
class RetryRunner final : public QObject {
    Q_OBJECT

public:
    // The downloads view the retries work for.
    class Host : public DownloadsView {
    public:
        // An automatic recovery of the row gave up.
        virtual void recoveryFailed(qint64 id) = 0;
    };

    struct Deps {
        // Required: the container's queue, its record of the retries waiting
        // and the recoveries under way, which this keeps, and the container's
        // retries through a slot, which each start of a row goes to.
        std::shared_ptr<DownloadQueueControl> queue;
        std::shared_ptr<PendingRecoveries> pending;
        std::shared_ptr<DownloadRetries> dispatch;
        std::shared_ptr<RecoveryInvalidation> admission;
        // Required: holds a retry while its site's circuit is open.
        std::shared_ptr<CircuitBreakerService> breaker;
        // Required: the settings at each retry.
        std::shared_ptr<const DownloadsSettings> settings;
        std::shared_ptr<const Clock> clock;
        RuntimeLog log;
    };

    // The link refresher and the host outlive this object.
    RetryRunner(Deps deps, LinkRefresher& links, Host& host, QObject* parent = nullptr);
    ~RetryRunner() override;

    // No more retries; running ones stop at their next step. The container's
    // record of them is cleared.
    void stop();

    // A companion-browser row on YouTube: never retried on a timer and never
    // given the recipe fallback.
    static bool isStrictBrowserYouTubeDownload(const std::optional<QString>& browserIntentId, const QString& platform);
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
    // An automatic retry is scheduled, running or parked for the row.
    bool hasPendingAutomaticFailureRecovery(qint64 id) const;
    // A retry of the row is being admitted.
    bool admitting(qint64 id) const;

    // Who asks for the next start of a row.
    void noteSource(qint64 id, RetrySource source, std::optional<QString> adviceId = std::nullopt);
    std::optional<RetryNote> takeSource(qint64 id);
    void forgetSource(qint64 id);
    bool holdsSources() const;
    // The notes of rows that left the table are forgotten.
    void forgetGoneRows(const QHash<qint64, DownloadStatus>& statusById);

    // A newer request (pause, cancel, delete) ends the row's recovery and its parked replay.
    void invalidateRecovery(qint64 id);

private:
    void onRetryDue(const DownloadEntity& row);
    std::optional<std::chrono::seconds> automaticRetryBreakerHold(const DownloadEntity& row);
    void resetRecoveryBudgetForExplicitRetry(qint64 id);
    QCoro::Task<bool> retry(qint64 id, RetryRequest request);
    // Retries the row once it holds a fresh link, as an automatic retry without back-off.
    QCoro::Task<bool> retryWithFreshLink(DownloadEntity row);
    void logLine(LogLevel level, const QString& line) const;

    Deps m_deps;
    DownloadQueueControl& m_queue;
    PendingRecoveries& m_pending;
    LinkRefresher& m_links;
    Host& m_host;
    LifetimeScope m_running;

    QSet<qint64> m_recoveryRunning;
    QHash<qint64, int> m_breakerRetryWaits;
    QHash<QString, Instant> m_breakerProbeAdmissions;
    QSet<qint64> m_cdnRefreshUsed;
};

} // namespace korvel
