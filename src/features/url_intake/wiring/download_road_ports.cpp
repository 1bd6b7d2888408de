/*
 * Fits the app's services to the ports that the download road and the home intake work through.
 * Small adapter classes each wrap one or two services, and downloadRoadPortsFrom() and
 * homeIntakePortsFrom() gather them into port sets. How a service is taken matters as much as
 * which one: some are watched, some read once, some looked up again on each use through
 * CurrentValue, and some held weakly so that the ports do not keep them alive. Changing one kind
 * of access for another changes when the ports are rebuilt and how long a service lives.
 */
#include "features/url_intake/wiring/download_road_ports.h"

#include "core/binaries/tool_availability_providers.h"
#include "core/config/brand_config.h"
#include "core/l10n/translation_lookups.h"
#include "core/network/connectivity_service.h"
#include "core/network/platform_network_monitor.h"
#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/notifications/notification_center_service.h"
#include "core/ui/main_window_host.h"
#include "core/services/providers/application_service_providers.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/orchestration/start_download_use_case.h"
#include "features/download_runtime/domain/runtime/playlist_context_holder.h"
#include "features/download_runtime/domain/runtime/download_removals.h"
#include "features/download_runtime/wiring/cookie_lease_providers.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/download_runtime/wiring/download_removal_providers.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/download_runtime/data/run_sources/download_runtime_log.h"
#include "features/download_runtime/wiring/download_use_case_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/extraction/wiring/gallery_dl_providers.h"
#include "features/extraction/wiring/tiktok_providers.h"
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"
#include "features/extraction/data/tiktok/tiktok_catalog_data_source.h"
#include "features/extraction/wiring/extraction_service_provider.h"
#include "features/playlists/domain/playlist_sheet_open_count.h"
#include "features/settings/domain/browser_cookie_source.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/source_browse/wiring/probes/source_browse_providers.h"
#include "features/url_intake/data/clipboard_preview_coordinator.h"
#include "features/url_intake/data/download_road.h"
#include "features/url_intake/data/web_view_cookie_leases.h"
#include "features/url_intake/presentation/clipboard_radar_notifier.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/presentation/snack_bar_notices.h"
#include "features/url_intake/wiring/home_intake_bindings.h"
#include "features/url_intake/wiring/url_intake_providers.h"
#include "features/vault/wiring/dialog_vault_download_outputs.h"
#include "features/extraction/data/extraction_history/extraction_history_port_provider.h"

namespace korvel {

namespace {

// The two halves of this port belong to different data sources: refreshing asks the catalog
// source, while a catalog to be kept is handed to the gallery source. refresh() does not call
// remember() itself, so a caller that wants the result kept there passes it on, with the URL and
// proxy it belongs to.
class GalleryTikTokCatalogs final : public TikTokCatalogs {
public:
    GalleryTikTokCatalogs(std::shared_ptr<TikTokCatalogDataSource> catalogs, std::shared_ptr<GalleryDlDataSource> gallery)
        : m_catalogs(std::move(catalogs)), m_gallery(std::move(gallery)) {}

    QCoro::Task<GalleryDlInfo> refresh(QString url, std::optional<QString> proxyUrl) override {
        return m_catalogs->refreshInfo(std::move(url), std::move(proxyUrl));
    }
    void remember(QString url, GalleryDlInfo catalog, std::optional<QString> proxyUrl) override {
        m_gallery->rememberResolvedInfo(url, catalog, proxyUrl);
    }

private:
    std::shared_ptr<TikTokCatalogDataSource> m_catalogs;
    std::shared_ptr<GalleryDlDataSource> m_gallery;
};

// Rows a start writes itself go to the store; cancelling and removing them
// go to the container's removals, which clear what the rows leave behind.
class StoreDownloadRows final : public DownloadRowCommands {
public:
    // Both collaborators are shared, so they live at least as long as this adapter.
    StoreDownloadRows(std::shared_ptr<DownloadRemovals> removals, std::shared_ptr<DownloadRepositoryImpl> repository)
        : m_removals(std::move(removals)), m_repository(std::move(repository)) {}

