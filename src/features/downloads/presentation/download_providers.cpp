/*
 * Wires the downloads together: each provider builds one service from others, and the helper
 * classes adapt those services to the interfaces the rest of the program calls. A user's command
 * enters through UseCaseDownloadCommands and ends in the control operations, which hold the
 * yt-dlp, native and gallery routes. Runs on these routes share one repository, and the yt-dlp and
 * native ones also the timers and the progress throttle. Services a process may lack, such as the
 * backend or the notification centre, are looked up inside a try block; a failed lookup is logged
 * and turns off that extra, not the downloads.
 */
#include "features/downloads/presentation/download_providers.h"
#include "core/navigation/download_detail_requests.h"
#include "core/navigation/navigation_notifier.h"
#include "core/services/notifications/notification_service_provider.h"
#include "core/services/providers/backend_client_providers.h"
#include "core/ui/main_window_host.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/downloads/presentation/desktop_download_notifications.h"
#include "features/downloads/presentation/download_thumbnail_providers.h"
#include "features/downloads/presentation/subtitles_skipped_notice.h"

#include "core/config/brand_config.h"
#include "core/errors/app_exception.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/linked_part.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "features/download_runtime/data/download_store/download_network_probe.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/download_store/download_vault_reservations.h"
#include "features/download_runtime/data/download_store/native_daemon_ownership_service.h"
#include "features/download_runtime/domain/runtime/dispatch_policies.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "features/download_runtime/domain/runtime/download_slot_admission_service.h"
#include "features/download_runtime/domain/runtime/progress_write_throttle.h"
#include "features/extraction/wiring/extraction_use_case_provider.h"
#include "features/downloads/presentation/extraction_notifier.h"
#include "features/extraction/domain/usecases/extract_video_info_use_case.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/download_runtime/domain/runtime/download_list_filters.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/presentation/settings_providers.h"

#include "bridge/engine_lib.h"
#include "core/logging/app_logger.h"
#include "core/network/proxy_url.h"
#include "features/download_runtime/data/direct_download/download_native_datasource.h"
#include "features/media_output/domain/media_output_progress.h"
#include "features/media_output/data/media_output_providers.h"
#include "features/download_runtime/data/orchestration/ytdlp_engine_bindings.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_engine.h"
#include "features/download_runtime/data/orchestration/workspace_startup_checkpoints.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"
#include "features/download_runtime/data/orchestration_control/native_direct_download_route.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/download_runtime/domain/runtime/file_integrity_service.h"
#include "features/download_runtime/wiring/download_launcher_providers.h"
#include "features/downloads/presentation/gallery_route_providers.h"
#include "features/download_runtime/data/orchestration/gallery_download_route.h"

#include "core/database/database_provider.h"
#include "core/logging/pii_scrubber.h"
#include "core/network/backend_providers.h"
#include "core/network/error_reporter_service.h"
#include "core/services/backend/backend_service.h"
#include "core/utils/async/detach.h"
#include "features/media_output/data/engine_step_stats.h"
#include "features/downloads/presentation/download_telemetry.h"
#include "core/l10n/app_localizations.h"
#include "features/download_runtime/data/orchestration_control/download_command_use_cases.h"
#include "features/download_runtime/data/orchestration_control/startup_recovery.h"
#include "features/download_runtime/data/files/batch_file_operations_service.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/notifications/notification_center_service.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "features/downloads/presentation/rating_trigger.h"
#include "features/downloads/presentation/sorting_rules_notifier.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace korvel {

