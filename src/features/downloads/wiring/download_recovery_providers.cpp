/*
 * Builds the three services that bring downloads back, each standing on the one before: the
 * recovery admission, then the retry dispatch that uses it, then the resumption that uses both.
 * They take the queue runner, the queue store and the download list from the same providers, so
 * they act on shared state. Each is handed to endedAtDispose with its own stop method, which ties
 * its end to the provider's disposal. The dependency must stay one-way, since an earlier provider
 * that watched a later one would close a cycle.
 */
#include "features/downloads/wiring/download_recovery_providers.h"

#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "features/download_runtime/data/download_store/vault_routing_gate.h"
#include "features/download_runtime/data/orchestration_control/download_resumption.h"
#include "features/download_runtime/data/orchestration_control/retry_dispatch.h"
#include "features/download_runtime/data/run_sources/download_runtime_log.h"
#include "features/download_runtime/domain/runtime/published_download_list.h"
#include "features/download_runtime/domain/runtime/retry_admissions.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/download_runtime/wiring/download_removal_providers.h"
#include "features/download_runtime/wiring/download_run_service_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier_ports.h"

namespace korvel {

const Provider<RecoveryAdmission>
    downloadRecoveryAdmissionProvider(QStringLiteral("downloadRecoveryAdmissionProvider"), [](ProviderRef& ref) {
        RecoveryAdmission::Deps deps;
        deps.queue = ref.watchShared(downloadQueueRunnerProvider);
        // The retry dispatch below takes its pending recoveries from this same provider, so both
        // see one set of them.
        deps.pending = ref.watchShared(downloadPendingRecoveriesProvider);
        deps.store = ref.watchShared(downloadQueueStoreProvider);
        deps.slotAdmission = ref.watchShared(downloadSlotAdmissionServiceProvider);
        deps.settings = queueSettingsOf(ref);
        deps.list = ref.watchShared(downloadQueueListProvider);
        deps.log = logDownloads;
        return endedAtDispose(ref, std::make_shared<RecoveryAdmission>(std::move(deps)),
                              &RecoveryAdmission::stop);
    });

const Provider<RetryDispatch>
    downloadRetryDispatchProvider(QStringLiteral("downloadRetryDispatchProvider"), [](ProviderRef& ref) {
        RetryDispatch::Deps deps;
        deps.queue = ref.watchShared(downloadQueueRunnerProvider);
        deps.admissions = ref.watchShared(downloadRetryAdmissionsProvider);
        deps.pending = ref.watchShared(downloadPendingRecoveriesProvider);
        // The very admission built above, not a second one, so retries and resumptions pass
        // through the same instance.
        deps.admission = ref.watchShared(downloadRecoveryAdmissionProvider);
        deps.store = ref.watchShared(downloadQueueStoreProvider);
        deps.launcher = ref.watchShared(downloadLauncherProvider);
        deps.vaultGate = ref.watchShared(vaultRoutingGateProvider);
        // Retries get the vault itself besides its gate; the resumption below works with the gate
        // alone.
        deps.vault = ref.read(downloadVaultProvider);
        deps.list = ref.watchShared(downloadQueueListProvider);
        // Timers and random numbers come from providers and are not created here, so whoever
        // supplies those providers controls both.
        deps.timers = ref.readShared(timerSourceProvider);
        deps.random = ref.readShared(downloadRandomProvider);
        deps.log = logDownloads;
        return endedAtDispose(ref, std::make_shared<RetryDispatch>(std::move(deps)), &RetryDispatch::stop);
    });

const Provider<DownloadResumption>
    downloadResumptionProvider(QStringLiteral("downloadResumptionProvider"), [](ProviderRef& ref) {
        DownloadResumption::Deps deps;
        deps.queue = ref.watchShared(downloadQueueRunnerProvider);
        deps.admission = ref.watchShared(downloadRecoveryAdmissionProvider);
        // Watching the retry dispatch here means that asking for the resumption also brings up the
        // two services above.
        deps.retries = ref.watchShared(downloadRetryDispatchProvider);
        deps.store = ref.watchShared(downloadQueueStoreProvider);
        // Resumption gets the same command port as the user's own commands, so a resume or pause
        // sent through it meets the same status gates.
        deps.commands = ref.watchShared(downloadCommandPortProvider);
        deps.vaultGate = ref.watchShared(vaultRoutingGateProvider);
        deps.workGate = ref.readShared(processWorkAdmissionGateProvider);
        deps.startNow = ref.watchShared(downloadStartNowProvider);
        deps.settings = queueSettingsOf(ref);
        deps.list = ref.watchShared(downloadQueueListProvider);
        deps.log = logDownloads;
        // The pointer to stop names the method of this very class; a new service here needs its
        // own, or its work would not be ended with the provider.
        return endedAtDispose(ref, std::make_shared<DownloadResumption>(std::move(deps)),
                              &DownloadResumption::stop);
    });

} // namespace korvel
