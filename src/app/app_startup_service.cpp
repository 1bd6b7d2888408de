#include "app/app_startup_service.h"
#include "app/messages_composer_binding.h"

#include "core/auth/cookie_lease_file.h"
#include "core/auth/legacy_cookie_cleaner.h"
#include "core/config/brand_config.h"
#include "core/database/sqlite_fault_signal.h"
#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/logging/stack_trace.h"
#include "core/network/backend_client.h"
#include "core/network/backend_providers.h"
#include "core/network/error_reporter_service.h"
#include "core/network/instrumentation.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/backend/backend_service.h"
#include "core/services/backend/device_auth_service.h"
#include "core/services/backend/telemetry_consent.h"
#include "core/services/diagnostics/crash_outbox.h"
#include "core/services/diagnostics/crash_signals_controller.h"
#include "core/services/diagnostics/engine_panic_recovery.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/providers/backend_client_providers.h"
#include "core/services/secret_storage/secure_credential_store.h"
#include "core/services/startup/startup_service.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"
#include "core/utils/json_variant.h"
#include "features/crash_signals/presentation/crash_signal_texts.h"
#include "features/crash_signals/wiring/crash_signals_providers.h"
#include "features/following/presentation/following_providers.h"
#include "features/following/presentation/subscription_poll_service.h"
#include "features/incidents/data/incident_feed_notifier.h"
#include "features/incidents/data/incident_providers.h"
#include "features/incidents/data/incident_watcher.h"
#include "features/incidents/providers/incident_texts.h"
#include "features/incidents/providers/incident_watcher_provider.h"
#include "features/media_output/wiring/engine_kill_switch_providers.h"
#include "features/support/data/messages_panel_notifier.h"
#include "features/support/data/support_local_notifier.h"
#include "features/support/data/support_providers.h"
#include "features/support/presentation/messages_composer_model.h"
#include "features/support/presentation/messages_panel_model.h"
#include "features/support/wiring/ticket_poll_provider.h"

#include <QCoreApplication>

namespace korvel {
namespace {

using namespace Qt::Literals::StringLiterals;

// Engine panics of an earlier run go to the backend with crash-report
// consent and are deleted unread without it. A failure keeps them for the
// next start.
QCoro::Task<> recoverEnginePanics(QString folder, std::shared_ptr<TelemetryConsent> consent,
                                  std::shared_ptr<BackendService> backend)
{
    try {
        if (!consent->crashReportsEnabled()) {
            EnginePanicRecoveryService::discardPending(folder);
            co_return;
        }
        auto recovering = EnginePanicRecoveryService::recoverPending(folder, EnginePanicRecoveryService::backendSender(backend));
        const int delivered = co_await std::move(recovering);
        if (delivered > 0)
            appLogger().info(u"Recovered "_s + QString::number(delivered) + u" engine panic report(s)"_s);
    } catch (...) {
        appLogger().warning(u"Engine panic recovery deferred: "_s + errorText(std::current_exception()));
    }
}

// What crash reporting is handed once the backend is wired, each read then.
struct CrashReportingSources {
    explicit CrashReportingSources(ProviderContainer& container)
        : backend(container, backendServiceProvider)
        , reporter(container, errorReporterServiceProvider)
        , consent(container, telemetryConsentProvider)
        , crashSignals(container, crashSignalsControllerProvider)
    {
    }