namespace {

// A refused or failed report only stays unreported.
QCoro::Task<> submitDownloadError(std::shared_ptr<BackendService> backend, DownloadErrorReport report) {
    // Both arguments are taken by value, so the coroutine's frame owns the service and the report
    // until the request ends. The callers detach the task and return at once, so references to
    // their locals would dangle.
    co_await backend->submitDownloadError(std::move(report));
}

// What every yt-dlp run of the process shares.
YtDlpRetryServices retryServicesFor(ProviderRef& ref, const std::shared_ptr<DownloadRepositoryImpl>& repository,
                                    const std::shared_ptr<YtDlpDataSource>& source,
                                    const std::shared_ptr<FileIntegrityService>& integrity) {
    YtDlpRetryServices services;
    // The retry side and the run itself get the same repository, so both work on the same rows.
    services.store = repository;
    YtDlpRunServices& run = services.run;
    run.repository = repository;
    run.engine = std::make_shared<YtDlpDataSourceRunEngine>(source);
    run.fileIntegrity = integrity;
    // Fills the clock, timers, progress throttle, registry, log and texts, and error reporting
    // where a backend exists. downloadControlOperationsProvider later takes the timers and the
    // throttle back out of services.run for the native route, so they must be set before this
    // function returns.
    bindRunServices(ref, run);
    const std::weak_ptr<MediaOutputProgress> progress = ref.readShared(mediaOutputProgressProvider);
    // Looked up at each call through the weak pointer: the services do not keep the progress
    // reports alive, and once those are gone the answer is simply no entry.
    run.mediaOutputProgress = [progress](qint64 id) -> std::optional<MediaOutputProgressEntry> {
        const auto reports = progress.lock();
        return reports ? reports->of(id) : std::nullopt;
    };
    return services;
}

// Output checks with the engine's ffmpeg and the user's proxy.
std::shared_ptr<FileIntegrityService> integrityServiceOver(ProviderRef& ref, const std::shared_ptr<YtDlpDataSource>& source) {
    // The integrity service outlives this call and is shared by several owners, so its two
    // callbacks hold the engine and the settings weakly. When the engine is gone there is no
    // ffmpeg path, and when the settings are gone there is no proxy.
    const std::weak_ptr<YtDlpDataSource> weakSource = source;
    const std::weak_ptr<SettingsNotifier> settings = ref.readShared(settingsProvider);
    return std::make_shared<FileIntegrityService>(
        [weakSource]() -> std::optional<QString> {
            const auto engine = weakSource.lock();
            return engine ? engine->ffmpegPath() : std::nullopt;
        },
        [settings]() -> std::optional<QString> {
            // Read at each call and not copied at construction, so a proxy changed in the settings
            // is used by the next check.
            const auto notifier = settings.lock();
            return notifier ? notifier->state().proxyUrl : std::nullopt;
        });
}

// The user's commands through their status gates and the control
// operations; moves and renames work over the database.
class UseCaseDownloadCommands final : public DownloadCommandPort {
public:
    // The repository and the control operations are copied, not moved, because each of the four
    // use cases needs its own pointer to them. The use cases also get appText as the function that
    // turns a text key into words. The control operations and the database must not be null, since
    // the methods use them without a test.
    UseCaseDownloadCommands(std::shared_ptr<DownloadRepository> repository,
                            std::shared_ptr<DownloadControlOperations> control, std::shared_ptr<AppDatabase> database,
                            std::shared_ptr<VaultReservationCheck> vaultReservations)
        : m_control(control)
        , m_database(std::move(database))
        , m_vaultReservations(std::move(vaultReservations))
        , m_pause(repository, control, appText)
        , m_resume(repository, control, appText)
        , m_cancel(repository, control, appText)
        , m_delete(repository, control, appText) {}
    QCoro::Task<Result<std::monostate>> pause(qint64 id) override { return m_pause.call(id); }
    QCoro::Task<Result<std::monostate>> resume(qint64 id) override { return m_resume.call(id); }
    QCoro::Task<Result<std::monostate>> cancel(qint64 id) override { return m_cancel.call(id); }
    QCoro::Task<Result<std::monostate>> deleteDownload(qint64 id, bool deleteFile, bool completedOnly) override {
        return m_delete.call(id, deleteFile, completedOnly);
    }
    // This command and stopStalledForRestart have no use case: they go straight to the control
    // operations, so any check on the row's status has to happen there.
    QCoro::Task<Result<std::monostate>> stopAndSave(qint64 id) override { return m_control->stopAndSaveDownload(id); }
    QCoro::Task<Result<std::monostate>> stopStalledForRestart(qint64 id) override {
        return m_control->stopStalledDownloadForRestart(id);
    }
    QCoro::Task<Result<int>> deleteFailedDownloads(bool deleteFiles, QSet<qint64> keep) override {
        auto deleting = m_control->deleteFailedDownloads(deleteFiles, std::move(keep));
        const Result<qint64> removed = co_await std::move(deleting);
        // The control operations count in qint64 while the port promises an int; countOf converts
        // the result and carries a failure through unchanged.
        co_return countOf(removed);
    }
    QCoro::Task<Result<int>> deleteCompletedDownloads(bool deleteFiles) override {
        auto deleting = m_control->deleteCompletedDownloads(deleteFiles);
        const Result<qint64> removed = co_await std::move(deleting);
        co_return countOf(removed);
    }
    QCoro::Task<DownloadBatchOutcome> moveFiles(QList<qint64> ids, QString folder) override {
        // The batch service receives the database by reference and may suspend for long. The local
        // pointer lives in the coroutine's frame and keeps the database valid until the batch
        // ends, even if this object is destroyed meanwhile. For the same reason nothing after the
        // co_await touches a member.
        const auto database = m_database;
        const BatchResult result = co_await BatchFileOperationsService::moveFiles(std::move(ids), std::move(folder), *database,
                                                                                   m_vaultReservations);
        co_return DownloadBatchOutcome{result.succeeded, result.failed, result.errors};
    }
    QCoro::Task<DownloadBatchOutcome> renameFiles(QList<qint64> ids, QString pattern) override {
        // As in moveFiles, the frame must own the database for as long as the awaited batch refers
        // to it.
        const auto database = m_database;
        const BatchResult result =
            co_await BatchFileOperationsService::renameFiles(std::move(ids), std::move(pattern), *database,
                                                     m_vaultReservations);
        // Succeeded and failed are reported side by side: a batch that fails for some rows still
        // returns an outcome with its errors, not a failed Result.
        co_return DownloadBatchOutcome{result.succeeded, result.failed, result.errors};
    }
    // No player keeps resume positions yet.
    void clearWatchProgress(qint64) override {}

private:
    static QString appText(const QString& key) { return AppLocalizations::tr(key); }
    static Result<int> countOf(const Result<qint64>& removed) {
        // The failure has to be handled first, because the success branch dereferences dataOrNull
        // without a test.
        if (removed.isFailure())
            return Result<int>::failure(removed.exceptionOrNull());
        // Narrows the count: 12 removed rows give success with 12, and none removed gives success
        // with 0, not a failure. The value must fit an int.
        return Result<int>::success(int(*removed.dataOrNull()));
    }
    std::shared_ptr<DownloadControlOperations> m_control;
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<VaultReservationCheck> m_vaultReservations;
    PauseDownloadUseCase m_pause;
    ResumeDownloadUseCase m_resume;
    CancelDownloadUseCase m_cancel;
    DeleteDownloadUseCase m_delete;
};

} // namespace

