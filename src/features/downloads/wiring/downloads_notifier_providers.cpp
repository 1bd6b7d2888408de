/*
 * Assembles the downloads notifier, which holds the live downloads list, from the queue, recovery,
 * removal, store and settings services, and builds the filtered list, the URL index and the
 * pending extraction history on top of it. Small adapters hold process services weakly and fall
 * back to nothing or to defaults when these are gone. The parts at namespace scope offer the vault
 * gate, the removal ports and questions about the live list through LinkedPart, so their users
 * need not include the screens' code. Settings changes reach the notifier through a signal
 * connection and not through a rebuild.
 */
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/linked_part.h"
#include "core/providers/provider_container.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/notifications/notification_center_service.h"
#include "core/services/providers/application_service_providers.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/update/ytdlp_watch_ports.h"
#include "core/utils/files/serial_worker.h"
#include "features/download_runtime/data/download_store/download_network_probe.h"
#include "features/download_runtime/data/download_store/vault_routing_gate.h"
#include "features/download_runtime/wiring/download_removal_providers.h"
#include "features/download_runtime/data/orchestration_control/download_queue_runner.h"
#include "features/download_runtime/data/orchestration_control/download_resumption.h"
#include "features/download_runtime/data/orchestration_control/download_start_now.h"
#include "features/download_runtime/data/orchestration_control/recovery_admission.h"
#include "features/download_runtime/data/orchestration_control/retry_dispatch.h"
#include "features/download_runtime/wiring/download_run_service_providers.h"
#include "features/downloads/wiring/download_recovery_providers.h"
#include "features/download_runtime/data/run_sources/current_download_texts.h"
#include "features/downloads/presentation/download_notification_coordinator.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/download_runtime/data/run_sources/download_runtime_log.h"
#include "features/downloads/presentation/download_stall_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/downloads/presentation/filtered_downloads.h"
#include "features/downloads/wiring/link_refresh_providers.h"
#include "features/downloads/wiring/shared_if_any.h"
#include "features/downloads/presentation/pending_extraction_history.h"
#include "features/downloads/presentation/pending_extraction_history_providers.h"
#include "features/downloads/presentation/rating_trigger.h"
#include "features/media_output/wiring/media_output_providers.h"
#include "features/playback_state/domain/watch_progress_service.h"
#include "features/playback_state/wiring/watch_progress_provider.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/support/domain/messages_panel_ports.h"
#include "features/extraction/data/extraction_history/extraction_history_notifier.h"
#include "features/extraction/wiring/extraction_history_providers.h"
#include "features/ytdlp/data/ytdlp/ytdlp_attempt_rules.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"

