/*
 * Wires the download queue around a single runner. Rows in queue order go through the runner, the
 * user's start-now is a second object built on it, and the queue facade joins both with the
 * published list. Runner and start-now take the same dispatch gate, Wi-Fi guard, store, slot
 * admission and circuit breaker, so a row started out of turn meets the same collaborators as one
 * the queue picks. Both have their stop method tied to the disposal of their provider.
 */
#include "features/download_runtime/wiring/download_queue_providers.h"

#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "features/download_runtime/data/download_store/download_network_probe.h"
#include "features/download_runtime/data/download_store/repository_queue_store.h"
#include "features/download_runtime/data/orchestration_control/download_queue_runner.h"
#include "features/download_runtime/data/orchestration_control/download_start_now.h"
#include "features/download_runtime/data/orchestration_control/runner_download_queue.h"
#include "features/download_runtime/data/run_sources/download_runtime_log.h"
#include "features/download_runtime/data/run_sources/stored_queue_settings.h"
#include "features/download_runtime/domain/runtime/dispatch_gate.h"
#include "features/download_runtime/domain/runtime/dispatch_policies.h"
#include "features/download_runtime/domain/runtime/download_queue_settings.h"
#include "features/download_runtime/data/orchestration_control/download_slot_admission_service.h"
#include "features/download_runtime/domain/runtime/published_download_list.h"
#include "features/download_runtime/domain/runtime/retry_admissions.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "core/providers/required_linked_part.h"
#include "features/settings/domain/settings_store.h"
#include "features/settings/wiring/settings_store_providers.h"