QString downloadText(const QString& key, const QMap<QString, QString>& arguments) {
    // Copies the map into the named argument list in ascending key order, as QMap iterates. For
    // the arguments name = clip and count = 3 the list holds count first, then name. The
    // positional list stays empty, so a text used here has to refer to its arguments by name.
    l10n::NamedArgs named;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        named.append({it.key(), it.value()});
    return AppLocalizations::tr(key, {}, named);
}

// The switch has three outcomes: a stored true or false wins, a missing entry gives the
// catalogue's default, and so does a process whose preferences were never set up.
const Provider<bool> qualityFallbackEnabledProvider(QStringLiteral("qualityFallbackEnabledProvider"), [](ProviderRef& ref) {
    std::shared_ptr<PreferenceStore> store;
    try {
        // Only a std::logic_error counts as preferences that were never set up; an exception of
        // another kind leaves this factory and reaches whoever reads the provider.
        store = ref.watchShared(sharedPreferencesProvider);
    } catch (const std::logic_error&) {
        // Never set up: the switch keeps its default.
    }
    // A missing store and a missing key both end as an empty optional, so the next line needs a
    // single fallback for the two.
    const std::optional<bool> stored = store ? store->getBool(Settings::qualityFallbackEnabled.key) : std::nullopt;
    return std::make_shared<bool>(stored.value_or(Settings::qualityFallbackEnabled.absent));
});