namespace korvel {

namespace {

// The stall watchdog with what its samples read. The YouTube recovery ids
// come from the yt-dlp engine the launcher built; without one no YouTube
// download runs, so none recovers.
void bindStallSources(ProviderRef& ref, DownloadsNotifierDeps& deps) {
    deps.stallWatchdog = ref.readShared(downloadStallWatchdogProvider);
    deps.mediaOutputProgress = ref.readShared(mediaOutputProgressProvider);
    // Asked before the engine is read, so that a process without one leaves youTubeRecoveryIds
    // unset and goes on building the notifier; the watchdog and the output progress above are
    // bound in either case.
    if (!ref.container().exists(ytdlpDataSourceProvider))
        return;
    // Weak, so that the function kept by the notifier does not hold the engine's recovery alive;
    // once it has gone, the ids are an empty set.
    const std::weak_ptr<YouTubeHttpRecovery> recovery = ref.readShared(ytdlpDataSourceProvider)->httpRecovery();
    deps.youTubeRecoveryIds = [recovery] {
        QSet<qint64> ids;
        if (const auto active = recovery.lock()) {
            for (auto it = active->active().keyBegin(); it != active->active().keyEnd(); ++it)
                ids.insert(*it);
        }
        return ids;
    };
}

// The downloads' events through the analytics service, each under its
// consent; dropped when the process has none or it is gone.
class AnalyticsDownloadEvents final : public DownloadEvents {
public:
    explicit AnalyticsDownloadEvents(std::weak_ptr<AnalyticsService> analytics)
        : m_analytics(std::move(analytics)) {}
    void track(const QString& name, const QVariantMap& properties) override {
        if (const auto service = m_analytics.lock())
            service->track(name, properties);
    }
    void trackDiagnostic(const QString& name, const QVariantMap& properties) override {
        if (const auto service = m_analytics.lock())
            service->track(name, properties, AnalyticsService::Category::diagnostics);
    }

private:
    std::weak_ptr<AnalyticsService> m_analytics;
};

// A missing analytics service costs one warning in the log here, not an exception: the adapter is
// still made, around an empty pointer, so the notifier has an events object to call in any case.
std::shared_ptr<DownloadEvents> downloadEvents(ProviderRef& ref) {
    return std::make_shared<AnalyticsDownloadEvents>(
        sharedIfAny(ref, analyticsServiceProvider, LogLevel::warning,
                    QStringLiteral("Download events are off: analytics unavailable: ")));
}

// The home screen's rating prompt, while its notifier lives.
class TriggerRatingPrompt final : public RatingPrompt {
public:
    explicit TriggerRatingPrompt(std::weak_ptr<RatingTriggerNotifier> trigger)
        : m_trigger(std::move(trigger)) {}
    void offer() override {
        if (const auto trigger = m_trigger.lock())
            trigger->trigger();
    }

private:
    std::weak_ptr<RatingTriggerNotifier> m_trigger;
};

// The settings screen's settings while it lives; the defaults after.
class NotifierSettings final : public DownloadsSettings {
public:
    explicit NotifierSettings(std::weak_ptr<SettingsNotifier> settings)
        : m_settings(std::move(settings)) {}
    // A copy of the state at the moment of the call; a caller that needs two settings to agree has
    // to take both from one copy.
    SettingsState settings() const override {
        const auto notifier = m_settings.lock();
        return notifier ? notifier->state() : SettingsState{};
    }

private:
    std::weak_ptr<SettingsNotifier> m_settings;
};

// In-app entries through the notification centre while this process has
// one; none are kept without it.
class CentreDownloadNotifications final : public DownloadInAppNotifications {
public:
    explicit CentreDownloadNotifications(std::weak_ptr<NotificationCenterService> centre)
        : m_centre(std::move(centre)) {}
    // The centre's add is called directly and nothing is awaited; co_return is there to make the
    // function the task the port asks for. Without a centre the task ends just the same, so the
    // caller cannot tell a dropped entry from a kept one.
    QCoro::Task<> add(DownloadNotificationMessage message) override {
        if (const auto service = m_centre.lock())
            service->add(message.type, message.title, message.body, message.id, message.metadata);
        co_return;
    }

private:
    std::weak_ptr<NotificationCenterService> m_centre;
};

// The downloads' texts, the notification centre, the desktop's toasts and,
// where the process has them, the source executions that announce their
// own downloads.
DownloadNotificationPorts notificationPorts(ProviderRef& ref) {
    DownloadNotificationPorts ports;
    ports.texts = std::make_shared<CurrentDownloadTexts>();
    ports.inApp = std::make_shared<CentreDownloadNotifications>(sharedIfAny(
        ref, notificationCenterServiceProvider, LogLevel::debug, QStringLiteral("NotificationCenterService not available: ")));
    ports.desktop = ref.read(downloadSystemNotificationsProvider);
    // Without a linked part sourceExecutions stays as the struct starts it, unlike inApp, which is
    // set even around a missing centre; the user of the ports has to allow for that.
    if (const auto* executions = LinkedPart<SourceExecutionAnnouncements>::linked())
        ports.sourceExecutions = executions->build(ref);
    return ports;
}

// The queue's dispatch gate is the vault's gate of the downloads. Beside the
// notifier, above the vault's download binding it reads.
class VaultGatePart final : public LinkedPart<DispatchGate> {
public:
    // The same provider the notifier watches, so the queue's dispatch and the list go by one gate
    // object.
    std::shared_ptr<DispatchGate> build(ProviderRef& ref) const override {
        return ref.watchShared(vaultRoutingGateProvider);
    }
};

// An object with static lifetime: LinkedPart hands out a pointer to the part, and build is called
// later with the user's ref, so the part must not go before its users.
const VaultGatePart vaultGatePart;

// The removals below the screens change the store through the downloads'
// command use cases and hand deleted rows' thumbnails to the transition
// effects, which delete the files.
class RemovalCommandsPart final : public LinkedPart<DownloadRemovalCommands> {
public:
    std::shared_ptr<DownloadRemovalCommands> build(ProviderRef& ref) const override {
        // The one command port serves here too, seen through its removal interface, so removals
        // and the list's own commands change the store through the same object.
        return ref.watchShared(downloadCommandPortProvider);
    }
};

class OrphanedThumbnailsPart final : public LinkedPart<OrphanedThumbnails> {
public:
    std::shared_ptr<OrphanedThumbnails> build(ProviderRef& ref) const override {
        return ref.watchShared(downloadTransitionEffectsProvider);
    }
};

const RemovalCommandsPart removalCommandsPart;
const OrphanedThumbnailsPart orphanedThumbnailsPart;

// Whether a download of the live downloads state runs now, as the tools'
// periodic update asks before it replaces yt-dlp; the state is read when
// asked, so the answer follows the list as it stands.
class LiveActiveDownloads final : public ActiveDownloads {
public:
    // Takes a way to reach the notifier, not the notifier: holding that itself would keep one
    // alive that a rebuild has already replaced, and the answers would come from its old list.
    explicit LiveActiveDownloads(CurrentValue<DownloadsNotifier> downloads)
        : m_downloads(downloads) {}

