/*
 * Wires the tool services together: one ToolsEnvironment supplies the folders, network, clock,
 * timers, preferences and event sink, and the provider builders pass these on to the services they
 * make. The binary manager and the version service each get a catalog of their own, closed when
 * the provider is disposed. The update coordinator sits on top, sharing the manager and the
 * progress object with other readers of those providers. Apart from the provider wiring, the code
 * picks the catalog address and announces changes of update progress.
 */
#include "core/binaries/tool_providers.h"

#include "core/binaries/app_ytdlp_update_listener.h"
#include "core/binaries/binary_downloader.h"
#include "core/binaries/binary_manager.h"
#include "core/binaries/binary_setup_telemetry.h"
#include "core/binaries/binary_update_history.h"
#include "core/binaries/managed_tools_manifest.h"
#include "core/binaries/process_tools_environment.h"
#include "core/binaries/tool_availability_providers.h"
#include "core/binaries/tool_preferences.h"
#include "core/binaries/tool_process_runner.h"
#include "core/binaries/tools_folder.h"
#include "core/binaries/update_schedule_service.h"
#include "core/binaries/windows_signature_check.h"
#include "core/binaries/ytdlp_update_coordinator.h"
#include "core/binaries/ytdlp_version_service.h"
#include "core/config/app_constants.h"
#include "core/config/brand_config.h"
#include "core/platform/clock.h"
#include "core/platform/path_service.h"
#include "core/platform/timer_source.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/services/disk_space/storage_folder_free_space.h"
#include "core/services/notifications/notification_center_provider.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