void bindRunServices(ProviderRef& ref, YtDlpRunServices& run) {
    // The closure keeps a CurrentValue on the container, not the ref or the bool, and asks it at
    // each call. A switch the user changes during a run is therefore seen at the next question,
    // without binding the services again.
    run.isQualityFallbackEnabled = [fallback = CurrentValue(ref.container(), qualityFallbackEnabledProvider)] {
        return *fallback();
    };
    run.clock = ref.readShared(clockProvider);
    run.timers = ref.readShared(timerSourceProvider);
    // Throttle and registry come from their providers and are not created here, so runs bound
    // separately still share one of each.
    run.progressWrites = ref.readShared(downloadProgressWriteThrottleProvider);
    run.progressRegistry = ref.readShared(downloadProgressRegistryProvider);
    run.log = logDownloads;
    run.tr = [](const QString& key) { return downloadText(key); };
    // The consent switches are bound at start-up; without them failures go unreported.
    try {
        // The lookup comes before the assignment: if it throws, reportError stays as it was, which
        // for the fresh services from retryServicesFor means unset. Everything bound above this
        // block is already in place by then.
        const std::shared_ptr<BackendService> backend = ref.readShared(backendServiceProvider);
        run.reportError = [backend](const DownloadEntity& download, DownloadErrorCode code, const QString& message,
                                    const QString& phase, const QVariantMap& metadata) {
            DownloadErrorReport report;
            report.errorCode = toString(code);
            report.errorMessage = message;
            report.errorPhase = phase;
            // The report carries its metadata as one string, so the map is written as compact
            // JSON: a single entry attempt with the value 2 becomes {"attempt":2}. An empty map
            // becomes {}.
            report.metadata =
                QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(metadata)).toJson(QJsonDocument::Compact));
            report.platform = download.platform;
            // A run must not wait for the network to report its failure, so the task is detached.
            // The closure's shared pointer is copied into it, which keeps the backend alive until
            // the request ends.
            detach(submitDownloadError(backend, std::move(report)), nullptr);
        };
    } catch (const std::exception& e) {
        logDownloads(LogLevel::warning, QStringLiteral("Download failure reports are off: ") + QString::fromUtf8(e.what()));
    }
}

// The value of this provider is itself a shared pointer to the interface. Users therefore take it
// with read and keep the copy, as SubtitlesSkippedNoticePart does.
const Provider<std::shared_ptr<DownloadSystemNotifications>> downloadSystemNotificationsProvider(
    QStringLiteral("downloadSystemNotificationsProvider"), [](ProviderRef& ref) {
        return std::shared_ptr<DownloadSystemNotifications>(std::make_shared<DesktopDownloadNotifications>(
            ref.readShared(notificationServiceProvider), ref.readShared(mainWindowHostProvider),
            ref.readShared(navigationProvider), ref.readShared(downloadDetailRequestsProvider)));
    });

