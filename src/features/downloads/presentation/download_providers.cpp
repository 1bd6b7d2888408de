#include "features/downloads/presentation/download_providers.h"

#include "core/config/brand_config.h"
#include "core/errors/app_exception.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "features/downloads/data/download_store/download_repository_impl.h"
#include "features/downloads/domain/runtime/dispatch_policies.h"
#include "features/downloads/domain/runtime/download_progress_registry.h"
#include "features/downloads/domain/runtime/download_slot_admission_service.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/downloads/domain/runtime/download_list_filters.h"
#include "features/downloads/presentation/filtered_downloads.h"
#include "features/downloads/presentation/repository_queue_store.h"
#include "features/settings/presentation/settings_providers.h"

#include <QRandomGenerator>

namespace korvel {

namespace {

class UnboundDownloadLauncher final : public DownloadLauncher {
public:
    QCoro::Task<Result<QString>> launchQueued(DownloadEntity) override { co_return unavailable(); }
    QCoro::Task<Result<QString>> retry(DownloadEntity, bool) override { co_return unavailable(); }

private:
    static Result<QString> unavailable() {
        return Result<QString>::failure(
            AppException::download(QStringLiteral("Downloads can't be started yet.")));
    }
};

} // namespace

const Provider<DownloadDispatchGuard>
    downloadDispatchGuardProvider(QStringLiteral("downloadDispatchGuardProvider"), [](ProviderRef& ref) {
        const std::weak_ptr<SettingsNotifier> settings = ref.readShared(settingsProvider);
        return std::make_shared<DownloadDispatchGuard>(
            [settings] {
                const auto notifier = settings.lock();
                return notifier && notifier->state().wifiOnlyMode;
            },
            []() -> QCoro::Task<bool> { co_return true; });
    });

const Provider<DownloadLauncher>
    downloadLauncherProvider(QStringLiteral("downloadLauncherProvider"),
                             [](ProviderRef&) -> std::shared_ptr<DownloadLauncher> {
                                 return std::make_shared<UnboundDownloadLauncher>();
                             });

const Provider<DownloadTransitionEffects>
    downloadTransitionEffectsProvider(QStringLiteral("downloadTransitionEffectsProvider"), [](ProviderRef&) {
        return std::make_shared<DownloadTransitionEffects>();
    });

const Provider<std::function<int(int)>>
    downloadRandomProvider(QStringLiteral("downloadRandomProvider"), [](ProviderRef&) {
        return std::function<int(int)>(
            [](int bound) { return int(QRandomGenerator::global()->bounded(std::max(bound, 1))); });
    });

const Provider<DownloadProgressRegistry>
    downloadProgressRegistryProvider(QStringLiteral("downloadProgressRegistryProvider"), [](ProviderRef&) {
        return std::make_shared<DownloadProgressRegistry>();
    });

const Provider<DownloadQueueStore> downloadQueueStoreProvider(
    QStringLiteral("downloadQueueStoreProvider"),
    [](ProviderRef& ref) -> std::shared_ptr<DownloadQueueStore> {
        return std::make_shared<RepositoryQueueStore>(ref.watchShared(downloadRepositoryProvider));
    });

const Provider<DownloadSlotAdmissionService> downloadSlotAdmissionServiceProvider(
    QStringLiteral("downloadSlotAdmissionServiceProvider"), [](ProviderRef& ref) {
        return std::make_shared<DownloadSlotAdmissionService>(ref.watchShared(downloadQueueStoreProvider),
                                                              [](qint64) { return false; });
    });

const Provider<DownloadsNotifier>
    downloadsNotifierProvider(QStringLiteral("downloadsNotifierProvider"), [](ProviderRef& ref) {
        // Settings are read at call time; a settings change never rebuilds the notifier.
        const auto settings = ref.readShared(settingsProvider);
        const std::weak_ptr<SettingsNotifier> weakSettings = settings;
        DownloadsNotifierDeps deps;
        deps.store = ref.watchShared(downloadQueueStoreProvider);
        deps.launcher = ref.watchShared(downloadLauncherProvider);
        deps.effects = ref.watchShared(downloadTransitionEffectsProvider);
        deps.slotAdmission = ref.watchShared(downloadSlotAdmissionServiceProvider);
        deps.progressRegistry = ref.readShared(downloadProgressRegistryProvider);
        deps.gate = ref.readShared(processWorkAdmissionGateProvider);
        deps.breaker = ref.readShared(circuitBreakerProvider);
        deps.dispatchGuard = ref.readShared(downloadDispatchGuardProvider);
        deps.timers = ref.readShared(timerSourceProvider);
        deps.clock = ref.readShared(clockProvider);
        deps.random = ref.read(downloadRandomProvider);
        deps.settings = [weakSettings] {
            const auto notifier = weakSettings.lock();
            return notifier ? notifier->state() : SettingsState{};
        };
        auto notifier = std::make_shared<DownloadsNotifier>(std::move(deps));
        DownloadsNotifier* raw = notifier.get();
        auto previous = std::make_shared<SettingsState>(settings->state());
        QObject::connect(settings.get(), &StateNotifierBase::stateChanged, raw,
                         [raw, weakSettings, previous] {
                             const auto current = weakSettings.lock();
                             if (!current)
                                 return;
                             const SettingsState before = std::exchange(*previous, current->state());
                             raw->onSettingsChanged(before, *previous);
                         });
        ref.onDispose([raw] { raw->dispose(); });
        return notifier;
    });

const Provider<FilterPersistenceService> filterPersistenceServiceProvider(
    QStringLiteral("filterPersistenceServiceProvider"), [](ProviderRef& ref) {
        return std::make_shared<FilterPersistenceService>(ref.watchShared(sharedPreferencesProvider));
    });

const Provider<FilterNotifier> filterProvider(QStringLiteral("filterProvider"), [](ProviderRef& ref) {
    const bool playlistTab = BrandConfig::current().brand() != Brand::dunvale;
    return std::make_shared<FilterNotifier>(ref.watchShared(filterPersistenceServiceProvider), playlistTab);
});

const Provider<FilteredDownloads>
    filteredDownloadsProvider(QStringLiteral("filteredDownloadsProvider"), [](ProviderRef& ref) {
        FilteredDownloadsSources sources;
        sources.clock = ref.readShared(clockProvider);
        return std::make_shared<FilteredDownloads>(
            ref.watchShared(downloadsNotifierProvider), ref.watchShared(filterProvider),
            ref.readShared(downloadProgressRegistryProvider), std::move(sources));
    });

} // namespace korvel