namespace korvel {

// Makes a new object per call, so the runner and start-now hold separate ones. They still agree,
// because both read through the one settings store.
std::shared_ptr<const DownloadQueueSettings> queueSettingsOf(ProviderRef& ref) {
    return std::make_shared<StoredQueueSettings>(ref.readShared(settingsStoreProvider));
}

const Provider<DownloadQueueStore> downloadQueueStoreProvider(
    QStringLiteral("downloadQueueStoreProvider"),
    [](ProviderRef& ref) -> std::shared_ptr<DownloadQueueStore> {
        // Sits on the repository that the control operations use, so queue and control changes
        // meet in one place.
        return std::make_shared<RepositoryQueueStore>(ref.watchShared(downloadRepositoryProvider));
    });

const Provider<DownloadSlotAdmissionService> downloadSlotAdmissionServiceProvider(
    QStringLiteral("downloadSlotAdmissionServiceProvider"), [](ProviderRef& ref) {
        // The runner and start-now share this service, so their starts are admitted against the
        // same slots. The predicate answers false whatever number it is given.
        return std::make_shared<DownloadSlotAdmissionService>(ref.watchShared(downloadQueueStoreProvider),
                                                              [](qint64) { return false; });
    });

namespace {
// Whether the connection is one Wi-Fi-only mode allows; with the probe gone
// (the app closing) a dispatch waits.
QCoro::Task<bool> askOnWifi(std::weak_ptr<DownloadNetworkProbe> probe) {
    // The strong pointer lives in the coroutine's frame and keeps the probe alive across the wait
    // on isWifi(). The weak pointer is a by-value parameter for a like reason: a reference could
    // dangle once the coroutine is suspended.
    const auto network = probe.lock();
    if (!network)
        co_return false;
    co_return co_await network->isWifi();
}
} // namespace

const Provider<DownloadDispatchGuard>
    downloadDispatchGuardProvider(QStringLiteral("downloadDispatchGuardProvider"), [](ProviderRef& ref) {
        // The guard holds weak pointers, so a runner that keeps the guard does not prolong the
        // life of the settings store or the probe.
        const std::weak_ptr<const SettingsStore> settings = ref.readShared(settingsStoreProvider);
        const std::weak_ptr<DownloadNetworkProbe> network = ref.readShared(downloadNetworkProbeProvider);
        return std::make_shared<DownloadDispatchGuard>(
            [settings] {
                // Read at each call, so a changed setting counts from the next question on. With
                // the store gone the rule reads as off. With the store present, wifiOnlyMode true
                // and the probe gone, the rule is on and askOnWifi gives false.
                const auto store = settings.lock();
                return store && store->settings().wifiOnlyMode;
            },
            [network] { return askOnWifi(network); });
    });

const Provider<DispatchGate>
    downloadDispatchGateProvider(QStringLiteral("downloadDispatchGateProvider"), [](ProviderRef& ref) {
        return requiredLinkedPart<DispatchGate>(ref, "dispatch gate");
    });

// The runner, start-now, the queue facade and the removals watch this one instance, so they work
// from the same published rows.
const Provider<PublishedDownloadList>
    downloadQueueListProvider(QStringLiteral("downloadQueueListProvider"),
                              [](ProviderRef&) { return std::make_shared<PublishedDownloadList>(); });

const Provider<RetryAdmissions>
    downloadRetryAdmissionsProvider(QStringLiteral("downloadRetryAdmissionsProvider"),
                                    [](ProviderRef&) { return std::make_shared<RetryAdmissions>(); });

const Provider<DownloadQueueRunner>
    downloadQueueRunnerProvider(QStringLiteral("downloadQueueRunnerProvider"), [](ProviderRef& ref) {
        // The downloads' own parts are mostly watched, while process services such as the breaker
        // and the timers are read.
        DownloadQueueRunner::Deps deps;
        deps.settings = queueSettingsOf(ref);
        deps.dispatchGate = ref.watchShared(downloadDispatchGateProvider);
        deps.list = ref.watchShared(downloadQueueListProvider);
        deps.retryAdmissions = ref.watchShared(downloadRetryAdmissionsProvider);
        deps.store = ref.watchShared(downloadQueueStoreProvider);
        // Asking for the launcher brings in the control operations and with them the yt-dlp,
        // native and gallery routes, so those exist before the runner does.
        deps.launcher = ref.watchShared(downloadLauncherProvider);
        deps.slotAdmission = ref.watchShared(downloadSlotAdmissionServiceProvider);
        // Not to be confused with dispatchGate above: that one is about rows the app itself
        // starts, this one is the process's work admission, which start-now is not given.
        deps.gate = ref.readShared(processWorkAdmissionGateProvider);
        deps.breaker = ref.readShared(circuitBreakerProvider);
        deps.dispatchGuard = ref.readShared(downloadDispatchGuardProvider);
        deps.timers = ref.readShared(timerSourceProvider);
        deps.log = logDownloads;
        auto runner = std::make_shared<DownloadQueueRunner>(std::move(deps));
        // Ties stop() to the provider's disposal, so the runner is ended then even if someone
        // still holds a pointer to it.
        return endedAtDispose(ref, std::move(runner), &DownloadQueueRunner::stop);
    });

const Provider<DownloadStartNow>
    downloadStartNowProvider(QStringLiteral("downloadStartNowProvider"), [](ProviderRef& ref) {
        DownloadStartNow::Deps deps;
        // Start-now works through the shared runner and does not keep a queue of its own.
        deps.queue = ref.watchShared(downloadQueueRunnerProvider);
        deps.settings = queueSettingsOf(ref);
        deps.dispatchGate = ref.watchShared(downloadDispatchGateProvider);
        deps.view = ref.watchShared(downloadQueueListProvider);
        deps.store = ref.watchShared(downloadQueueStoreProvider);
        deps.slotAdmission = ref.watchShared(downloadSlotAdmissionServiceProvider);
        deps.breaker = ref.readShared(circuitBreakerProvider);
        // The same guard as the runner's, so starting ahead of the order does not leave the Wi-Fi
        // rule behind.
        deps.dispatchGuard = ref.readShared(downloadDispatchGuardProvider);
        deps.log = logDownloads;
        auto startNow = std::make_shared<DownloadStartNow>(std::move(deps));
        return endedAtDispose(ref, std::move(startNow), &DownloadStartNow::stop);
    });

const Provider<DownloadQueue> downloadQueueProvider(QStringLiteral("downloadQueueProvider"),
                                                    [](ProviderRef& ref) -> std::shared_ptr<DownloadQueue> {
                                                        // Start-now was built on this same runner, so both
                                                        // arguments lead to one queue. A runner made
                                                        // separately here would split the rows between two.
                                                        return std::make_shared<RunnerDownloadQueue>(
                                                            ref.watchShared(downloadQueueRunnerProvider),
                                                            ref.watchShared(downloadStartNowProvider),
                                                            ref.watchShared(downloadQueueListProvider));
                                                    });

} // namespace korvel