const Provider<DownloadStartupSteps> downloadStartupStepsProvider(
    QStringLiteral("downloadStartupStepsProvider"), [](ProviderRef& ref) {
        StartupRecoveryDeps deps;
        deps.repository = ref.watchShared(downloadRepositoryProvider);
        const auto source = ref.watchShared(ytdlpDataSourceProvider);
        deps.ytdlp = std::make_shared<YtDlpDataSourceControl>(source);
        // The checkpoints get an integrity service of their own, but over the same engine source
        // as the yt-dlp control above, so both use the same ffmpeg.
        deps.youtube = std::make_shared<WorkspaceStartupCheckpoints>(integrityServiceOver(ref, source));
        // Recovery uses the route of the shared gallery binding, the same one the control
        // operations and the launcher get, and not a route of its own.
        deps.gallery = ref.watchShared(galleryRouteBindingProvider)->route;
        // No browser request is kept for a one-shot post, so none can be sent again.
        deps.hasReplayablePost = [](qint64, QString) -> QCoro::Task<bool> { co_return false; };
        deps.log = logDownloads;
        // The dependencies are moved into the recovery object, so deps must be complete before
        // this line and is not to be read after it.
        const auto recovery = std::make_shared<DownloadStartupRecovery>(std::move(deps));
        DownloadStartupSteps steps;
        // The captured shared pointer is what owns the recovery object: it lives as long as some
        // copy of the steps does. Nothing is recovered here; the work starts when the caller
        // invokes the step.
        steps.recoverDownloadsOnStartup = [recovery] { return recovery->recoverDownloadsOnStartup(); };
        return std::make_shared<DownloadStartupSteps>(std::move(steps));
    });

namespace {

// The downloads' words in the language current at each notice.
class CurrentDownloadTexts final : public NoticeTexts {
public:
    QString text(const QString& key, const QMap<QString, QString>& arguments) const override {
        return downloadText(key, arguments);
    }
};

// The notification centre when this process has one, and the desktop's
// toasts while the settings keep notifications on.
class AppDownloadNoticeOutlets final : public DownloadNoticeOutlets {
public:
    AppDownloadNoticeOutlets(std::weak_ptr<NotificationCenterService> centre, std::weak_ptr<SettingsNotifier> settings,
                             std::shared_ptr<DownloadSystemNotifications> desktop)
        : m_centre(std::move(centre))
        , m_settings(std::move(settings))
        , m_desktop(std::move(desktop)) {}
    void addInApp(const QString& title, const QString& body) override {
        // Without a notification centre, or after it has ended, the notice is dropped silently;
        // the desktop toast is decided separately.
        if (const auto service = m_centre.lock())
            service->add(AppNotificationType::qualityFallbackApplied, title, body);
    }
    bool desktopAllowed() const override {
        const auto notifier = m_settings.lock();
        // All three must hold: a desktop outlet, a living settings notifier and the switch turned
        // on. With the settings gone the answer is no. showOnDesktop dereferences m_desktop
        // without a test of its own, so it may be called only when there is an outlet.
        return m_desktop && notifier && notifier->state().notificationsEnabled;
    }
    QCoro::Task<> showOnDesktop(QString title, QString body) override {
        DownloadNotificationMessage message;
        // The id is fixed, so a second notice replaces the toast of the first instead of adding
        // one beside it. The folder path and the success flag keep their defaults, so this toast
        // has no open-folder button and plays no completion sound.
        message.id = QStringLiteral("subtitles_skipped");
        message.type = AppNotificationType::qualityFallbackApplied;
        message.title = std::move(title);
        message.body = std::move(body);
        // Not a coroutine itself: the message is moved into the task of the desktop outlet, and
        // the caller awaits that task directly.
        return m_desktop->show(std::move(message));
    }

private:
    std::weak_ptr<NotificationCenterService> m_centre;
    std::weak_ptr<SettingsNotifier> m_settings;
    std::shared_ptr<DownloadSystemNotifications> m_desktop;
};

// The yt-dlp engine's skipped-subtitles report, told in the notification
// centre and on the desktop. Beside the desktop notifications it shows on,
// so that every process with the downloads' providers links it.
class SubtitlesSkippedNoticePart final : public LinkedPart<SubtitlesSkippedReporter> {
public:
    std::shared_ptr<SubtitlesSkippedReporter> build(ProviderRef& ref) const override {
        // Stays empty when the lookup below throws. The outlets then find nothing to lock and skip
        // the in-app entry, while toasts keep working. That is an ordinary setup for some
        // processes, hence the debug level.
        std::weak_ptr<NotificationCenterService> centre;
        try {
            centre = ref.readShared(notificationCenterServiceProvider);
        } catch (const std::exception& e) {
            logDownloads(LogLevel::debug,
                         QStringLiteral("NotificationCenterService not available: ") + QString::fromUtf8(e.what()));
        }
        const std::weak_ptr<SettingsNotifier> settings = ref.readShared(settingsProvider);
        // The desktop outlet is held strongly, unlike the centre and the settings, so it lives at
        // least as long as the reporter that shows on it.
        auto outlets =
            std::make_shared<AppDownloadNoticeOutlets>(centre, settings, ref.read(downloadSystemNotificationsProvider));
        return std::make_shared<SubtitlesSkippedNotice>(std::make_shared<CurrentDownloadTexts>(), std::move(outlets));
    }
};

const SubtitlesSkippedNoticePart subtitlesSkippedNoticePart;

} // namespace