    QCoro::Task<Result<DownloadEntity>> create(NewDownload row) override {
        return m_repository->createDownload(std::move(row));
    }
    // remove() and purge() run the same removal and differ only in the flag, false here and true
    // for purge(). settle() awaits the outcome and drops its bool, so callers of these three learn
    // when the work has ended but not whether it succeeded.
    QCoro::Task<void> remove(qint64 id) override { return settle(m_removals->remove(id, false)); }
    QCoro::Task<void> cancel(qint64 id) override { return settle(m_removals->cancel(id)); }
    QCoro::Task<void> purge(qint64 id) override { return settle(m_removals->remove(id, true)); }
    QCoro::Task<void> enrichMetadata(qint64 id, std::optional<QString> title, std::optional<QString> thumbnail,
                                     std::optional<QString> uploader) override {
        return enrichWith(m_repository, id, std::move(title), std::move(thumbnail), std::move(uploader));
    }

private:
    // The removals log and show their own failures.
    static QCoro::Task<void> settle(QCoro::Task<bool> removal) { co_await std::move(removal); }
    // Static, with the repository passed by value, so that the coroutine frame holds its own share
    // of it. A member coroutine would reach m_repository through this, which may be gone by the
    // time a suspended write resumes. The texts are parameters for the same reason: they stay in
    // the frame until the write has ended.
    static QCoro::Task<void> enrichWith(std::shared_ptr<DownloadRepositoryImpl> repository, qint64 id,
                                        std::optional<QString> title, std::optional<QString> thumbnail,
                                        std::optional<QString> uploader) {
        auto writing = repository->updateDownloadMetadata(id, title, thumbnail, uploader);
        co_await std::move(writing);
    }

    std::shared_ptr<DownloadRemovals> m_removals;
    std::shared_ptr<DownloadRepositoryImpl> m_repository;
};

// Offers two ways to a preview: fetch() resolves a URL and may take time, while radar() answers at
// once from what the clipboard radar already holds. The coordinator is owned jointly, the radar
// only observed.
class ClipboardMediaPreviews final : public MediaPreviews {
public:
    ClipboardMediaPreviews(std::shared_ptr<ClipboardPreviewCoordinator> previews, std::weak_ptr<ClipboardRadarNotifier> radar)
        : m_previews(std::move(previews)), m_radar(std::move(radar)) {}

    // Despite the optional in its type, fetch() does not answer with none: a resolved preview is
    // wrapped, and a failure reaches the awaiting caller as an exception.
    QCoro::Task<std::optional<VideoPreview>> fetch(QString url) override { return fetchWith(m_previews, std::move(url)); }
    std::optional<VideoPreview> radar() const override {
        // One lock covers both reads of the state, so the notifier cannot vanish between the check
        // and the copy. A notifier that is gone and a state without rich info both give none.
        const auto notifier = m_radar.lock();
        return notifier && notifier->state().hasRichInfo() ? notifier->state().preview : std::nullopt;
    }

private:
    // The coordinator comes in by value, so a running resolve keeps it alive even if this adapter
    // is destroyed meanwhile.
    static QCoro::Task<std::optional<VideoPreview>> fetchWith(std::shared_ptr<ClipboardPreviewCoordinator> previews,
                                                              QString url) {
        auto resolving = previews->resolve(std::move(url));
        const VideoPreview preview = co_await std::move(resolving);
        co_return preview;
    }

    std::shared_ptr<ClipboardPreviewCoordinator> m_previews;
    std::weak_ptr<ClipboardRadarNotifier> m_radar;
};

// Both services are held weakly: a report that arrives after its service has gone is dropped in
// silence, which lets a late download step report without checking first. Log lines depend on
// neither service and go to the download log directly.
class AppIntakeReports final : public IntakeReports {
public:
    AppIntakeReports(std::weak_ptr<AnalyticsService> analytics, std::weak_ptr<NotificationCenterService> notifications)
        : m_analytics(std::move(analytics)), m_notifications(std::move(notifications)) {}

