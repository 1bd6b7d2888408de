/*
 * Builds the objects behind the home link intake and wires them together through the provider
 * container. The download road's factory fills one HomeDownloadServices struct with callbacks,
 * lets bindNeighbourServices add the rest, then moves it into the road, so every binding has to be
 * made before that move. A dependency taken with watchShared rebuilds its taker when it changes,
 * while one taken with readShared does not. Many callbacks hold their notifier weakly and do
 * nothing, or answer none, once it is gone. Objects that need an orderly end register it with
 * onDispose.
 */
#include "features/url_intake/presentation/url_intake_providers.h"

#include "core/binaries/tool_availability_providers.h"
#include "core/config/brand_config.h"
#include "core/l10n/translation_lookups.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/network/connectivity_service.h"
#include "core/services/network/platform_network_monitor.h"
#include "core/services/notifications/notification_center_service.h"
#include "core/services/providers/application_service_providers.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/utils/async/detach.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/ytdlp/data/extraction_cache/extraction_cache.h"
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"
#include "features/download_runtime/data/orchestration/start_download_use_case.h"
#include "features/extraction/data/tiktok/tiktok_catalog_data_source.h"
#include "features/download_runtime/domain/runtime/playlist_context_holder.h"
#include "features/extraction/domain/usecases/extract_video_info_use_case.h"
#include "features/downloads/presentation/cookie_lease_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/download_use_case_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/downloads/presentation/extraction_history_providers.h"
#include "features/downloads/presentation/gallery_download_providers.h"
#include "features/downloads/presentation/tiktok_providers.h"
#include "features/playlists/domain/playlist_sheet_open_count.h"
#include "features/settings/data/browser_cookie_import_service.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/presentation/speed_limit_resolver.h"
#include "features/source_browse/presentation/source_browse_providers.h"
#include "features/url_intake/presentation/clipboard_monitor_service.h"
#include "features/url_intake/presentation/clipboard_preview_coordinator.h"
#include "features/url_intake/presentation/clipboard_radar_notifier.h"
#include "features/url_intake/presentation/format_defaults_writer.h"
#include "features/url_intake/presentation/download_road.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/presentation/home_intake_bindings.h"
#include "features/url_intake/presentation/tiktok_download_profile.h"
#include "features/url_intake/presentation/use_case_download_starter.h"
#include "features/url_intake/presentation/web_view_cookie_leases.h"

#include <stdexcept>