const Provider<SortingRuleRepository> sortingRuleRepositoryProvider(
    QStringLiteral("sortingRuleRepositoryProvider"), [](ProviderRef& ref) -> std::shared_ptr<SortingRuleRepository> {
        return std::make_shared<PreferenceSortingRuleRepository>(ref.watchShared(sharedPreferencesProvider));
    });

const Provider<SortingRulesNotifier>
    sortingRulesProvider(QStringLiteral("sortingRulesProvider"), [](ProviderRef& ref) {
        return std::make_shared<SortingRulesNotifier>(ref.watchShared(sortingRuleRepositoryProvider), logDownloads);
    });

const Provider<RatingTriggerNotifier>
    ratingTriggerProvider(QStringLiteral("ratingTriggerProvider"),
                          [](ProviderRef&) { return std::make_shared<RatingTriggerNotifier>(); });

// Builds the hub that starts, stops, retries and deletes downloads. The order matters: the engine
// source and integrity service come first, then the yt-dlp services, then the native route, which
// borrows from them, and last the operations that own the routes.
const Provider<DownloadControlOperations> downloadControlOperationsProvider(
    QStringLiteral("downloadControlOperationsProvider"), [](ProviderRef& ref) {
        const auto repository = ref.watchShared(downloadRepositoryProvider);
        const auto source = ref.watchShared(ytdlpDataSourceProvider);
        // One integrity service is shared by the yt-dlp runs, the native route and the operations
        // themselves, so an output is checked with the same ffmpeg and proxy whichever route
        // produced it.
        const auto integrity = integrityServiceOver(ref, source);
        const auto services = retryServicesFor(ref, repository, source, integrity);

        NativeDirectDownloadDeps nativeDeps;
        nativeDeps.repository = repository;
        // The callback defers bridge::engineApi() until the data source asks for the engine;
        // building this provider does not call it by itself.
        nativeDeps.native = std::make_shared<DownloadNativeDataSource>(
            []() -> bridge::EngineLibApi& { return bridge::engineApi(); });
        // Timers and throttle are taken from the yt-dlp services, so progress writes of both kinds
        // of run pass through the same throttle.
        nativeDeps.timers = services.run.timers;
        nativeDeps.progressWrites = services.run.progressWrites;
        nativeDeps.integrity = integrity;
        // Stays null unless the daemon engine is enabled, and the ownership service is not even
        // looked up while it is off. The native route and the control operations get the same
        // pointer, so they agree on whether there is a daemon.
        std::shared_ptr<NativeDaemonOwnershipService> daemon;
        if (ref.watch(daemonDirectEngineEnabledProvider))
            daemon = ref.watchShared(daemonDownloadOwnershipServiceProvider);
        nativeDeps.daemon = daemon;

        DownloadControlDeps deps;
        deps.repository = repository;
        deps.ytdlp = std::make_shared<YtDlpDataSourceControl>(source);
        deps.ytdlpRetry = std::make_shared<YtDlpRetryRunner>(services);
        // The reference is used only within this factory; admission and release are copied out of
        // it. The two belong together: what admission reserves is given back by the release
        // function after a final stop, so replace them as a pair.
        const DownloadVaultRules& vaultRules = ref.watch(downloadVaultRulesProvider);
        deps.vaultAdmission = vaultRules.admission;
        deps.releaseVaultCapacity = vaultRules.releaseAfterFinalStop;
        deps.fileIntegrity = integrity;
        // nativeDeps is moved away here and must be complete by now, including its daemon.
        deps.native = std::make_shared<NativeDirectDownloadRoute>(std::move(nativeDeps));
        deps.daemon = daemon;
        deps.timers = services.run.timers;
        deps.random = ref.read(downloadRandomProvider);
        deps.refererHolder = ref.readShared(downloadRefererHolderProvider);
        deps.temporaryFolder = ref.read(pathServiceProvider).temporaryDirectory();
        // The gallery route and the operations need each other, so they are joined in two steps.
        // The binding brings a finished route, which goes into the operations; once these exist,
        // they are put into the binding's control slot. The slot cannot be filled earlier, and
        // leaving it out would cut the route off from these operations.
        const auto gallery = ref.watchShared(galleryRouteBindingProvider);
        deps.gallery = gallery->route;
        auto operations = std::make_shared<DownloadControlOperations>(std::move(deps));
        *gallery->control = operations;
        return operations;
    });