    CurrentValue<BackendService> backend;
    CurrentValue<ErrorReporterService> reporter;
    CurrentValue<TelemetryConsent> consent;
    CurrentValue<CrashSignalsController> crashSignals;
};

// Hands the backend to crash reporting: the reporter sends from now on,
// engine panics are recovered, and the crash signals send what waits in the
// outbox (or the outbox is drained directly when they cannot start).
void wireCrashReporting(const CrashReportingSources& sources, const std::optional<QString>& supportFolder)
{
    const std::shared_ptr<BackendService> backend = sources.backend();
    sources.reporter()->setBackendService(backend);
    if (supportFolder) {
        const QString folder =
            EnginePanicRecoveryService::resolvePanicDirectory(*supportFolder, BrandConfig::current().id());
        detach(recoverEnginePanics(folder, sources.consent(), backend), QCoreApplication::instance());
    }
    try {
        sources.crashSignals()->onBackendWired();
    } catch (...) {
        appLogger().debug(u"Crash signals not started: "_s + errorText(std::current_exception()));
        detach(CrashOutbox::instance().drain(backend), QCoreApplication::instance());
    }
}

// Each SQLite fault report becomes a diagnostics event.
void attachSqliteFaultSink(const std::weak_ptr<AnalyticsService>& analytics)
{
    SqliteFaultSignal::instance().setSink([analytics](const Json& report) {
        if (const auto service = analytics.lock())
            service->track(u"sqlite_fault"_s, variantMapFromJson(report), AnalyticsService::Category::diagnostics);
    });
}

std::function<void(std::exception_ptr)> backendFailureCapture(ProviderContainer& container)
{
    const std::weak_ptr<ErrorReporterService> reporter = container.readShared(errorReporterServiceProvider);
    return [reporter](std::exception_ptr failure) {
        const auto target = reporter.lock();
        const BrandConfig& brand = BrandConfig::current();
        const Json attributes{{"backend", toStdString(toString(brand.backendType()))}, {"brand", toStdString(brand.id())}};
        instrumentation::reportFailure(target.get(), failure, currentStackTrace(), u"startup.backend_init"_s,
                                       instrumentation::scrubAttributes(attributes));
    };
}

QCoro::Task<> migrateCredentials(std::shared_ptr<CredentialStore> credentials)
{
    // Only the sealed store keeps an older form to carry over.
    if (const auto sealed = std::dynamic_pointer_cast<SecureCredentialStore>(credentials)) {
        auto migrating = sealed->migrateIfNeeded();
        co_await std::move(migrating);
    }
}

StartupServices startupServices(ProviderContainer& container)
{
    StartupServices services;
    services.analytics = container.readShared(analyticsServiceProvider);
    services.client = container.readShared(backendClientProvider);
    services.backend = container.readShared(backendServiceProvider);
    services.deviceAuth = container.readShared(deviceAuthServiceProvider);
    services.remoteConfig = container.readShared(remoteConfigCacheServiceProvider);
    services.preferences = container.readShared(sharedPreferencesProvider);
    services.featureFlags = container.readShared(featureFlagsProvider);
    services.remoteConfigValues = container.readShared(remoteConfigProvider);
    services.announcements = container.readShared(announcementsProvider);
    services.dismissedAnnouncementIds = container.readShared(dismissedAnnouncementIdsProvider);
    services.killSwitchHolders = container.read(engineKillSwitchHoldersProvider);
    services.timers = container.readShared(timerSourceProvider);
    services.clock = container.readShared(clockProvider);
    return services;
}

} // namespace

std::vector<ProviderOverride> appBackendOverrides(const BackendEndpoint& endpoint)
{
    std::vector<ProviderOverride> overrides;
    overrides.push_back(backendEndpointProvider.overrideWithValue(endpoint));
    return overrides;
}

MessagesPanelModel* createMessagesPanel(ProviderContainer& container, QObject* parent)
{
    const auto lineText = [](const LocalLine& line) -> std::optional<QString> {
        if (std::optional<QString> crash = crashSignalLineText(line.kind, line.at, line.args))
            return crash;
        return incidentLineText(line.kind, line.args);
    };
    const std::weak_ptr<IncidentFeedNotifier> feed = container.readShared(incidentFeedProvider);
    const auto refreshFeed = [feed] {
        if (const auto notifier = feed.lock())
            detach(notifier->refresh(), notifier.get());
    };
    auto* panel = new MessagesPanelModel(container.readShared(messagesPanelProvider),
                                         container.readShared(supportLocalProvider), lineText, refreshFeed,
                                         createMessagesComposer(container, parent), parent);
    panel->composer()->setParent(panel);
    return panel;
}

std::unique_ptr<StartupService> makeAppStartupService(ProviderContainer& container, AppStartupPorts ports)
{
    const std::shared_ptr<PreferenceStore> preferences = container.readShared(sharedPreferencesProvider);
    const std::optional<QString> support = ports.supportFolder;

    StartupHooks hooks = std::move(ports.desktop);
    hooks.cleanLegacyCookiePreferences = [preferences]() { return LegacyCookiePreferencesCleaner::clean(*preferences); };
    // Older cookie files are looked for only in this user's private folder.
    if (support) {
        const QString cookies = cookieFolderUnder(*support);
        hooks.cleanLegacyCookieFiles = [cookies]() { return LegacyCookiePreferencesCleaner::cleanCookieFiles(cookies); };
    }
    hooks.attachSqliteFaultSink = [analytics = CurrentValue(container, analyticsServiceProvider)] {
        attachSqliteFaultSink(analytics());
    };
    const std::shared_ptr<CredentialStore> credentials = container.readShared(secureCredentialStoreProvider);
    hooks.migrateCredentials = [credentials]() { return migrateCredentials(credentials); };
    hooks.wireCrashReporting = [crashReporting = CrashReportingSources(container), support] {
        wireCrashReporting(crashReporting, support);
    };
    hooks.startTicketPolling = [tickets = CurrentValue(container, ticketPollServiceProvider)] { tickets()->start(); };
    hooks.messagesFlagOn = [flag = CurrentValue(container, messagesFlagOnProvider)] { return flag()->state(); };
    hooks.refreshIncidentFeed = [incidents = CurrentValue(container, incidentFeedProvider)] {
        const std::shared_ptr<IncidentFeedNotifier> feed = incidents();
        detach(feed->refresh(), feed.get());
    };
    hooks.startIncidentWatcher = [watcher = CurrentValue(container, incidentWatcherProvider)] { watcher()->start(); };
    hooks.startFollowingPoller = [poller = CurrentValue(container, subscriptionPollServiceProvider)] {
        poller()->start();
    };
    hooks.captureBackendFailure = backendFailureCapture(container);
    return std::make_unique<StartupService>(startupServices(container), std::move(hooks));
}

} // namespace korvel