    void track(const QString& event, const QVariantMap& properties) override {
        if (const auto service = m_analytics.lock()) {
            service->track(event, properties);
        }
    }
    void notify(const QString& type, const QString& title, const QString& body) override {
        if (const auto center = m_notifications.lock()) {
            // The port names notification types as text, so the conversion to the app's own type
            // happens here, at the edge.
            center->add(appNotificationTypeFromString(type), title, body);
        }
    }
    void log(LogLevel level, const QString& line) override { logDownloads(level, line); }

private:
    std::weak_ptr<AnalyticsService> m_analytics;
    std::weak_ptr<NotificationCenterService> m_notifications;
};

class AppIntakeTexts final : public IntakeTexts {
public:
    QString translate(const QString& key) const override { return m_translate(key); }
    QString format(const QString& key, const QMap<QString, QString>& arguments) const override {
        return m_format(key, arguments);
    }

private:
    // Both lookups are obtained once, when the object is built, and then called for each text.
    TextLookup m_translate = l10n::translationLookup();
    NamedTextLookup m_format = l10n::namedTranslationLookup();
};

// Asked anew on every use, never watched: the home screen keeps its
// controller for its whole life, and a tool refresh (the first start's setup
// installs the tools after the screen took it) must not dispose it.
class MachineDownloadEnvironment final : public DownloadEnvironment {
public:
    // The FFmpeg state comes as a CurrentValue to be asked later, while the path service is a
    // fixed instance for the life of this object.
    MachineDownloadEnvironment(CurrentValue<AsyncValue<bool>> ffmpeg,
                               std::shared_ptr<const PathService> paths)
        : m_ffmpeg(std::move(ffmpeg))
        , m_paths(std::move(paths))
        , m_network(std::make_shared<PlatformNetworkMonitor>(std::make_shared<QtConnectivityService>())) {}

    QCoro::Task<bool> isWifi() override { return m_network->isWifi(); }
    // A failed probe counts as a definite false, not as unknown, and is logged on each call that
    // meets it. The error is tested before the value, so a failure wins even if a value is present
    // as well.
    std::optional<bool> ffmpegAvailable() const override {
        const AsyncValue<bool>& ffmpeg = *m_ffmpeg();
        if (ffmpeg.error()) {
            logDownloads(LogLevel::error, QStringLiteral("Home FFmpeg availability probe failed"));
            return false;
        }
        return ffmpeg.value();
    }
    // The reference is guaranteed only while this environment lives, so callers should not store
    // it beyond that.
    const PathService& paths() const override { return *m_paths; }

private:
    CurrentValue<AsyncValue<bool>> m_ffmpeg;
    std::shared_ptr<const PathService> m_paths;
    // Built by the constructor over its own connectivity service instead of being taken from the
    // container, so each environment has a monitor of its own.
    std::shared_ptr<PlatformNetworkMonitor> m_network;
};

// Read anew on every use: signing in rebuilds the factory with fresh adapters.
class ContainerSourceProbes final : public SourceProbes {
public:
    explicit ContainerSourceProbes(
        CurrentValue<AsyncValue<std::shared_ptr<SourceProbeCoordinatorFactory>>> factory)
        : m_factory(std::move(factory)) {}