namespace {

// Where the queue's launcher runs rows: the control operations and the
// gallery route. Beside the control operations, so that every process with
// the downloads' providers links it.
class LaunchRoutesPart final : public LinkedPart<DownloadLaunchRoutes> {
public:
    std::shared_ptr<DownloadLaunchRoutes> build(ProviderRef& ref) const override {
        DownloadLaunchRoutes routes;
        // Taking the control operations first also runs their factory, which fills the control
        // slot of the gallery binding. The route read on the next line is thus already connected
        // when the launcher receives it.
        routes.control = ref.watchShared(downloadControlOperationsProvider);
        routes.gallery = ref.watchShared(galleryRouteBindingProvider)->route;
        return std::make_shared<DownloadLaunchRoutes>(std::move(routes));
    }
};

const LaunchRoutesPart launchRoutesPart;

} // namespace

const Provider<DownloadCommandPort> downloadCommandPortProvider(
    QStringLiteral("downloadCommandPortProvider"), [](ProviderRef& ref) -> std::shared_ptr<DownloadCommandPort> {
        return std::make_shared<UseCaseDownloadCommands>(ref.watchShared(downloadRepositoryProvider),
                                                         ref.watchShared(downloadControlOperationsProvider),
                                                         ref.watchShared(databaseProvider),
                                                         ref.watchShared(vaultReservationCheckProvider));
    });

// Builds the side effects of a status change in two layers: telemetry first, then thumbnails
// around it. Each layer can be missing without stopping the provider, so a caller gets a usable
// object even when both lookups fail.
const Provider<DownloadTransitionEffects> downloadTransitionEffectsProvider(
    QStringLiteral("downloadTransitionEffectsProvider"), [](ProviderRef& ref) -> std::shared_ptr<DownloadTransitionEffects> {
        DownloadTelemetrySinks sinks;
        sinks.clock = ref.readShared(clockProvider);
        sinks.engineStats = ref.readShared(engineStepStatsProvider);
        sinks.scrub = [](const QString& text) { return scrubString(text); };
        // The consent switches are bound at start-up; without them there is
        // no analytics and no backend report, and downloads go on.
        try {
            // The three lookups run in order, and each sink is set right after its own. If the
            // analytics lookup throws, for instance, the breadcrumb sink stays set while track and
            // submitError remain unset.
            const std::weak_ptr<ErrorReporterService> reporter = ref.readShared(errorReporterServiceProvider);
            sinks.breadcrumb = [reporter](const QString& message, const Json& data) {
                if (const auto service = reporter.lock())
                    service->addBreadcrumb(message, data);
            };
            // Reporter and analytics are held weakly, so after their end an event is dropped. The
            // backend below is held strongly, because a detached report needs it until the request
            // is over.
            const std::weak_ptr<AnalyticsService> analytics = ref.readShared(analyticsServiceProvider);
            sinks.track = [analytics](const QString& name, const QVariantMap& properties) {
                if (const auto service = analytics.lock())
                    service->track(name, properties);
            };
            const std::shared_ptr<BackendService> backend = ref.readShared(backendServiceProvider);
            sinks.submitError = [backend](DownloadErrorReport report) {
                detach(submitDownloadError(backend, std::move(report)), nullptr);
            };
        } catch (const std::exception& e) {
            logDownloads(LogLevel::warning,
                         QStringLiteral("Download telemetry is off: ") + QString::fromUtf8(e.what()));
        }
        // Declared as the interface, so that the plain telemetry and the wrapped one can be
        // returned from the same factory.
        std::shared_ptr<DownloadTransitionEffects> telemetry = std::make_shared<DownloadTelemetry>(std::move(sinks));
        try {
            // The telemetry is passed as a copy and not moved: if the thumbnail service cannot be
            // had, control falls through to the last line, which returns the same telemetry
            // unwrapped.
            return withDownloadThumbnails(telemetry, ref.watchShared(downloadThumbnailServiceProvider));
        } catch (const std::exception& e) {
            logDownloads(LogLevel::warning,
                         QStringLiteral("Download thumbnails are off: ") + QString::fromUtf8(e.what()));
        }
        return telemetry;
    });