namespace korvel {

QUrl toolsCatalogBaseUrl()
{
    const QString configured = qEnvironmentVariable("KORVEL_TOOLS_CATALOG").trimmed();
    // The value is trimmed first, so a variable holding only spaces counts as unset.
    if (configured.isEmpty())
        return QUrl(ToolsCatalogOrigin::defaultBaseUrl());
    // Only a leading slash marks a folder: /srv/catalog becomes a file URL, where QUrl alone would
    // read it as a relative URL without a scheme.
    if (configured.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(configured);
    return QUrl(configured);
}

// Needs a running QCoreApplication, which applicationDirPath depends on. The fields events and
// autoUpdate are not set here, so they keep the struct's defaults: events are dropped and
// auto-update is on.
ToolsEnvironment ToolsEnvironment::standard(const QString& supportFolder)
{
    ToolsEnvironment environment;
    environment.supportFolder =
        supportFolder.isEmpty() ? PlatformPathService().applicationSupportDirectory() : supportFolder;
    environment.legacyToolsFolder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tools"));
    environment.catalogBaseUrl = toolsCatalogBaseUrl();
    environment.network = std::make_shared<QNetworkAccessManager>();
    // http does not own the manager; environment.network does. A copy of http can send requests
    // only while some copy of that shared pointer is alive.
    environment.http.network = environment.network.get();
    environment.http.userAgent = BrandConfig::current().displayName() + QLatin1Char('/') + AppConstants::version();
    // Uses the folder resolved above rather than the parameter, which may be empty, so the
    // preferences file lands in the support folder in both cases.
    environment.preferences =
        std::make_shared<FileToolPreferences>(QDir(environment.supportFolder).filePath(QStringLiteral("tools.ini")));
    environment.clock = std::make_shared<SystemClock>();
    environment.timers = std::make_shared<QtTimerSource>();
    environment.runner = std::make_shared<QProcessToolRunner>();
    return environment;
}

void YtdlpUpdateProgress::set(const std::optional<BinaryDownloadProgress>& value)
{
    // Repeating the current value emits nothing; clearing an idle progress again, for example,
    // wakes no listener.
    if (value == m_value)
        return;
    // Stored before the signal, so a slot that reads value() sees the new state.
    m_value = value;
    Q_EMIT changed();
}

namespace {
// The tool manager's and the setup's event sink: the tools' usage events.
BinaryManager::TelemetryHook trackInto(std::shared_ptr<UsageEvents> events)
{
    // The hook owns a reference to the sink, so events can still be delivered after the
    // environment it came from is gone.
    return [events = std::move(events)](const QString& event, const QVariantMap& properties) {
        events->track(event, properties);
    };
}

// With backups on, the catalog is also given the bin folder under the support folder; with them
// off it gets no folder. The values are positional and must keep the order of the fields in
// Options.
ManagedToolsManifest::Options catalogOptions(const ToolsEnvironment& environment, bool useBackups)
{
    return {environment.http,
            environment.catalogBaseUrl,
            useBackups,
            useBackups ? std::optional(mediaToolsBinDir(environment.supportFolder)) : std::nullopt,
            std::nullopt,
            environment.clock,
            environment.timers};
}

// Work that still holds the catalog when the container goes (a fetch
// pausing before its next attempt, the callers awaiting it) ends then,
// instead of waiting for a timer that will never fire.
std::shared_ptr<ManagedToolsManifest> closedOnDispose(ProviderRef& ref, std::shared_ptr<ManagedToolsManifest> catalog)
{
    // The callback holds its own reference, so the catalog still exists for close() even when the
    // service built on it has already been released.
    ref.onDispose([catalog] { catalog->close(); });
    return catalog;
}

} // namespace

// The builders below, except the one for update progress, start from this value, so an environment
// put in its place reaches the services they make.
const Provider<ToolsEnvironment> toolsEnvironmentProvider(QStringLiteral("toolsEnvironmentProvider"),
                                                          [](ProviderRef& ref) { return processToolsEnvironment(ref); });

const Provider<WindowsSignatureCheck> windowsSignatureCheckProvider(
    QStringLiteral("windowsSignatureCheckProvider"), [](ProviderRef& ref) {
        return std::make_shared<WindowsSignatureCheck>(ref.watch(toolsEnvironmentProvider).preferences);
    });

const Provider<BinaryManager> binaryManagerProvider(QStringLiteral("binaryManagerProvider"), [](ProviderRef& ref) {
    const ToolsEnvironment& environment = ref.watch(toolsEnvironmentProvider);
    // Filled by position: a field added to or moved within BinaryManager::Options must be matched
    // here.
    BinaryManager::Options options{
        environment.supportFolder,
        environment.legacyToolsFolder,
        environment.preferences,
        closedOnDispose(ref, std::make_shared<ManagedToolsManifest>(catalogOptions(environment, true))),
        std::make_shared<BinaryDownloader>(
            BinaryDownloader::Options{environment.http, environment.timers, environment.clock}),
        environment.runner,
        environment.clock,
        environment.timers,
        std::make_shared<StorageFolderFreeSpace>(),
    };
    // Has to be set before options is moved into the manager. watchShared hands over the
    // provider's own instance, so its other users work with the same check object.
    options.signatureCheck = ref.watchShared(windowsSignatureCheckProvider);
    auto manager = std::make_shared<BinaryManager>(std::move(options));
    manager->setTelemetryHook(trackInto(environment.events));
    return manager;
});

const Provider<YtDlpVersionService> ytdlpVersionServiceProvider(QStringLiteral("ytdlpVersionServiceProvider"),
                                                                [](ProviderRef& ref) {
                                                                    const auto& environment = ref.watch(toolsEnvironmentProvider);
                                                                    // A separate catalog without backups: closing this
                                                                    // one on dispose leaves the manager's catalog open,
                                                                    // and the reverse.
                                                                    return std::make_shared<YtDlpVersionService>(
                                                                        closedOnDispose(
                                                                            ref, std::make_shared<ManagedToolsManifest>(
                                                                                     catalogOptions(environment, false))));
                                                                });

const Provider<UpdateScheduleService> updateScheduleServiceProvider(
    QStringLiteral("updateScheduleServiceProvider"), [](ProviderRef& ref) {
        const auto& environment = ref.watch(toolsEnvironmentProvider);
        return std::make_shared<UpdateScheduleService>(environment.preferences, environment.clock);
    });

const Provider<BinaryUpdateHistoryService> binaryUpdateHistoryServiceProvider(
    QStringLiteral("binaryUpdateHistoryServiceProvider"), [](ProviderRef& ref) {
        return std::make_shared<BinaryUpdateHistoryService>(ref.watch(toolsEnvironmentProvider).preferences);
    });

const Provider<YtdlpUpdateProgress> ytdlpUpdateProgressProvider(QStringLiteral("ytdlpUpdateProgressProvider"),
                                                                [](ProviderRef&) { return std::make_shared<YtdlpUpdateProgress>(); });

const Provider<YtdlpUpdateCoordinator> ytdlpUpdateCoordinatorProvider(
    QStringLiteral("ytdlpUpdateCoordinatorProvider"), [](ProviderRef& ref) {
        const auto& environment = ref.watch(toolsEnvironmentProvider);
        YtdlpUpdateCoordinator::Options options;
        options.manager = ref.watchShared(binaryManagerProvider);
        // The schedule and history are new objects, not those of the providers above; they have
        // the stored preferences in common, since both are built over the same
        // environment.preferences.
        options.schedule = std::make_shared<UpdateScheduleService>(environment.preferences, environment.clock);
        options.history = std::make_shared<BinaryUpdateHistoryService>(environment.preferences);
        options.clock = environment.clock;
        options.autoUpdate = environment.autoUpdate;
        options.events = environment.events;
        // The listener gets the very progress object that ytdlpUpdateProgressProvider gives out,
        // so what it sets there reaches everyone connected to changed(). The version and the
        // notification center are passed as a container and a provider, so this builder does not
        // itself watch them.
        options.listener = std::make_shared<AppYtdlpUpdateListener>(
            ref.watchShared(ytdlpUpdateProgressProvider),
            CurrentValue(ref.container(), binaryVersionProvider(BinaryType::ytDlp)),
            CurrentValue(ref.container(), notificationCenterServiceProvider));
        return std::make_shared<YtdlpUpdateCoordinator>(std::move(options));
    });

const Provider<BinarySetupTelemetry> binarySetupTelemetryProvider(
    QStringLiteral("binarySetupTelemetryProvider"), [](ProviderRef& ref) {
        const auto& environment = ref.watch(toolsEnvironmentProvider);
        // Setup events go through the same kind of hook as the manager's, into the same
        // UsageEvents of the environment; the flush argument is left at its default value.
        return std::make_shared<BinarySetupTelemetry>(trackInto(environment.events), BinarySetupTelemetry::Flush{}, environment.clock,
                                                      environment.timers);
    });

} // namespace korvel
