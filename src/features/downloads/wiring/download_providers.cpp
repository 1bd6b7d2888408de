/*
 * Wires the downloads feature together: the providers build its objects and read or watch the
 * others they stand on. User commands pass through UseCaseDownloadCommands to the use cases, the
 * control operations or the batch file service. Startup recovery and the skipped-subtitles notice
 * are thin adapters that forward to services defined elsewhere. Analytics, the backend report,
 * thumbnails and the notification centre may be unavailable; a no-op or an empty pointer then
 * stands in for them and a log line says so, while the rest is still built.
 */
#include "features/support/data/support_local_notifier.h"
#include "features/support/domain/support_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "core/navigation/download_detail_requests.h"
#include "core/navigation/navigation_notifier.h"
#include "core/services/notifications/notification_service_provider.h"
#include "core/services/providers/backend_client_providers.h"
#include "core/ui/main_window_host.h"
#include "features/download_runtime/data/run_sources/download_runtime_log.h"
#include "features/download_runtime/wiring/download_control_providers.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/download_runtime/data/run_sources/current_download_texts.h"
#include "features/downloads/presentation/desktop_download_notifications.h"
#include "features/downloads/presentation/download_notification_coordinator.h"
#include "features/downloads/presentation/download_thumbnail_providers.h"
#include "features/downloads/presentation/downloads_notifier_ports.h"
#include "features/downloads/presentation/subtitles_skipped_notice.h"

#include "core/config/brand_config.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/linked_part.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "features/download_runtime/data/download_store/download_network_probe.h"
#include "core/providers/current_value.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/playback_state/domain/watch_progress_service.h"
#include "features/playback_state/wiring/watch_progress_provider.h"
#include "features/download_runtime/data/download_store/download_vault_reservations.h"
#include "features/download_runtime/domain/runtime/dispatch_policies.h"
#include "features/download_runtime/data/orchestration_control/download_slot_admission_service.h"
#include "features/extraction/wiring/extraction_use_case_provider.h"
#include "features/downloads/presentation/extraction_notifier.h"
#include "features/extraction/domain/usecases/extract_video_info_use_case.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/download_runtime/domain/runtime/download_list_filters.h"
#include "features/settings/domain/settings_store.h"
#include "features/settings/wiring/settings_store_providers.h"

#include "core/logging/app_logger.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/download_runtime/data/orchestration/ytdlp_engine_bindings.h"
#include "features/download_runtime/data/orchestration/workspace_startup_checkpoints.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"
#include "features/download_runtime/wiring/gallery_route_providers.h"
#include "features/download_runtime/data/orchestration/gallery_download_route.h"

#include "core/database/database_provider.h"
#include "core/network/error_reporter_service.h"
#include "core/services/analytics/analytics_usage_events.h"
#include "features/download_runtime/wiring/download_output_checks.h"
#include "features/media_output/data/engine_step_stats.h"
#include "features/media_output/wiring/media_output_providers.h"
#include "features/downloads/presentation/download_telemetry.h"
#include "features/downloads/wiring/backend_download_failure_reports.h"
#include "features/downloads/wiring/shared_if_any.h"
#include "core/l10n/app_localizations.h"
#include "features/download_runtime/data/orchestration_control/download_command_use_cases.h"
#include "features/download_runtime/data/orchestration_control/startup_recovery.h"
#include "features/download_runtime/data/files/batch_file_operations_service.h"
#include "core/services/notifications/notification_center_service.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "features/downloads/presentation/rating_trigger.h"
#include "features/downloads/presentation/sorting_rules_notifier.h"