const Provider<std::function<int(int)>>
    downloadRandomProvider(QStringLiteral("downloadRandomProvider"), [](ProviderRef&) {
        // Returns a number from 0 up to but not including the bound: 6 gives 0 to 5. The generator
        // needs a positive bound, so 0 and negative values are raised to 1, which always yields 0.
        return std::function<int(int)>(
            [](int bound) { return int(QRandomGenerator::global()->bounded(std::max(bound, 1))); });
    });

const Provider<DownloadProgressRegistry>
    downloadProgressRegistryProvider(QStringLiteral("downloadProgressRegistryProvider"), [](ProviderRef&) {
        return std::make_shared<DownloadProgressRegistry>();
    });

const Provider<ProgressWriteThrottle> downloadProgressWriteThrottleProvider(
    QStringLiteral("downloadProgressWriteThrottleProvider"), [](ProviderRef& ref) {
        // Holds the pending progress writes for the whole process; its clock and timers come from
        // the same providers that the runs use, so both measure the same time.
        return std::make_shared<ProgressWriteThrottle>(ref.readShared(clockProvider),
                                                       ref.readShared(timerSourceProvider));
    });

const Provider<FilterPersistenceService> filterPersistenceServiceProvider(
    QStringLiteral("filterPersistenceServiceProvider"), [](ProviderRef& ref) {
        return std::make_shared<FilterPersistenceService>(ref.watchShared(sharedPreferencesProvider));
    });

const Provider<FilterNotifier> filterProvider(QStringLiteral("filterProvider"), [](ProviderRef& ref) {
    // The brand decides this once, when the notifier is built; it is handed over as a plain bool
    // and not asked again.
    const bool playlistTab = BrandConfig::current().filtersPlaylistsAmongDownloads();
    return std::make_shared<FilterNotifier>(ref.watchShared(filterPersistenceServiceProvider), playlistTab);
});

const Provider<ExtractionNotifier> extractionProvider(QStringLiteral("extractionProvider"), [](ProviderRef& ref) {
    const std::shared_ptr<ExtractVideoInfoUseCase> extractor = ref.watchShared(extractVideoInfoUseCaseProvider);
    // The closure owns the use case, so an extraction can be started as long as the notifier
    // lives. The referer holder is the one the control operations receive as well, which lets a
    // referer noted during extraction reach the download.
    return std::make_shared<ExtractionNotifier>(
        [extractor](ExtractionRequest request) { return extractor->call(std::move(request)); },
        ref.readShared(downloadRefererHolderProvider),
        ref.readShared(timerSourceProvider), ref.readShared(clockProvider), logDownloads);
});

} // namespace korvel
