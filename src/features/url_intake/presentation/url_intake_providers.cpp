#include "features/url_intake/presentation/url_intake_providers.h"

#include "core/l10n/translation_lookups.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/downloads/data/download_store/download_repository_impl.h"
#include "features/downloads/data/orchestration/start_download_use_case.h"
#include "features/downloads/domain/usecases/extract_video_info_use_case.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/download_use_case_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/settings/presentation/platform_preferences_notifier.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"
#include "core/utils/async/detach.h"
#include "features/url_intake/presentation/clipboard_monitor_service.h"
#include "features/url_intake/presentation/clipboard_preview_coordinator.h"
#include "features/url_intake/presentation/clipboard_radar_notifier.h"
#include "features/url_intake/presentation/home_download_controller.h"

namespace korvel {

namespace {

QCoro::Task<void> savePreferenceWith(std::shared_ptr<PlatformPreferencesNotifier> notifier,
                                     PlatformQualityPreference choice) {
    if (notifier) {
        auto saving = notifier->savePreference(std::move(choice));
        co_await std::move(saving);
    }
}

} // namespace

const Provider<HomeDownloadPrompter> homeDownloadPrompterProvider(QStringLiteral("homeDownloadPrompterProvider"),
                                                                  [](ProviderRef&) {
                                                                      return std::make_shared<HomeDownloadPrompter>();
                                                                  });

const Provider<HomeDownloadController>
    homeDownloadControllerProvider(QStringLiteral("homeDownloadControllerProvider"), [](ProviderRef& ref) {
        const std::shared_ptr<StartDownloadUseCase> starter = ref.watchShared(startDownloadUseCaseProvider);
        const std::shared_ptr<ExtractVideoInfoUseCase> extractor = ref.watchShared(extractVideoInfoUseCaseProvider);
        const std::shared_ptr<DownloadRepositoryImpl> repository = ref.watchShared(downloadRepositoryProvider);
        const std::weak_ptr<SettingsNotifier> settings = ref.readShared(settingsProvider);
        const std::weak_ptr<ActivePresetController> preset = ref.readShared(activePresetProvider);
        const std::weak_ptr<PlatformPreferencesNotifier> preferences = ref.readShared(platformPreferencesProvider);

        HomeDownloadServices services;
        services.startDownload = [starter](StartDownloadRequest request) { return starter->call(std::move(request)); };
        services.extractVideoInfo = [extractor](ExtractionRequest request) {
            return extractor->call(std::move(request));
        };
        services.extraction = ref.watchShared(extractionProvider);
        services.downloads = ref.watchShared(downloadsNotifierProvider);
        services.createDownloadRow = [repository](NewDownload row) { return repository->createDownload(std::move(row)); };
        services.enrichDownloadMetadata = [repository](qint64 id, std::optional<QString> title,
                                                       std::optional<QString> thumbnail,
                                                       std::optional<QString> uploader) -> QCoro::Task<void> {
            auto writing = repository->updateDownloadMetadata(id, title, thumbnail, uploader);
            co_await std::move(writing);
        };
        services.settings = [settings] {
            const auto notifier = settings.lock();
            return notifier ? notifier->state() : SettingsState{};
        };
        services.activePreset = [preset] {
            const auto controller = preset.lock();
            return controller ? controller->state() : ActivePresetState{};
        };
        services.platformPreference = [preferences](VideoPlatform platform) {
            const auto notifier = preferences.lock();
            return notifier ? notifier->getPreference(platform) : std::nullopt;
        };
        services.savePlatformPreference = [preferences](PlatformQualityPreference choice) {
            return savePreferenceWith(preferences.lock(), std::move(choice));
        };
        services.proxyResolver = [settings]() -> std::optional<QString> {
            const auto notifier = settings.lock();
            return notifier ? notifier->state().proxyUrl : std::nullopt;
        };
        services.breaker = ref.readShared(circuitBreakerProvider);
        services.timers = ref.readShared(timerSourceProvider);
        services.urlFieldError = ref.watchShared(urlFieldErrorProvider);
        services.tr = l10n::translationLookup();
        services.format = l10n::namedTranslationLookup();
        services.log = logDownloads;
        const std::weak_ptr<ClipboardRadarNotifier> radar = ref.readShared(clipboardRadarProvider);
        services.radarPreview = [radar]() -> std::optional<VideoPreview> {
            const auto notifier = radar.lock();
            return notifier && notifier->state().hasRichInfo() ? notifier->state().preview : std::nullopt;
        };
        auto controller = std::make_shared<HomeDownloadController>(std::move(services),
                                                                   ref.watchShared(homeDownloadPrompterProvider));
        HomeDownloadController* raw = controller.get();
        ref.onDispose([raw] { raw->dispose(); });
        return controller;
    });

const Provider<UrlFieldErrorNotifier> urlFieldErrorProvider(QStringLiteral("urlFieldErrorProvider"),
                                                             [](ProviderRef&) {
                                                                 return std::make_shared<UrlFieldErrorNotifier>();
                                                             });

const Provider<ClipboardMonitorService>
    clipboardMonitorServiceProvider(QStringLiteral("clipboardMonitorServiceProvider"), [](ProviderRef& ref) {
        auto monitor =
            std::make_shared<ClipboardMonitorService>(std::make_unique<QtClipboardSource>(), ref.readShared(clockProvider));
        ClipboardMonitorService* raw = monitor.get();
        ref.onDispose([raw] { raw->dispose(); });
        return monitor;
    });

const Provider<ClipboardPreviewCoordinator>
    clipboardPreviewCoordinatorProvider(QStringLiteral("clipboardPreviewCoordinatorProvider"), [](ProviderRef&) {
        return std::make_shared<ClipboardPreviewCoordinator>(
            [](QString) -> QCoro::Task<std::optional<VideoPreview>> { co_return std::nullopt; });
    });

const Provider<ClipboardRadarNotifier>
    clipboardRadarProvider(QStringLiteral("clipboardRadarProvider"), [](ProviderRef& ref) {
        const std::shared_ptr<ClipboardPreviewCoordinator> previews = ref.readShared(clipboardPreviewCoordinatorProvider);
        const std::shared_ptr<SettingsNotifier> settings = ref.readShared(settingsProvider);
        const std::weak_ptr<SettingsNotifier> weakSettings = settings;
        auto radar = std::make_shared<ClipboardRadarNotifier>(
            ref.readShared(clipboardMonitorServiceProvider),
            [previews](QString url) { return previews->resolve(std::move(url)); },
            [weakSettings]() -> QCoro::Task<> {
                if (const auto notifier = weakSettings.lock()) {
                    auto saving = notifier->updateAutoClipboardDetection(false);
                    co_await std::move(saving);
                }
            });
        ClipboardRadarNotifier* raw = radar.get();
        QObject::connect(settings.get(), &StateNotifierBase::stateChanged, raw, [raw, weakSettings] {
            if (const auto notifier = weakSettings.lock()) {
                raw->setEnabled(notifier->state().autoClipboardDetection);
            }
        });
        raw->setEnabled(settings->state().autoClipboardDetection);
        ref.onDispose([raw] { raw->shutdown(); });
        return radar;
    });

} // namespace korvel