    // Walks the list up to the first active row; an empty list gives false. When nothing runs each
    // row is looked at, so the cost grows with the history.
    bool any() const override {
        for (const DownloadEntity& row : m_downloads()->state().downloads)
            if (row.isActive())
                return true;
        return false;
    }

private:
    CurrentValue<DownloadsNotifier> m_downloads;
};

class ActiveDownloadsPart final : public LinkedPart<ActiveDownloads> {
public:
    std::shared_ptr<ActiveDownloads> build(ProviderRef& ref) const override {
        return std::make_shared<LiveActiveDownloads>(CurrentValue(ref.container(), downloadsNotifierProvider));
    }
};

const ActiveDownloadsPart activeDownloadsPart;

// The titles of the live downloads state, as the messages composer names a
// download it writes about.
class LiveDownloadTitles final : public SupportDownloadTitles {
public:
    explicit LiveDownloadTitles(CurrentValue<DownloadsNotifier> downloads)
        : m_downloads(downloads) {}

    // The first row with the id wins. A download not in the list gives no value, which is
    // different from a download whose title is empty.
    std::optional<QString> title(qint64 id) const override {
        for (const DownloadEntity& download : m_downloads()->state().downloads)
            if (download.id == id)
                return download.title;
        return std::nullopt;
    }

private:
    CurrentValue<DownloadsNotifier> m_downloads;
};

class DownloadTitlesPart final : public LinkedPart<SupportDownloadTitles> {
public:
    std::shared_ptr<SupportDownloadTitles> build(ProviderRef& ref) const override {
        return std::make_shared<LiveDownloadTitles>(CurrentValue(ref.container(), downloadsNotifierProvider));
    }
};

const DownloadTitlesPart downloadTitlesPart;

} // namespace

const Provider<VaultRoutingGate> vaultRoutingGateProvider(QStringLiteral("vaultRoutingGateProvider"), [](ProviderRef& ref) {
    return std::make_shared<VaultRoutingGate>(ref.read(downloadVaultProvider), logDownloads);
});

const Provider<DownloadsNotifier>
    downloadsNotifierProvider(QStringLiteral("downloadsNotifierProvider"), [](ProviderRef& ref) {
        // Settings are read at call time; a settings change never rebuilds the notifier.
        const auto settings = ref.readShared(settingsProvider);
        // The settings adapter and the connection below both go through this weak pointer, so
        // neither keeps the settings alive for the notifier.
        const std::weak_ptr<SettingsNotifier> weakSettings = settings;
        DownloadsNotifierDeps deps;
        // Dependencies taken with watchShared make the notifier anew when they are replaced; those
        // taken with readShared below are fetched once for this build. Moving one from one kind to
        // the other changes when the whole list is rebuilt.
        deps.queue = ref.watchShared(downloadQueueRunnerProvider);
        deps.startNow = ref.watchShared(downloadStartNowProvider);
        deps.list = ref.watchShared(downloadQueueListProvider);
        deps.vaultGate = ref.watchShared(vaultRoutingGateProvider);
        deps.recoveryAdmission = ref.watchShared(downloadRecoveryAdmissionProvider);
        deps.retryDispatch = ref.watchShared(downloadRetryDispatchProvider);
        deps.resumption = ref.watchShared(downloadResumptionProvider);
        deps.recoveries = ref.watchShared(downloadPendingRecoveriesProvider);
        deps.removals = ref.watchShared(downloadRemovalsProvider);
        deps.store = ref.watchShared(downloadQueueStoreProvider);
        deps.commands = ref.watchShared(downloadCommandPortProvider);
        deps.effects = ref.watchShared(downloadTransitionEffectsProvider);
        deps.progressRegistry = ref.readShared(downloadProgressRegistryProvider);
        deps.gate = ref.readShared(processWorkAdmissionGateProvider);
        deps.breaker = ref.readShared(circuitBreakerProvider);
        deps.timers = ref.readShared(timerSourceProvider);
        deps.clock = ref.readShared(downloadsClockProvider);
        deps.connectivity = ref.readShared(downloadConnectivityProvider);
        deps.network = ref.readShared(downloadNetworkProbeProvider);
        deps.startupRecovery = ref.readShared(downloadStartupRecoveryProvider);
        deps.sortingRules = ref.readShared(sortingRulesProvider);
        deps.preferences = ref.readShared(sharedPreferencesProvider);
        deps.linkSources = ref.readShared(freshLinkSourceProvider);
        deps.ratingPrompt = std::make_shared<TriggerRatingPrompt>(ref.readShared(ratingTriggerProvider));
        deps.log = logDownloads;
        // Analytics here and the notification centre below may be missing in this process; their
        // lookups log that instead of throwing, so the notifier can be built without them.
        deps.events = downloadEvents(ref);
        deps.notifications = notificationPorts(ref);
        deps.vault = ref.read(downloadVaultProvider);
        // Fills the rest of deps by reference, so it must run before deps is moved into the
        // notifier.
        bindStallSources(ref, deps);
        deps.settings = std::make_shared<NotifierSettings>(weakSettings);
        auto notifier = std::make_shared<DownloadsNotifier>(std::move(deps));
        DownloadsNotifier* raw = notifier.get();
        // The connected function needs the settings from before the change, and the signal brings
        // none. This keeps the last state seen, beginning with the one at build.
        auto previous = std::make_shared<SettingsState>(settings->state());
        // The notifier is the context object: Qt drops the connection when it is destroyed, so raw
        // is not used after that.
        QObject::connect(settings.get(), &StateNotifierBase::stateChanged, raw,
                         [raw, weakSettings, previous] {
                             const auto current = weakSettings.lock();
                             if (!current)
                                 return;
                             // std::exchange stores the new state and returns the old one in a
                             // single step. If the last state was A and the settings now hold B,
                             // before is A, *previous becomes B and the notifier hears (A, B); the
                             // next change then starts from B.
                             const SettingsState before = std::exchange(*previous, current->state());
                             raw->onSettingsChanged(before, *previous);
                         });
        // A raw pointer, so that the callback adds no owner. It relies on the notifier still being
        // held when the dispose callbacks run.
        ref.onDispose([raw] { raw->dispose(); });
        return notifier;
    });

const Provider<FilteredDownloads>
    filteredDownloadsProvider(QStringLiteral("filteredDownloadsProvider"), [](ProviderRef& ref) {
        FilteredDownloadsSources sources;
        sources.clock = ref.readShared(clockProvider);
        const std::weak_ptr<WatchProgressService> progress = ref.readShared(watchProgressServiceProvider);
        sources.watchFraction = [progress](const DownloadEntity& row) {
            const auto service = progress.lock();
            // A service that has gone and a row without a stored fraction both give 0.0, the same
            // number as a video not begun.
            return service ? service->getWatchFraction(row.id).value_or(0.0) : 0.0;
        };
        // The notifier and the filter are watched, so a replacement of either gives a new filtered
        // list; the progress registry is only read, and is the one the notifier uses.
        return std::make_shared<FilteredDownloads>(
            ref.watchShared(downloadsNotifierProvider), ref.watchShared(filterProvider),
            ref.readShared(downloadProgressRegistryProvider), std::move(sources),
            std::make_shared<PooledDownloadMatchRunner>());
    });

const Provider<SerialWorker>
    downloadUrlIndexBuilderProvider(QStringLiteral("downloadUrlIndexBuilderProvider"), [](ProviderRef&) {
        // The index is made anew from the whole history at start: a million
        // rows keep its thread busy for seconds, below the GUI thread.
        return std::shared_ptr<SerialWorker>(std::make_shared<PoolSerialWorker>(PoolSerialWorker::Weight::background));
    });

const Provider<DownloadUrlIdentityIndexNotifier>
    downloadUrlIdentityIndexProvider(QStringLiteral("downloadUrlIdentityIndexProvider"), [](ProviderRef& ref) {
        // Watching the notifier ties the index to the list it indexes: a new notifier gets a new
        // index. The worker that builds it is only read, so it can serve one index after another.
        return std::make_shared<DownloadUrlIdentityIndexNotifier>(ref.watchShared(downloadsNotifierProvider),
                                                                  ref.readShared(downloadUrlIndexBuilderProvider));
    });

const Provider<PendingExtractionHistoryNotifier>
    pendingExtractionHistoryProvider(QStringLiteral("pendingExtractionHistoryProvider"), [](ProviderRef& ref) {
        // Three watched sources feed the pending entries: the extraction history, the index of the
        // downloads' URLs and the source URLs accepted from the clipboard. A replacement of one
        // makes the notifier anew.
        return std::make_shared<PendingExtractionHistoryNotifier>(ref.watchShared(extractionHistoryProvider),
                                                                  ref.watchShared(downloadUrlIdentityIndexProvider),
                                                                  ref.watchShared(acceptedClipboardSourceUrlsProvider));
    });

} // namespace korvel
