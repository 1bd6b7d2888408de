#pragma once

#include "core/utils/random/random_source.h"
#include "features/download_runtime/data/download_store/vault_routing_gate.h"
#include "features/download_runtime/data/orchestration_control/download_queue_runner.h"
#include "features/download_runtime/data/orchestration_control/download_resumption.h"
#include "features/download_runtime/data/orchestration_control/download_start_now.h"
#include "features/download_runtime/data/orchestration_control/recovery_admission.h"
#include "features/download_runtime/data/orchestration_control/retry_dispatch.h"
#include "features/download_runtime/data/orchestration_control/runner_download_queue.h"
#include "features/download_runtime/domain/runtime/download_queue.h"
#include "features/download_runtime/domain/runtime/download_queue_settings.h"
#include "features/download_runtime/domain/runtime/download_removals.h"
#include "features/download_runtime/domain/runtime/published_download_list.h"
#include "features/download_runtime/domain/runtime/pending_recoveries.h"
#include "features/download_runtime/domain/runtime/retry_admissions.h"
#include "features/download_runtime/data/orchestration_control/runner_queued_starts.h"
#include "features/downloads/presentation/downloads_notifier.h"

#include <memory>

namespace korvel::test {

// The queue's and the downloads list's settings, read from a settings value
// at every step.
class FixtureQueueSettings final : public DownloadQueueSettings, public DownloadsSettings {
public:
    explicit FixtureQueueSettings(const SettingsState& settings)
        : m_settings(settings) {}
    SettingsState settings() const override { return m_settings; }
    bool autoStartDownloads() const override { return m_settings.autoStartDownloads; }
    int maxConcurrentDownloads() const override { return m_settings.maxConcurrentDownloads; }

private:
    const SettingsState& m_settings;
};

// The container's download queue over a notifier's collaborators, as the
// download runtime's providers build it.
struct QueueParts {
    std::shared_ptr<PublishedDownloadList> list;
    std::shared_ptr<RetryAdmissions> admissions;
    std::shared_ptr<VaultRoutingGate> gate;
    std::shared_ptr<DownloadQueueRunner> runner;
    std::shared_ptr<DownloadStartNow> startNow;
    std::shared_ptr<PendingRecoveries> recoveries;
    std::shared_ptr<DownloadRemovals> removals;
    std::shared_ptr<RecoveryAdmission> admission;
    std::shared_ptr<RetryDispatch> retries;
    std::shared_ptr<DownloadResumption> resumption;

    // The download road's queue on these parts.
    std::shared_ptr<DownloadQueue> roadQueue() const {
        return std::make_shared<RunnerDownloadQueue>(runner, startNow, list);
    }
    // Ends the runner, start-now, the retries and the resumes, as the
    // container does after the notifier.
    void stop() const {
        runner->stop();
        startNow->stop();
        admission->stop();
        retries->stop();
        resumption->stop();
    }
};

// What the queue's parts start rows with, beside the notifier's collaborators.
struct QueueSources {
    std::shared_ptr<DownloadLauncher> launcher;
    std::shared_ptr<DownloadSlotAdmissionService> slotAdmission;
    // The jitter that spreads automatic retries.
    std::shared_ptr<RandomSource> random;
};

// Builds the queue over the store, work gate, breaker, timers, vault and log
// of `deps` and the launcher and slot admission of `sources`, with `settings`
// (which outlives the parts) and the Wi-Fi rule, the removals over its
// commands and effects, and the retries and resumes over them, and binds
// them into `deps`.
inline QueueParts bindQueueParts(DownloadsNotifierDeps& deps, const SettingsState& settings, QueueSources sources,
                                 std::shared_ptr<DownloadDispatchGuard> dispatchGuard) {
    QueueParts parts;
    parts.list = std::make_shared<PublishedDownloadList>();
    parts.admissions = std::make_shared<RetryAdmissions>();
    parts.gate = std::make_shared<VaultRoutingGate>(deps.vault, deps.log);
    const auto queueSettings = std::make_shared<FixtureQueueSettings>(settings);
    parts.runner = std::make_shared<DownloadQueueRunner>(DownloadQueueRunner::Deps{
        queueSettings, parts.gate, parts.list, parts.admissions, deps.store, sources.launcher,
        sources.slotAdmission, deps.gate, deps.breaker, dispatchGuard, deps.timers, deps.log});
    parts.startNow = std::make_shared<DownloadStartNow>(
        DownloadStartNow::Deps{parts.runner, queueSettings, parts.gate, parts.list, deps.store,
                               sources.slotAdmission, deps.breaker, std::move(dispatchGuard), deps.log});
    parts.recoveries = std::make_shared<PendingRecoveries>(deps.timers, deps.log);
    parts.removals = std::make_shared<DownloadRemovals>(
        DownloadRemovals::Ports{deps.commands, deps.store, parts.recoveries, parts.recoveries,
                                std::make_shared<RunnerQueuedStarts>(parts.runner), deps.effects, parts.list},
        deps.log);
    parts.admission = std::make_shared<RecoveryAdmission>(RecoveryAdmission::Deps{
        parts.runner, parts.recoveries, deps.store, sources.slotAdmission, queueSettings, parts.list, deps.log});
    parts.retries = std::make_shared<RetryDispatch>(RetryDispatch::Deps{
        parts.runner, parts.admissions, parts.recoveries, parts.admission, deps.store, sources.launcher, parts.gate,
        deps.vault, parts.list, deps.timers, std::move(sources.random), deps.log});
    parts.resumption = std::make_shared<DownloadResumption>(DownloadResumption::Deps{
        parts.runner, parts.admission, parts.retries, deps.store, deps.commands, parts.gate, deps.gate,
        parts.startNow, queueSettings, parts.list, deps.log});
    deps.queue = parts.runner;
    deps.recoveryAdmission = parts.admission;
    deps.retryDispatch = parts.retries;
    deps.resumption = parts.resumption;
    deps.recoveries = parts.recoveries;
    deps.removals = parts.removals;
    deps.startNow = parts.startNow;
    deps.list = parts.list;
    deps.vaultGate = parts.gate;
    return parts;
}

} // namespace korvel::test
