/*
 * Collects the collaborators a DownloadRoad works with into one DownloadRoadPorts value. Some
 * ports are objects taken straight from providers, some are small adapters made here around them,
 * and three are parts linked in by the URL intake. The adapters let the road work against
 * interfaces such as TikTokCatalogs and IntakeTexts instead of the extraction sources and
 * translation lookups. The library services come last and are added for brands that offer library
 * destinations.
 */
#include "features/download_submission/wiring/download_road_ports.h"

#include "core/binaries/tool_availability_providers.h"
#include "core/config/brand_config.h"
#include "core/l10n/translation_lookups.h"
#include "core/network/connectivity_service.h"
#include "core/network/platform_network_monitor.h"
#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/download_runtime/data/orchestration/start_download_use_case.h"
#include "features/download_runtime/domain/runtime/download_removals.h"
#include "features/download_runtime/wiring/cookie_lease_providers.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/download_runtime/wiring/download_removal_providers.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/download_runtime/wiring/download_use_case_providers.h"
#include "features/extraction/wiring/gallery_dl_providers.h"
#include "features/extraction/wiring/tiktok_providers.h"
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"
#include "features/extraction/data/tiktok/tiktok_catalog_data_source.h"
#include "features/extraction/wiring/extraction_service_provider.h"
#include "features/settings/domain/browser_cookie_source.h"
#include "features/settings/presentation/settings_providers.h"
#include "core/utils/format/formatters.h"
#include "features/download_submission/data/app_intake_reports.h"
#include "features/download_submission/data/download_road.h"
#include "features/download_submission/data/machine_download_environment.h"
#include "features/download_submission/data/store_download_rows.h"
#include "features/download_submission/data/web_view_cookie_leases.h"
#include "features/download_submission/wiring/home_library_bindings.h"
#include "core/providers/required_linked_part.h"
#include "features/download_submission/domain/home_download_road.h"
#include "features/vault/wiring/dialog_vault_download_outputs.h"
#include "features/extraction/wiring/extraction_history_port_provider.h"

namespace korvel {

namespace {

// Joins two sources behind one interface: fresh catalogs come from the TikTok source, and
// remembered ones go to the gallery source. The two calls are not linked here, so a caller that
// wants a refreshed catalog remembered passes it to remember itself.
class GalleryTikTokCatalogs final : public TikTokCatalogs {
public:
    GalleryTikTokCatalogs(std::shared_ptr<TikTokCatalogDataSource> catalogs, std::shared_ptr<GalleryDlDataSource> gallery)
        : m_catalogs(std::move(catalogs)), m_gallery(std::move(gallery)) {}

    QCoro::Task<GalleryDlInfo> refresh(QString url, std::optional<QString> proxyUrl) override {
        // There is no co_await here: the caller awaits the data source's own task.
        return m_catalogs->refreshInfo(std::move(url), std::move(proxyUrl));
    }
    void remember(QString url, GalleryDlInfo catalog, std::optional<QString> proxyUrl) override {
        m_gallery->rememberResolvedInfo(url, catalog, proxyUrl);
    }

private:
    std::shared_ptr<TikTokCatalogDataSource> m_catalogs;
    std::shared_ptr<GalleryDlDataSource> m_gallery;
};

// Both lookups are fetched once, when the object is made, and used for every later text. The map
// given to format is keyed by argument name, so the order of its entries carries no meaning.
class AppIntakeTexts final : public IntakeTexts {
public:
    QString translate(const QString& key) const override { return m_translate(key); }
    QString format(const QString& key, const QMap<QString, QString>& arguments) const override {
        return m_format(key, arguments);
    }

private:
    TextLookup m_translate = l10n::translationLookup();
    NamedTextLookup m_format = l10n::namedTranslationLookup();
};

} // namespace

// The ffmpeg availability goes in as a CurrentValue, so it is looked up when asked and not fixed
// at this moment; the path service is read once, now. Each call makes a new environment with its
// own network monitor.
std::shared_ptr<DownloadEnvironment> machineDownloadEnvironment(ProviderContainer& container) {
    return std::make_shared<MachineDownloadEnvironment>(
        CurrentValue(container, binaryAvailableProvider(BinaryType::ffmpeg)), container.readShared(pathServiceProvider),
        std::make_shared<PlatformNetworkMonitor>(std::make_shared<QtConnectivityService>()));
}

DownloadRoadPorts downloadRoadPortsFrom(ProviderRef& ref) {
    ProviderContainer& container = ref.container();
    DownloadRoadPorts ports;
    ports.starter = ref.watchShared(startDownloadUseCaseProvider);
    // One adapter over the fresh leases and the browser cookie source serves as the cookies port.
    // Leased extraction takes this same port from the road, so a change here reaches it too.
    ports.cookies = std::make_shared<WebViewCookieLeases>(ref.watchShared(freshCookieLeasesProvider),
                                                          ref.readShared(browserCookieSourceProvider));
    // The road asks nobody: its notices, its previews and what it reads of the
    // settings are the parts the URL intake links in.
    ports.notices = requiredLinkedPart<StartNotices>(ref, "StartNotices");
    ports.extraction = ref.watchShared(extractionServiceProvider);
    ports.history = ref.watchShared(extractionHistoryPortProvider);
    ports.queue = ref.watchShared(downloadQueueProvider);
    // The removals come before the repository here, the reverse of StoreLegacyRows in the
    // companion inbox wiring.
    ports.rows = std::make_shared<StoreDownloadRows>(ref.watchShared(downloadRemovalsProvider),
                                                     ref.watchShared(downloadRepositoryProvider));
    ports.settings = requiredLinkedPart<IntakeSettings>(ref, "IntakeSettings");
    ports.proxy = ref.readShared(proxySnapshotResolverProvider);
    ports.previews = requiredLinkedPart<MediaPreviews>(ref, "MediaPreviews");
    ports.reports = std::make_shared<AppIntakeReports>(ref.readShared(analyticsServiceProvider),
                                                       ref.readShared(notificationCenterServiceProvider));
    ports.texts = std::make_shared<AppIntakeTexts>();
    ports.environment = machineDownloadEnvironment(container);
    ports.catalogs = std::make_shared<GalleryTikTokCatalogs>(ref.readShared(tiktokCatalogDataSourceProvider),
                                                             ref.readShared(galleryDlDataSourceProvider));
    ports.breaker = ref.readShared(circuitBreakerProvider);
    ports.timers = ref.readShared(timerSourceProvider);
    ports.vault = ref.readShared(vault::vaultDownloadOutputsProvider);
    // The referer holder also serves as the formats port.
    ports.formats = ref.readShared(downloadRefererHolderProvider);
    // For other brands library keeps its initial value, so users of the ports must allow for a
    // road without library services. Passing ref.lifetime() bounds the services by the life of
    // this provider's value.
    if (BrandConfig::current().offersLibraryDestinations()) {
        ports.library = homeLibraryServicesFor(container, ref.lifetime());
    }
    return ports;
}

} // namespace korvel