namespace korvel {

namespace {

// The user's commands through their status gates and the control
// operations; moves and renames work over the database.
class UseCaseDownloadCommands final : public DownloadCommandPort {
public:
    // The repository and the control operations are copied into each of the four use cases, so no
    // initializer may move them away. Members are initialized in the order of their declaration,
    // which this list follows; keep the two in step when adding one.
    UseCaseDownloadCommands(std::shared_ptr<DownloadRepository> repository,
                            std::shared_ptr<DownloadControlOperations> control, std::shared_ptr<AppDatabase> database,
                            std::shared_ptr<VaultReservationCheck> vaultReservations,
                            CurrentValue<WatchProgressService> watchProgress)
        : m_control(control)
        , m_watchProgress(watchProgress)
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
    // This stop and the one for a stalled download go straight to the control operations, so the
    // status gate of a use case does not apply to them.
    QCoro::Task<Result<std::monostate>> stopAndSave(qint64 id) override { return m_control->stopAndSaveDownload(id); }
    QCoro::Task<Result<std::monostate>> stopStalledForRestart(qint64 id) override {
        return m_control->stopStalledDownloadForRestart(id);
    }
    QCoro::Task<Result<int>> deleteFailedDownloads(bool deleteFiles, QSet<qint64> keep) override {
        auto deleting = m_control->deleteFailedDownloads(deleteFiles, std::move(keep));
        const Result<qint64> removed = co_await std::move(deleting);
        co_return countOf(removed);
    }
    QCoro::Task<Result<int>> deleteCompletedDownloads(bool deleteFiles) override {
        auto deleting = m_control->deleteCompletedDownloads(deleteFiles);
        const Result<qint64> removed = co_await std::move(deleting);
        co_return countOf(removed);
    }
    QCoro::Task<DownloadBatchOutcome> moveFiles(QList<qint64> ids, QString folder) override {
        // The batch service takes the database by reference. The shared pointer held in this frame
        // keeps that reference valid across the await, even if the command object is gone by then.
        const auto database = m_database;
        const BatchResult result = co_await BatchFileOperationsService::moveFiles(std::move(ids), std::move(folder), *database,
                                                                                   m_vaultReservations);
        co_return DownloadBatchOutcome{result.succeeded, result.failed, result.errors};
    }
    QCoro::Task<DownloadBatchOutcome> renameFiles(QList<qint64> ids, QString pattern) override {
        // Held for the length of the await for the same reason as in moveFiles.
        const auto database = m_database;
        const BatchResult result =
            co_await BatchFileOperationsService::renameFiles(std::move(ids), std::move(pattern), *database,
                                                     m_vaultReservations);
        co_return DownloadBatchOutcome{result.succeeded, result.failed, result.errors};
    }
    // The service is fetched through CurrentValue at each call and not stored when the commands
    // are built, so no command object holds on to an outdated one.
    void clearWatchProgress(qint64 id) override { m_watchProgress()->clearProgress(id); }

private:
    // Given to the use cases as a function, so a message is translated when they ask for it and
    // not when the commands are built.
    static QString appText(const QString& key) { return AppLocalizations::tr(key); }
    // Narrows a removal count for the command interface: a success of 12 as qint64 becomes a
    // success of 12 as int, and a failure keeps its exception. The failure check comes first
    // because the value is dereferenced without another test.
    static Result<int> countOf(const Result<qint64>& removed) {
        if (removed.isFailure())
            return Result<int>::failure(removed.exceptionOrNull());
        return Result<int>::success(int(*removed.dataOrNull()));
    }
    std::shared_ptr<DownloadControlOperations> m_control;
    CurrentValue<WatchProgressService> m_watchProgress;
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<VaultReservationCheck> m_vaultReservations;
    PauseDownloadUseCase m_pause;
    ResumeDownloadUseCase m_resume;
    CancelDownloadUseCase m_cancel;
    DeleteDownloadUseCase m_delete;
};

} // namespace

// The value of this provider is itself a shared pointer to the interface, which is why the
// skipped-subtitles part below gets it with ref.read and not with readShared. The explicit
// conversion turns the concrete desktop class into that interface.
const Provider<std::shared_ptr<DownloadSystemNotifications>> downloadSystemNotificationsProvider(
    QStringLiteral("downloadSystemNotificationsProvider"), [](ProviderRef& ref) {
        return std::shared_ptr<DownloadSystemNotifications>(std::make_shared<DesktopDownloadNotifications>(
            ref.readShared(notificationServiceProvider), ref.readShared(mainWindowHostProvider),
            ref.readShared(navigationProvider), ref.readShared(downloadDetailRequestsProvider)));
    });

namespace {

// The repository's recovery of the rows the previous run left active.
class RepositoryStartupRecovery final : public DownloadStartupRecoveryStep {
public:
    // Shares ownership of the recovery, so the service lives at least as long as the step that the
    // provider hands out.
    explicit RepositoryStartupRecovery(std::shared_ptr<DownloadStartupRecovery> recovery)
        : m_recovery(std::move(recovery)) {}
    QCoro::Task<Result<qint64>> recoverDownloadsOnStartup() override { return m_recovery->recoverDownloadsOnStartup(); }

private:
    std::shared_ptr<DownloadStartupRecovery> m_recovery;
};

} // namespace

const Provider<DownloadStartupRecoveryStep> downloadStartupRecoveryProvider(
    QStringLiteral("downloadStartupRecoveryProvider"), [](ProviderRef& ref) -> std::shared_ptr<DownloadStartupRecoveryStep> {
        StartupRecoveryDeps deps;
        deps.repository = ref.watchShared(downloadRepositoryProvider);
        // One data source serves both the engine control and the output checks, so recovery stops
        // and inspects work through the same object.
        const auto source = ref.watchShared(ytdlpDataSourceProvider);
        deps.ytdlp = std::make_shared<YtDlpDataSourceControl>(source);
        deps.youtube = std::make_shared<WorkspaceStartupCheckpoints>(downloadOutputChecksOver(ref, source));
        deps.gallery = ref.watchShared(galleryRouteBindingProvider)->route;
        // A one-shot post can be sent again while the browser's request for it is kept, body and all.
        deps.hasReplayablePost = [requests = ref.read(browserDirectRequestVaultProvider)](
                                     qint64 id, QString url) -> QCoro::Task<bool> {
            // A lambda's captures live in the lambda object, not in the coroutine frame. Copying
            // the pointer here, before the first suspension, keeps the kept requests alive through
            // the await even if the lambda itself is destroyed meanwhile.
            const std::shared_ptr<BrowserDirectRequestVault> held = requests;
            // Without a store of kept requests there is nothing to send again, so the post counts
            // as not replayable.
            if (!held)
                co_return false;
            const std::optional<BrowserDirectRequestContext> kept = co_await held->read(id, std::move(url));
            // Both parts must hold: a request that is no longer kept gives false, and so does a
            // kept one that is not a one-shot post.
            co_return kept && kept->isOneShotPost();
        };
        deps.log = logDownloads;
        return std::make_shared<RepositoryStartupRecovery>(std::make_shared<DownloadStartupRecovery>(std::move(deps)));
    });

namespace {

// The notification centre when this process has one, and the desktop's
// toasts while the settings keep notifications on.
class AppDownloadNoticeOutlets final : public DownloadNoticeOutlets {
public:
    // The centre and the settings are held weakly, so a notice outlet does not prolong their life;
    // each use has to lock them and cope with their being gone. The desktop notifications are
    // owned jointly and may be null, which desktopAllowed tests.
    AppDownloadNoticeOutlets(std::weak_ptr<NotificationCenterService> centre, std::weak_ptr<const SettingsStore> settings,
                             std::shared_ptr<DownloadSystemNotifications> desktop)
        : m_centre(std::move(centre))
        , m_settings(std::move(settings))
        , m_desktop(std::move(desktop)) {}
    void addInApp(const QString& title, const QString& body) override {
        // With no centre, or one already destroyed, the in-app notice is dropped without an error.
        if (const auto service = m_centre.lock())
            service->add(AppNotificationType::qualityFallbackApplied, title, body);
    }
    bool desktopAllowed() const override {
        // The setting is read afresh at each question, so a change by the user counts from the
        // next notice on. A missing desktop or a destroyed settings store answers false, the same
        // as notifications switched off.
        const auto store = m_settings.lock();
        return m_desktop && store && store->settings().notificationsEnabled;
    }
    // Call this only after desktopAllowed has answered true, since the desktop pointer is used
    // here without a test. It is a plain function that returns the task of show, so the message is
    // moved into that call before anything is awaited.
    QCoro::Task<> showOnDesktop(QString title, QString body) override {
        DownloadNotificationMessage message;
        // The id is fixed, so every skipped-subtitles notice carries the same one, whichever
        // download it is about.
        message.id = QStringLiteral("subtitles_skipped");
        message.type = AppNotificationType::qualityFallbackApplied;
        message.title = std::move(title);
        message.body = std::move(body);
        return m_desktop->show(std::move(message));
    }

private:
    std::weak_ptr<NotificationCenterService> m_centre;
    std::weak_ptr<const SettingsStore> m_settings;
    std::shared_ptr<DownloadSystemNotifications> m_desktop;
};

// The yt-dlp engine's skipped-subtitles report, told in the notification
// centre and on the desktop. Beside the desktop notifications it shows on,
// so that every process with the downloads' providers links it.
class SubtitlesSkippedNoticePart final : public LinkedPart<SubtitlesSkippedReporter> {
public:
    std::shared_ptr<SubtitlesSkippedReporter> build(ProviderRef& ref) const override {
        // A centre that cannot be had is logged at debug level and leaves this pointer empty; the
        // notice is still built and can reach the desktop.
        const std::weak_ptr<NotificationCenterService> centre =
            sharedIfAny(ref, notificationCenterServiceProvider, LogLevel::debug,
                        QStringLiteral("NotificationCenterService not available: "));
        // Only a weak pointer is kept, so the store has to be owned elsewhere for as long as
        // desktop notices are to appear.
        const std::weak_ptr<const SettingsStore> settings = ref.readShared(settingsStoreProvider);
        auto outlets =
            std::make_shared<AppDownloadNoticeOutlets>(centre, settings, ref.read(downloadSystemNotificationsProvider));
        // The texts object looks words up at each read, so a notice shown after a language change
        // uses the new language though the part was built before it.
        return std::make_shared<SubtitlesSkippedNotice>(std::make_shared<CurrentDownloadTexts>(), std::move(outlets));
    }
};

// No code here refers to this object by name. The part takes effect through its construction at
// program start, so it must not be dropped as unused; build runs later, when a ref is at hand.
const SubtitlesSkippedNoticePart subtitlesSkippedNoticePart;

} // namespace

const Provider<SortingRuleRepository> sortingRuleRepositoryProvider(
    QStringLiteral("sortingRuleRepositoryProvider"), [](ProviderRef& ref) -> std::shared_ptr<SortingRuleRepository> {
        return std::make_shared<PreferenceSortingRuleRepository>(ref.watchShared(sharedPreferencesProvider));
    });

// The notifier reaches the rules only through the repository above, so where they are stored is
// decided in that one provider.
const Provider<SortingRulesNotifier>
    sortingRulesProvider(QStringLiteral("sortingRulesProvider"), [](ProviderRef& ref) {
        return std::make_shared<SortingRulesNotifier>(ref.watchShared(sortingRuleRepositoryProvider), logDownloads);
    });

const Provider<RatingTriggerNotifier>
    ratingTriggerProvider(QStringLiteral("ratingTriggerProvider"),
                          [](ProviderRef&) { return std::make_shared<RatingTriggerNotifier>(); });

const Provider<DownloadCommandPort> downloadCommandPortProvider(
    QStringLiteral("downloadCommandPortProvider"), [](ProviderRef& ref) -> std::shared_ptr<DownloadCommandPort> {
        // Four of the five arguments are resolved here. The watch progress service goes in as a
        // lookup on the container, so it is not among the objects watched while the commands are
        // built.
        return std::make_shared<UseCaseDownloadCommands>(ref.watchShared(downloadRepositoryProvider),
                                                         ref.watchShared(downloadControlOperationsProvider),
                                                         ref.watchShared(databaseProvider),
                                                         ref.watchShared(vaultReservationCheckProvider),
                                                         CurrentValue(ref.container(), watchProgressServiceProvider));
    });

const Provider<DownloadTransitionEffects> downloadTransitionEffectsProvider(
    QStringLiteral("downloadTransitionEffectsProvider"),
    [](ProviderRef& ref) -> std::shared_ptr<DownloadTransitionEffects> {
        // Analytics and the backend report stand on the backend client, which
        // cannot be built without the support folder; downloads go on without them.
        std::shared_ptr<UsageEvents> events = std::make_shared<NoUsageEvents>();
        // Both start as no-ops, so the telemetry below gets a usable object for each of them
        // whatever happens in the try block.
        std::shared_ptr<DownloadFailureReports> failureReports = std::make_shared<NoDownloadFailureReports>();
        // The two are replaced one at a time, and a throw leaves the rest as it was. If the
        // backend service throws, both stay no-ops; if only analytics throws, the failure reports
        // already go to the backend while usage events stay a no-op.
        try {
            failureReports =
                std::make_shared<BackendDownloadFailureReports>(ref.readShared(backendServiceProvider));
            events = std::make_shared<AnalyticsUsageEvents>(ref.readShared(analyticsServiceProvider));
        } catch (const std::exception& e) {
            logDownloads(LogLevel::warning,
                         QStringLiteral("Download telemetry is off: ") + QString::fromUtf8(e.what()));
        }
        // These reads stand outside the try blocks: the error reporter, the engine statistics, the
        // failure facts and the clock are required, and an exception from one of them leaves this
        // function.
        std::shared_ptr<DownloadTransitionEffects> telemetry = std::make_shared<DownloadTelemetry>(
            std::move(events), ref.readShared(errorReporterServiceProvider), std::move(failureReports),
            ref.readShared(engineStepStatsProvider),
            DownloadTelemetry::FailureFactsPorts{ref.readShared(supportLocalProvider),
                                                 ref.readShared(failureFactsContextProvider)},
            ref.readShared(clockProvider));
        try {
            // Telemetry is passed as a copy, not moved, because the return after the catch still
            // needs it when the thumbnail service cannot be had.
            return withDownloadThumbnails(telemetry, ref.watchShared(downloadThumbnailServiceProvider));
        } catch (const std::exception& e) {
            logDownloads(LogLevel::warning,
                         QStringLiteral("Download thumbnails are off: ") + QString::fromUtf8(e.what()));
        }
        // Reached only after the thumbnails failed: transitions then have their telemetry effects
        // and no thumbnail work.
        return telemetry;
    });

const Provider<FilterPersistenceService> filterPersistenceServiceProvider(
    QStringLiteral("filterPersistenceServiceProvider"), [](ProviderRef& ref) {
        // Filters are kept in the same shared preferences as the sorting rules.
        return std::make_shared<FilterPersistenceService>(ref.watchShared(sharedPreferencesProvider));
    });

const Provider<FilterNotifier> filterProvider(QStringLiteral("filterProvider"), [](ProviderRef& ref) {
    // The brand's choice is read once, while the notifier is built, and handed over as a plain
    // flag.
    const bool playlistTab = BrandConfig::current().filtersPlaylistsAmongDownloads();
    return std::make_shared<FilterNotifier>(ref.watchShared(filterPersistenceServiceProvider), playlistTab);
});

const Provider<ExtractionNotifier> extractionProvider(QStringLiteral("extractionProvider"), [](ProviderRef& ref) {
    // The lambda below captures this pointer by value, so the use case lives as long as the
    // notifier keeps the callback. The notifier itself sees only a function from request to task
    // and does not depend on the use case's type.
    const std::shared_ptr<ExtractVideoInfoUseCase> extractor = ref.watchShared(extractVideoInfoUseCaseProvider);
    return std::make_shared<ExtractionNotifier>(
        [extractor](ExtractionRequest request) { return extractor->call(std::move(request)); },
        ref.readShared(downloadRefererHolderProvider),
        ref.readShared(timerSourceProvider), ref.readShared(clockProvider), logDownloads);
});

} // namespace korvel