    // The current value is read once, before the wait, and kept in the frame until its future
    // resolves. A call that is already waiting therefore stays with the factory state it started
    // from, and a change made meanwhile is seen by the next call. An error in the future reaches
    // the caller through the await.
    QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>> factory() override {
        const auto value = m_factory();
        auto waiting = value->future();
        co_return co_await std::move(waiting);
    }
    // Acts on the same CurrentValue that factory() reads, so both always concern the same
    // provider.
    void invalidate() override { m_factory.invalidate(); }

private:
    CurrentValue<AsyncValue<std::shared_ptr<SourceProbeCoordinatorFactory>>> m_factory;
};

// The capture popup hears of its direct downloads from its own coordinator,
// which starts them; the home flows have nothing to add.
class CoordinatorOwnedCapturePopup final : public CapturePopupReports {
public:
    // A coroutine that finishes at once, so callers can await it like a real report.
    QCoro::Task<void> setActionResult(PopupActionResult) override { co_return; }
    void registerPopupOriginatedDownloadId(QString, qint64) override {}
    void registerPopupStartFailure(QString) override {}
    void allowDownloadRetry(QString) override {}
};

} // namespace

// Takes the container instead of a ProviderRef, so nothing in here can be watched on behalf of the
// caller. FFmpeg availability is wrapped for later lookups; the path service is read right away.
std::shared_ptr<DownloadEnvironment> machineDownloadEnvironment(ProviderContainer& container) {
    return std::make_shared<MachineDownloadEnvironment>(
        CurrentValue(container, binaryAvailableProvider(BinaryType::ffmpeg)),
        container.readShared(pathServiceProvider));
}

// Services taken with watchShared tie the caller's provider to them, so a change there reaches the
// ports by a rebuild. Those taken with readShared are picked up as they are now and do not cause
// one. Moving a service from one group to the other therefore changes the lifetime of everything
// built on these ports.
DownloadRoadPorts downloadRoadPortsFrom(ProviderRef& ref) {
    ProviderContainer& container = ref.container();
    DownloadRoadPorts ports;
    ports.starter = ref.watchShared(startDownloadUseCaseProvider);
    // The two sources are taken differently: the leases are watched, the browser cookie source is
    // only read.
    ports.cookies = std::make_shared<WebViewCookieLeases>(ref.watchShared(freshCookieLeasesProvider),
                                                          ref.readShared(browserCookieSourceProvider));
    // The road asks nobody: its notices go straight to the window's snack bar.
    ports.notices = std::make_shared<SnackBarNotices>(ref.readShared(mainWindowHostProvider));
    ports.extraction = ref.watchShared(extractionServiceProvider);
    ports.history = ref.watchShared(extractionHistoryPortProvider);
    ports.queue = ref.watchShared(downloadQueueProvider);
    // Removals and repository are both watched, so the adapter is built anew together with the
    // ports and does not mix an old one with a new one.
    ports.rows = std::make_shared<StoreDownloadRows>(ref.watchShared(downloadRemovalsProvider),
                                                     ref.watchShared(downloadRepositoryProvider));
    ports.settings = containerIntakeSettings(container);
    // The radar is read as a shared pointer but stored weakly by the adapter, so these ports do
    // not prolong its life. The same holds for both services of the reports below.
    ports.previews = std::make_shared<ClipboardMediaPreviews>(ref.readShared(clipboardPreviewCoordinatorProvider),
                                                              ref.readShared(clipboardRadarProvider));
    ports.reports = std::make_shared<AppIntakeReports>(ref.readShared(analyticsServiceProvider),
                                                       ref.readShared(notificationCenterServiceProvider));
    ports.texts = std::make_shared<AppIntakeTexts>();
    // Passing the container keeps FFmpeg availability out of the watched set: a finished tool
    // setup shows at the next question and leaves these ports in place.
    ports.environment = machineDownloadEnvironment(container);
    ports.catalogs = std::make_shared<GalleryTikTokCatalogs>(ref.readShared(tiktokCatalogDataSourceProvider),
                                                             ref.readShared(galleryDlDataSourceProvider));
    ports.breaker = ref.readShared(circuitBreakerProvider);
    ports.timers = ref.readShared(timerSourceProvider);
    ports.vault = ref.readShared(vault::vaultDownloadOutputsProvider);
    // For a brand without library destinations this port is left unset, so code that uses it must
    // allow for that. The services also receive the lifetime of this ref, not just the container.
    if (BrandConfig::current().offersLibraryDestinations()) {
        ports.library = homeLibraryServicesFor(container, ref.lifetime());
    }
    return ports;
}

// Collects what the home flows need beyond the download road, by the same split between watched
// and read services.
HomeIntakePorts homeIntakePortsFrom(ProviderRef& ref) {
    HomeIntakePorts ports;
    ports.downloads = ref.watchShared(downloadsNotifierProvider);
    ports.extraction = ref.watchShared(extractionProvider);
    ports.urlFieldError = ref.watchShared(urlFieldErrorProvider);
    // Wrapped instead of watched, so a factory rebuilt at sign-in is found at the next probe
    // without rebuilding the home intake.
    ports.sourceProbes = std::make_shared<ContainerSourceProbes>(
        CurrentValue(ref.container(), sourceProbeCoordinatorFactoryProvider));
    ports.capturePopup = std::make_shared<CoordinatorOwnedCapturePopup>();
    // The sheet count and the playlist contexts are read, not watched, so these two lines add no
    // reason for a rebuild.
    ports.playlistSheets = ref.readShared(playlistSheetOpenCountProvider);
    ports.playlistContexts = ref.readShared(playlistContextHolderProvider);
    return ports;
}

} // namespace korvel
