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

#include "bridge/engine_lib.h"
#include "core/logging/app_logger.h"
#include "core/network/proxy_url.h"
#include "features/downloads/data/direct_download/download_native_datasource.h"
#include "features/downloads/data/media_output/media_output_progress.h"
#include "features/downloads/data/media_output/media_output_providers.h"
#include "features/downloads/data/orchestration/ytdlp_engine_bindings.h"
#include "features/downloads/data/orchestration/ytdlp_run_engine.h"
#include "features/downloads/data/ytdlp/ytdlp_data_source.h"
#include "features/downloads/data/ytdlp/ytdlp_data_source_provider.h"
#include "features/downloads/domain/orchestration_control/download_control_operations.h"
#include "features/downloads/domain/orchestration_control/native_direct_download_route.h"
#include "features/downloads/domain/runtime/download_referer_holder.h"
#include "features/downloads/domain/runtime/file_integrity_service.h"
#include "features/downloads/presentation/download_launcher.h"
#include "features/settings/presentation/active_preset_controller.h"

#include <QRandomGenerator>

namespace korvel {

namespace {

// What every yt-dlp run of the process shares.
YtDlpRetryServices retryServicesFor(ProviderRef& ref, const std::shared_ptr<DownloadRepositoryImpl>& repository,
                                    const std::shared_ptr<YtDlpDataSource>& source,
                                    const std::shared_ptr<FileIntegrityService>& integrity) {
    YtDlpRetryServices services;
    services.store = repository;
    YtDlpRunServices& run = services.run;
    run.repository = repository;
    run.engine = std::make_shared<YtDlpDataSourceRunEngine>(source);
    run.fileIntegrity = integrity;
    run.clock = ref.readShared(clockProvider);
    run.timers = ref.readShared(timerSourceProvider);
    run.progressRegistry = ref.readShared(downloadProgressRegistryProvider);
    const std::weak_ptr<MediaOutputProgress> progress = ref.readShared(mediaOutputProgressProvider);
    run.mediaOutputProgress = [progress](qint64 id) -> std::optional<MediaOutputProgressEntry> {
        const auto reports = progress.lock();
        return reports ? reports->of(id) : std::nullopt;
    };
    run.log = [](LogLevel level, const QString& line) {
        switch (level) {
        case LogLevel::debug:
            appLogger().debug(line);
            break;
        case LogLevel::info:
            appLogger().info(line);
            break;
        case LogLevel::warning:
            appLogger().warning(line);
            break;
        default:
            appLogger().error(line);
        }
    };
    return services;
}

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

const Provider<DownloadControlOperations> downloadControlOperationsProvider(
    QStringLiteral("downloadControlOperationsProvider"), [](ProviderRef& ref) {
        const auto repository = ref.watchShared(downloadRepositoryProvider);
        const auto source = ref.watchShared(ytdlpDataSourceProvider);
        const std::weak_ptr<YtDlpDataSource> weakSource = source;
        const std::weak_ptr<SettingsNotifier> settings = ref.readShared(settingsProvider);
        const auto integrity = std::make_shared<FileIntegrityService>(
            [weakSource]() -> std::optional<QString> {
                const auto engine = weakSource.lock();
                return engine ? engine->ffmpegPath() : std::nullopt;
            },
            [settings]() -> std::optional<QString> {
                const auto notifier = settings.lock();
                return notifier ? notifier->state().proxyUrl : std::nullopt;
            });
        const auto services = retryServicesFor(ref, repository, source, integrity);

        NativeDirectDownloadDeps nativeDeps;
        nativeDeps.repository = repository;
        nativeDeps.native = std::make_shared<DownloadNativeDataSource>(
            []() -> bridge::EngineLibApi& { return bridge::engineApi(); });
        nativeDeps.timers = services.run.timers;
        nativeDeps.clock = services.run.clock;
        nativeDeps.integrity = integrity;

        DownloadControlDeps deps;
        deps.repository = repository;
        deps.ytdlp = std::make_shared<YtDlpDataSourceControl>(source);
        deps.ytdlpRetry = std::make_shared<YtDlpRetryRunner>(services);
        deps.vaultAdmission = std::make_shared<NoVaultDirectDownloadAdmission>();
        deps.native = std::make_shared<NativeDirectDownloadRoute>(std::move(nativeDeps));
        deps.timers = services.run.timers;
        deps.random = ref.read(downloadRandomProvider);
        deps.refererHolder = std::make_shared<DownloadRefererHolder>();
        return std::make_shared<DownloadControlOperations>(std::move(deps));
    });

const Provider<DownloadLauncher>
    downloadLauncherProvider(QStringLiteral("downloadLauncherProvider"),
                             [](ProviderRef& ref) -> std::shared_ptr<DownloadLauncher> {
                                 const auto control = ref.watchShared(downloadControlOperationsProvider);
                                 const std::weak_ptr<SettingsNotifier> settings = ref.readShared(settingsProvider);
                                 const std::weak_ptr<ActivePresetController> preset =
                                     ref.readShared(activePresetProvider);
                                 auto proxies = std::make_shared<ProxySnapshotResolver>(
                                     [settings] {
                                         const auto notifier = settings.lock();
                                         return notifier ? notifier->state().proxyList : QStringList();
                                     },
                                     [settings]() -> std::optional<QString> {
                                         const auto notifier = settings.lock();
                                         return notifier ? notifier->state().proxyUrl : std::nullopt;
                                     });
                                 DownloadStartPlanBuilder::Sources sources;
                                 sources.settings = [settings] {
                                     const auto notifier = settings.lock();
                                     return notifier ? notifier->state() : SettingsState{};
                                 };
                                 sources.activePreset = [preset]() -> std::optional<FormatPresetExtended> {
                                     const auto controller = preset.lock();
                                     if (!controller)
                                         return std::nullopt;
                                     return controller->state().currentConfig;
                                 };
                                 sources.nextProxy = [proxies] { return (*proxies)(); };
                                 sources.debugLog = [](const QString& line) { appLogger().debug(line); };
                                 RepositoryDownloadLauncher::Routes routes;
                                 routes.control = control;
                                 return std::make_shared<RepositoryDownloadLauncher>(
                                     std::move(routes), DownloadStartPlanBuilder(std::move(sources)));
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