namespace korvel {

namespace {

// Takes the pointer a weak lock gave, so null is an expected input: it means the settings notifier
// is gone, and the answer is false with nothing saved.
QCoro::Task<bool> saveFormatDefaultsWith(std::shared_ptr<SettingsNotifier> settings, DownloadConfig config) {
    if (!settings) {
        co_return false;
    }
    auto saving = saveFormatOverridesAsDefaults(std::move(settings), std::move(config));
    co_return co_await std::move(saving);
}

// The notifier comes in by value so that the coroutine frame keeps it alive across the await; a
// reference could dangle if the last owner let go meanwhile. It must not be null, which callers
// make sure of by testing their lock first.
QCoro::Task<bool> cancelWith(std::shared_ptr<DownloadsNotifier> downloads, qint64 id) {
    auto cancelling = downloads->cancelDownload(id);
    co_return co_await std::move(cancelling);
}

// Serves both removals below: deleteDownload passes false for withFile and purgeDownload passes
// true, and that flag is their only difference.
QCoro::Task<bool> deleteWith(std::shared_ptr<DownloadsNotifier> downloads, qint64 id, bool withFile) {
    auto deleting = downloads->deleteDownload(id, withFile);
    co_return co_await std::move(deleting);
}

QCoro::Task<std::optional<VideoPreview>> previewWith(std::shared_ptr<ClipboardPreviewCoordinator> previews,
                                                     QString url) {
    // resolve yields a plain VideoPreview, so the optional returned here holds a value whenever
    // the task completes normally. The wrapping serves the return type alone; none is not an
    // answer callers get from this path.
    auto resolving = previews->resolve(std::move(url));
    const VideoPreview preview = co_await std::move(resolving);
    co_return preview;
}

// What the controller reaches beyond its start and extraction: the
// download commands, TikTok catalogs, light previews, analytics,
// notifications, the network and the speed limit.
void bindNeighbourServices(ProviderRef& ref, HomeDownloadServices& services) {
    // services.downloads has to be set before this function runs. From an empty pointer the weak
    // one would never lock, and cancel, delete and purge would quietly do nothing.
    const std::shared_ptr<DownloadsNotifier> downloads = services.downloads;
    const std::weak_ptr<DownloadsNotifier> weakDownloads = downloads;
    services.cancelDownload = [weakDownloads](qint64 id) -> QCoro::Task<void> {
        // Locked at call time and before the first suspension; the local shared_ptr then lives in
        // the coroutine frame. If the notifier is gone the task simply completes. The bool of
        // cancelWith is dropped here, so a caller learns that the cancel has ended, not how it
        // went.
        if (const auto notifier = weakDownloads.lock()) {
            auto cancelling = cancelWith(notifier, id);
            co_await std::move(cancelling);
        }
    };
    services.deleteDownload = [weakDownloads](qint64 id) -> QCoro::Task<void> {
        if (const auto notifier = weakDownloads.lock()) {
            auto deleting = deleteWith(notifier, id, false);
            co_await std::move(deleting);
        }
    };
    services.purgeDownload = [weakDownloads](qint64 id) -> QCoro::Task<void> {
        if (const auto notifier = weakDownloads.lock()) {
            auto deleting = deleteWith(notifier, id, true);
            co_await std::move(deleting);
        }
    };
    // Held strongly, like the gallery source and the extraction cache below: these callbacks need
    // no lock and work for as long as the services hold them.
    const std::shared_ptr<TikTokCatalogDataSource> catalogs = ref.readShared(tiktokCatalogDataSourceProvider);
    services.refreshTikTokCatalog = [catalogs](QString url, std::optional<QString> proxyUrl) {
        return catalogs->refreshInfo(std::move(url), std::move(proxyUrl));
    };
    const std::shared_ptr<GalleryDlDataSource> gallery = ref.readShared(galleryDlDataSourceProvider);
    services.rememberResolvedInfo = [gallery](QString url, GalleryDlInfo info,
                                              std::optional<QString> proxyUrl) {
        gallery->rememberResolvedInfo(url, info, proxyUrl);
    };
    services.playlistContext = ref.readShared(playlistContextHolderProvider);
    services.playlistSheets = ref.readShared(playlistSheetOpenCountProvider);
    // Asked anew on every use, never watched: the home screen keeps this
    // controller for its whole life, and a tool refresh (the first start's
    // setup installs the tools after the screen took it) must not dispose it.
    ProviderContainer& container = ref.container();
    // Three answers are possible: none while no value is in yet, false when the probe failed,
    // otherwise what the probe found. The container is captured by reference, so it has to outlive
    // every copy of this callback.
    services.ffmpegAvailable = [&container]() -> std::optional<bool> {
        const AsyncValue<bool>& ffmpeg = container.read(binaryAvailableProvider(BinaryType::ffmpeg));
        // Tested before the value, so that a failed probe counts as FFmpeg missing instead of
        // looking like one still under way.
        if (ffmpeg.error()) {
            logDownloads(LogLevel::error, QStringLiteral("Home FFmpeg availability probe failed"));
            return false;
        }
        return ffmpeg.value();
    };
    const std::shared_ptr<ExtractionCache> cache = ref.readShared(extractionCacheProvider);
    services.cachedExtraction = [cache](QString url) -> std::optional<VideoInfo> {
        // A miss gives none. On a hit only the video info is copied out; the rest of the cache
        // entry stays behind.
        const std::optional<CacheEntry> entry = cache->getEntry(url);
        return entry ? std::optional(entry->videoInfo) : std::nullopt;
    };
    services.rememberExtraction = [cache](QString url, VideoInfo info) {
        // The write runs on its own and nobody waits for it, so a lookup made right after this
        // call may still miss.
        detach(cache->set(std::move(url), std::move(info)), nullptr);
    };
    const std::shared_ptr<ClipboardPreviewCoordinator> previews =
        ref.readShared(clipboardPreviewCoordinatorProvider);
    services.fetchPreview = [previews](QString url) { return previewWith(previews, std::move(url)); };
    // Analytics and notifications are side effects of a flow: with the service gone the event is
    // dropped, and the flow goes on without an error.
    const std::weak_ptr<AnalyticsService> analytics = ref.readShared(analyticsServiceProvider);
    services.track = [analytics](QString event, QVariantMap properties) {
        if (const auto service = analytics.lock()) {
            service->track(event, properties);
        }
    };
    const std::weak_ptr<NotificationCenterService> notifications =
        ref.readShared(notificationCenterServiceProvider);
    services.notify = [notifications](QString type, QString title, QString body) {
        if (const auto center = notifications.lock()) {
            // The type travels as a string through the services struct and becomes the
            // notification enum only here.
            center->add(appNotificationTypeFromString(type), title, body);
        }
    };
    // The callback is the monitor's only owner, so the monitor lives exactly as long as the
    // callback and its copies. It sits in a shared_ptr, which a copied callback can share.
    const auto monitor = std::make_shared<PlatformNetworkMonitor>(std::make_shared<QtConnectivityService>());
    services.isWifi = [monitor] { return monitor->isWifi(); };
    const std::weak_ptr<SettingsNotifier> settings = ref.readShared(settingsProvider);
    const std::shared_ptr<const Clock> clock = ref.readShared(clockProvider);
    // Worked out on each call from the current settings and the clock, so a limit that depends on
    // the time of day is not frozen at the moment of binding. None is also the answer when the
    // settings notifier is gone.
    services.speedLimitBytes = [settings, clock]() -> std::optional<qint64> {
        const auto notifier = settings.lock();
        return notifier ? resolveSpeedLimitBytesAt(notifier->state(), *clock) : std::nullopt;
    };
    services.saveFormatDefaults = [settings](DownloadConfig config) {
        // The lock may give null, which saveFormatDefaultsWith turns into false; no test is needed
        // here.
        return saveFormatDefaultsWith(settings.lock(), std::move(config));
    };
    const std::weak_ptr<TikTokDownloadProfileNotifier> profile =
        ref.readShared(tiktokDownloadProfileProvider);
    // Copies the options out at the time of the call, so a start keeps the profile it began with
    // even if the user applies another one later.
    services.tiktokDownloadProfile = [profile]() -> std::optional<TikTokDownloadOptions> {
        const auto notifier = profile.lock();
        return notifier ? std::optional(notifier->options()) : std::nullopt;
    };
}

} // namespace

const Provider<TikTokDownloadProfileRepository> tiktokDownloadProfileRepositoryProvider(
    QStringLiteral("tiktokDownloadProfileRepositoryProvider"), [](ProviderRef& ref) {
        std::shared_ptr<PreferenceStore> store;
        // Only std::logic_error and types derived from it lead to the run without a store; any
        // other failure of the read still leaves this factory as an exception.
        try {
            store = ref.readShared(sharedPreferencesProvider);
        } catch (const std::logic_error&) {
            // Never set up: the profile lives for this run only.
        }
        return std::make_shared<TikTokDownloadProfileRepository>(store);
    });

const Provider<TikTokDownloadProfileNotifier>
    tiktokDownloadProfileProvider(QStringLiteral("tiktokDownloadProfileProvider"), [](ProviderRef& ref) {
        // Watched, so a rebuilt repository brings a new notifier with it rather than leaving one
        // that writes through the old store.
        return std::make_shared<TikTokDownloadProfileNotifier>(
            ref.watchShared(tiktokDownloadProfileRepositoryProvider));
    });

const Provider<HomeDownloadPrompter> homeDownloadPrompterProvider(QStringLiteral("homeDownloadPrompterProvider"),
                                                                  [](ProviderRef&) {
                                                                      return std::make_shared<HomeDownloadPrompter>();
                                                                  });

const Provider<DownloadRoad> downloadRoadProvider(QStringLiteral("downloadRoadProvider"), [](ProviderRef& ref) {
        // These three are watched: if one is rebuilt, the road is disposed and built again around
        // the new one. What is only read further down may change without ending the road and the
        // flows running on it.
        const std::shared_ptr<StartDownloadUseCase> starter = ref.watchShared(startDownloadUseCaseProvider);
        const std::shared_ptr<ExtractVideoInfoUseCase> extractor = ref.watchShared(extractVideoInfoUseCaseProvider);
        const std::shared_ptr<DownloadRepositoryImpl> repository = ref.watchShared(downloadRepositoryProvider);

        HomeDownloadServices services;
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
        ProviderContainer& container = ref.container();
        // The settings bindings and several callbacks below are given the container itself, so
        // that they can look things up when called. It therefore has to outlive the road.
        bindHomeIntakeSettings(services, container);
        // Read anew on every use: signing in rebuilds the factory with fresh adapters.
        services.sourceProbeFactory = [&container] { return readSourceProbeCoordinatorFactory(container); };
        // Dropping the provider's factory takes effect because sourceProbeFactory goes back to the
        // container on every call and keeps no copy of its own.
        services.invalidateSourceProbeFactory = [&container] {
            container.invalidate(sourceProbeCoordinatorFactoryProvider);
        };
        const std::shared_ptr<DownloadHistoryHandoff> handoff = ref.readShared(downloadHistoryHandoffProvider);
        // Looked at once, while the road is being built. The shared holder has to be filled before
        // then; an empty one leaves synchronizeHistoryForHandoff unset.
        if (*handoff) {
            services.synchronizeHistoryForHandoff = *handoff;
        }
        // Shared with the library services, so they can tell after a suspension that the road was
        // disposed while they waited. The dispose handler below sets it to false.
        const auto mounted = std::make_shared<bool>(true);
        // For other brands library stays null. Start code such as UrlFieldStart branches on that:
        // with a library it reads the library's destination, without one it has the save folder
        // checked.
        if (BrandConfig::current().offersLibraryDestinations()) {
            services.library = homeLibraryServicesFor(container, mounted);
        }
        services.breaker = ref.readShared(circuitBreakerProvider);
        services.timers = ref.readShared(timerSourceProvider);
        services.urlFieldError = ref.watchShared(urlFieldErrorProvider);
        services.tr = l10n::translationLookup();
        services.format = l10n::namedTranslationLookup();
        services.log = logDownloads;
        const std::weak_ptr<ClipboardRadarNotifier> radar = ref.readShared(clipboardRadarProvider);
        services.radarPreview = [radar]() -> std::optional<VideoPreview> {
            const auto notifier = radar.lock();
            // The conditional covers the whole && test: a radar that is gone and a preview without
            // rich info both give none, so a bare preview is not passed on as a result.
            return notifier && notifier->state().hasRichInfo() ? notifier->state().preview : std::nullopt;
        };
        // Has to follow the assignment of services.downloads, which it reads, and come before the
        // services are moved into the road.
        bindNeighbourServices(ref, services);
        auto cookies =
            std::make_shared<WebViewCookieLeases>(container, ref.readShared(browserCookieImportServiceProvider));
        auto road = std::make_shared<DownloadRoad>(std::move(services), std::make_shared<UseCaseDownloadStarter>(starter),
                                                   std::move(cookies), ref.watchShared(homeDownloadPrompterProvider));
        // A raw pointer, because a shared one inside the road's own dispose handler would make the
        // road help to keep itself alive.
        DownloadRoad* raw = road.get();
        // The flag goes down first, so anything that dispose() wakes or ends already sees the road
        // as unmounted.
        ref.onDispose([raw, mounted] {
            *mounted = false;
            raw->dispose();
        });
        return road;
    });

const Provider<HomeDownloadController>
    homeDownloadControllerProvider(QStringLiteral("homeDownloadControllerProvider"), [](ProviderRef& ref) {
        // The prompter is the same instance the road was given, since both take it from one
        // provider. A dialog handler set on it therefore serves the road's questions as well as
        // the controller's.
        auto controller = std::make_shared<HomeDownloadController>(ref.watchShared(downloadRoadProvider),
                                                                   ref.watchShared(homeDownloadPrompterProvider));
        HomeDownloadController* raw = controller.get();
        // Ends the controller itself; the road has a dispose handler of its own in its provider.
        ref.onDispose([raw] { raw->dispose(); });
        return controller;
    });

const Provider<DownloadHistoryHandoff> downloadHistoryHandoffProvider(QStringLiteral("downloadHistoryHandoffProvider"),
                                                                      [](ProviderRef&) {
                                                                          return std::make_shared<DownloadHistoryHandoff>();
                                                                      });

const Provider<UrlFieldErrorNotifier> urlFieldErrorProvider(QStringLiteral("urlFieldErrorProvider"),
                                                             [](ProviderRef&) {
                                                                 // One notifier for everyone who asks this provider,
                                                                 // so an error the road puts under the field is the
                                                                 // one its other readers see.
                                                                 return std::make_shared<UrlFieldErrorNotifier>();
                                                             });

const Provider<ClipboardMonitorService>
    clipboardMonitorServiceProvider(QStringLiteral("clipboardMonitorServiceProvider"), [](ProviderRef& ref) {
        // The monitor owns its clipboard source outright, while the clock is shared with the rest
        // of the application.
        auto monitor =
            std::make_shared<ClipboardMonitorService>(std::make_unique<QtClipboardSource>(), ref.readShared(clockProvider));
        ClipboardMonitorService* raw = monitor.get();
        ref.onDispose([raw] { raw->dispose(); });
        return monitor;
    });

const Provider<ClipboardPreviewCoordinator>
    clipboardPreviewCoordinatorProvider(QStringLiteral("clipboardPreviewCoordinatorProvider"), [](ProviderRef&) {
        // The fetch given here answers none for every URL, so a preview that resolve returns is
        // made up without anything fetched by this callback.
        return std::make_shared<ClipboardPreviewCoordinator>(
            [](QString) -> QCoro::Task<std::optional<VideoPreview>> { co_return std::nullopt; });
    });

const Provider<ClipboardRadarNotifier>
    clipboardRadarProvider(QStringLiteral("clipboardRadarProvider"), [](ProviderRef& ref) {
        // The same coordinator that serves services.fetchPreview, so the radar and the road
        // resolve their previews in one place.
        const std::shared_ptr<ClipboardPreviewCoordinator> previews = ref.readShared(clipboardPreviewCoordinatorProvider);
        const std::shared_ptr<SettingsNotifier> settings = ref.readShared(settingsProvider);
        const std::weak_ptr<SettingsNotifier> weakSettings = settings;
        auto radar = std::make_shared<ClipboardRadarNotifier>(
            ref.readShared(clipboardMonitorServiceProvider),
            [previews](QString url) { return previews->resolve(std::move(url)); },
            [weakSettings]() -> QCoro::Task<> {
                // Turns the stored setting off rather than only the radar, so that detection stays
                // off and other readers of the setting see it too. The resulting state change
                // comes back through the connection below.
                if (const auto notifier = weakSettings.lock()) {
                    auto saving = notifier->set(Settings::autoClipboardDetection, false);
                    co_await std::move(saving);
                }
            });
        ClipboardRadarNotifier* raw = radar.get();
        // The radar is the context object, so Qt drops the connection when it is destroyed and raw
        // cannot dangle here. The settings are captured weakly because the notifier's own
        // connection would otherwise keep it alive.
        QObject::connect(settings.get(), &StateNotifierBase::stateChanged, raw, [raw, weakSettings] {
            if (const auto notifier = weakSettings.lock()) {
                raw->setEnabled(notifier->state().autoClipboardDetection);
            }
        });
        // The signal reports later changes only, so the current value is applied once by hand;
        // without this the radar would ignore the stored setting until some setting changed.
        raw->setEnabled(settings->state().autoClipboardDetection);
        ref.onDispose([raw] { raw->shutdown(); });
        return radar;
    });

} // namespace korvel
