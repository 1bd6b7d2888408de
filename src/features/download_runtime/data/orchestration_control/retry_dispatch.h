#pragma once

#include "core/platform/timer_source.h"
#include "core/utils/async/lifetime.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/services/runtime_log.h"
#include "features/download_runtime/data/orchestration_control/recovery_admission.h"
#include "features/download_runtime/domain/runtime/download_launcher.h"
#include "features/download_runtime/domain/runtime/download_retries.h"
#include "features/download_runtime/domain/runtime/retry_request.h"
#include "features/download_runtime/domain/runtime/retry_note.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <memory>
#include <optional>

namespace korvel {

class DownloadQueueStore;
class DownloadQueueView;
class DownloadVaultPort;
class RandomSource;
class RetryAdmissions;
class VaultRoutingGate;

// A failed or deferred row started again by its engine: one admission of a
// row at a time, past the network rule and the vault, after the back-off of
// an automatic retry, through a download slot or parked until one frees. It
// keeps the record of who asked for each row's next start, and tells the
// list the queue works for why a retry the user asked for did not run.
class RetryDispatch final : public QObject, public DownloadRetries {
    Q_OBJECT

public:
    struct Deps {
        // Required: the container's queue, its record of the retries being
        // admitted, which this marks, and of the recoveries under way, the
        // admission through a slot over the same record, the store, the
        // engine's launcher and the vault's gate.
        std::shared_ptr<DownloadQueueRunner> queue;
        std::shared_ptr<RetryAdmissions> admissions;
        std::shared_ptr<PendingRecoveries> pending;
        std::shared_ptr<RecoveryAdmission> admission;
        std::shared_ptr<DownloadQueueStore> store;
        std::shared_ptr<DownloadLauncher> launcher;
        std::shared_ptr<VaultRoutingGate> vaultGate;
        // The vault the gate answers for; none means no download is saved into one.
        std::shared_ptr<DownloadVaultPort> vault;
        std::shared_ptr<DownloadQueueView> list;
        std::shared_ptr<TimerSource> timers;
        // Required: the jitter that spreads automatic retries.
        std::shared_ptr<RandomSource> random;
        RuntimeLog log;
    };

    explicit RetryDispatch(Deps deps, QObject* parent = nullptr);

    // No more retries; running ones stop at their next step.
    void stop();

    QCoro::Task<bool> retry(qint64 id, RetryRequest request) override;
    bool admitting(qint64 id) const override;

    void noteSource(qint64 id, RetrySource source, std::optional<QString> adviceId = std::nullopt) override;
    std::optional<RetryNote> takeSource(qint64 id) override;
    void forgetSource(qint64 id) override { m_retrySources.remove(id); }
    bool holdsSources() const override { return !m_retrySources.isEmpty(); }
    void forgetGoneRows(const QHash<qint64, DownloadStatus>& statusById) override;

private:
    QCoro::Task<bool> retryAdmitted(qint64 id, RetryRequest request);
    QCoro::Task<bool> retryOnce(qint64 id, RetryRequest request, RecoveryAdmission::Token token);
    void logLine(LogLevel level, const QString& line) const;

    Deps m_deps;
    LifetimeScope m_running;
    QHash<qint64, RetryNote> m_retrySources;
};

} // namespace korvel
