/*
 * Defines the application's own start-up steps and sorts them into lists, one for each moment of
 * the background start-up. A step holds either a service resolved while the lists are built or a
 * CurrentValue that it looks up when it runs, and so meets the instance in force at that time.
 * Crash recovery and the feed refresh are detached, which lets their steps end while that work
 * goes on. The capture for backend failures and the merging of a second set of steps complete the
 * set.
 */
#include "app/app_startup_steps.h"

#include "core/auth/cookie_lease_file.h"
#include "core/auth/legacy_cookie_cleaner.h"
#include "core/config/brand_config.h"
#include "core/database/sqlite_fault_signal.h"
#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/logging/stack_trace.h"
#include "core/network/error_reporter_service.h"
#include "core/network/instrumentation.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/backend/backend_service.h"
#include "core/services/backend/telemetry_consent.h"
#include "core/services/diagnostics/crash_outbox.h"
#include "core/services/diagnostics/crash_signals_controller.h"
#include "core/services/diagnostics/engine_panic_recovery.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/providers/backend_client_providers.h"
#include "core/services/secret_storage/secure_credential_store.h"
#include "core/services/tickets/ticket_poll_service.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"
#include "core/utils/json_variant.h"
#include "features/crash_signals/wiring/crash_signals_providers.h"
#include "features/following/wiring/following_providers.h"
#include "features/following/presentation/subscription_poll_service.h"
#include "features/incidents/data/incident_feed_notifier.h"
#include "features/incidents/domain/incident_providers.h"
#include "features/incidents/data/incident_watcher.h"
#include "features/incidents/wiring/incident_watcher_provider.h"
#include "features/support/domain/support_providers.h"
#include "features/support/wiring/ticket_poll_provider.h"

#include <QCoreApplication>

namespace korvel {
namespace {

using namespace Qt::Literals::StringLiterals;

// Nothing is logged for a count of zero, the usual result once the old data is gone. The caller's
// text starts with a space because none is added here: 3 gives "Removed 3 obsolete plaintext
// cookie records".
void logRemoved(int removed, const QString& what) {
    if (removed > 0)
        appLogger().info(u"Removed "_s + QString::number(removed) + what);
}

class LegacyCookieRecordsStep final : public StartupStep {
public:
    explicit LegacyCookieRecordsStep(std::shared_ptr<PreferenceStore> preferences)
        : m_preferences(std::move(preferences)) {}
    QString name() const override { return u"legacy_cookie_records"_s; }
    QCoro::Task<> run() override {
        // The cleaner works on a reference to the store. It stays valid across the wait because
        // the step shares ownership, so the step itself must live until its run has finished.
        auto cleaning = LegacyCookiePreferencesCleaner::clean(*m_preferences);
        logRemoved(co_await std::move(cleaning), u" obsolete plaintext cookie records"_s);
    }

private:
    std::shared_ptr<PreferenceStore> m_preferences;
};

// Older cookie files are looked for only in this user's private folder.
class LegacyCookieFilesStep final : public StartupStep {
public:
    explicit LegacyCookieFilesStep(QString folder)
        : m_folder(std::move(folder)) {}
    QString name() const override { return u"legacy_cookie_files"_s; }
    QCoro::Task<> run() override {
        auto cleaning = LegacyCookiePreferencesCleaner::cleanCookieFiles(m_folder);
        logRemoved(co_await std::move(cleaning), u" obsolete unmanaged cookie files"_s);
    }

private:
    QString m_folder;
};

// Each SQLite fault report becomes a diagnostics event.
class SqliteFaultSinkStep final : public StartupStep {
public:
    explicit SqliteFaultSinkStep(CurrentValue<AnalyticsService> analytics)
        : m_analytics(std::move(analytics)) {}
    QString name() const override { return u"sqlite_fault_sink"_s; }
    QCoro::Task<> run() override {
        // The sink is stored in a process-wide object, so it holds the service weakly; a shared
        // pointer there would keep the service alive after its container let go. A report that
        // arrives once the service is gone is dropped.
        const std::weak_ptr<AnalyticsService> analytics = m_analytics();
        SqliteFaultSignal::instance().setSink([analytics](const Json& report) {
            if (const auto service = analytics.lock())
                service->track(u"sqlite_fault"_s, variantMapFromJson(report),
                               AnalyticsService::Category::diagnostics);
        });
        // Nothing is awaited, but this statement is what makes the function a coroutine that can
        // return a finished task.
        co_return;
    }

private:
    CurrentValue<AnalyticsService> m_analytics;
};

// Only the sealed store keeps an older form to carry over.
class CredentialMigrationStep final : public StartupStep {
public:
    explicit CredentialMigrationStep(std::shared_ptr<CredentialStore> credentials)
        : m_credentials(std::move(credentials)) {}
    QString name() const override { return u"credential_migration"_s; }
    QCoro::Task<> run() override {
        // For any other kind of store, or an empty pointer, the cast gives null and the step ends
        // without doing anything.
        if (const auto sealed = std::dynamic_pointer_cast<SecureCredentialStore>(m_credentials)) {
            auto migrating = sealed->migrateIfNeeded();
            co_await std::move(migrating);
        }
    }

private:
    std::shared_ptr<CredentialStore> m_credentials;
};

// Engine panics of an earlier run go to the backend with crash-report
// consent and are deleted unread without it. A failure keeps them for the
// next start.
QCoro::Task<> recoverEnginePanics(QString folder, std::shared_ptr<TelemetryConsent> consent,
                                  std::shared_ptr<BackendService> backend) {
    // This coroutine is detached and can run on after the step that started it, so it takes the
    // folder and both services by value. Its errors are caught here because the step does not wait
    // for them.
    try {
        // Consent is read once, before any report is opened, so a change during the sending does
        // not affect this run.
        if (!consent->crashReportsEnabled()) {
            EnginePanicRecoveryService::discardPending(folder);
            co_return;
        }
        auto recovering = EnginePanicRecoveryService::recoverPending(
            folder, EnginePanicRecoveryService::backendSender(backend));
        // Only a positive count is logged; a start with nothing to recover leaves no line.
        const int delivered = co_await std::move(recovering);
        if (delivered > 0)
            appLogger().info(u"Recovered "_s + QString::number(delivered) + u" engine panic report(s)"_s);
    } catch (...) {
        appLogger().warning(u"Engine panic recovery deferred: "_s + errorText(std::current_exception()));
    }
}

// Hands the backend to crash reporting: the reporter sends from now on,
// engine panics are recovered, and the crash signals send what waits in the
// outbox (or the outbox is drained directly when they cannot start). Each
// service is read as it is when the backend is wired.
class CrashReportingStep final : public StartupStep {
public:
    // Only lookups are stored here. The four services are fetched in run, when the backend is
    // wired.
    CrashReportingStep(ProviderContainer& container, std::optional<QString> supportFolder)
        : m_backend(container, backendServiceProvider)
        , m_reporter(container, errorReporterServiceProvider)
        , m_consent(container, telemetryConsentProvider)
        , m_crashSignals(container, crashSignalsControllerProvider)
        , m_supportFolder(std::move(supportFolder)) {}
    QString name() const override { return u"crash_reporting"_s; }
    QCoro::Task<> run() override {
        const std::shared_ptr<BackendService> backend = m_backend();
        // The reporter gets the backend before the recovery and the crash signals start, so a
        // failure reported by either can already be sent.
        m_reporter()->setBackendService(backend);
        // Without a support folder only the panic recovery is left out; the crash signals are
        // still started.
        if (m_supportFolder) {
            const QString folder = EnginePanicRecoveryService::resolvePanicDirectory(
                *m_supportFolder, BrandConfig::current().id());
            // Detached with the application object as context, so the start-up does not wait for
            // reports to be sent.
            detach(recoverEnginePanics(folder, m_consent(), backend), QCoreApplication::instance());
        }
        // The try covers both the lookup and the call, so a controller that cannot be created
        // leads to the same fallback as one that fails to start.
        try {
            m_crashSignals()->onBackendWired();
        } catch (...) {
            appLogger().debug(u"Crash signals not started: "_s + errorText(std::current_exception()));
            // The drain is detached, as C++ does not allow co_await inside a catch handler. It
            // uses the backend fetched above, the same one the reporter was given.
            detach(CrashOutbox::instance().drain(backend), QCoreApplication::instance());
        }
        co_return;
    }

private:
    CurrentValue<BackendService> m_backend;
    CurrentValue<ErrorReporterService> m_reporter;
    CurrentValue<TelemetryConsent> m_consent;
    CurrentValue<CrashSignalsController> m_crashSignals;
    std::optional<QString> m_supportFolder;
};

// Starts a container's service as it is when the step runs.
template <class Service> class ServiceStartStep final : public StartupStep {
public:
    ServiceStartStep(QString name, CurrentValue<Service> service)
        : m_name(std::move(name))
        , m_service(std::move(service)) {}
    QString name() const override { return m_name; }
    QCoro::Task<> run() override {
        // An exception from the lookup or from start is kept in the returned task and reaches
        // whoever awaits the step.
        m_service()->start();
        co_return;
    }

private:
    QString m_name;
    CurrentValue<Service> m_service;
};

// The incident feed is refreshed when this brand's messages flag is on at
// the moment the step runs.
class IncidentFeedStep final : public StartupStep {
public:
    explicit IncidentFeedStep(ProviderContainer& container)
        : m_flag(container, messagesFlagOnProvider)
        , m_feed(container, incidentFeedProvider) {}
    QString name() const override { return u"incident_feed"_s; }
    QCoro::Task<> run() override {
        // The flag is read once. If it is off, the feed is not even looked up, and turning it on
        // later does not bring this step back.
        if (!m_flag()->state())
            co_return;
        const std::shared_ptr<IncidentFeedNotifier> feed = m_feed();
        // The feed is the context of its own refresh, and the step ends without waiting for the
        // result.
        detach(feed->refresh(), feed.get());
    }

private:
    CurrentValue<StateCell<bool>> m_flag;
    CurrentValue<IncidentFeedNotifier> m_feed;
};

// Reports a failed backend start together with the backend type and brand id, so that failures can
// be told apart by brand.
class AppBackendFailureCapture final : public StartupFailureCapture {
public:
    // Held weakly, so a capture kept by the start-up service does not prolong the reporter's life.
    explicit AppBackendFailureCapture(std::weak_ptr<ErrorReporterService> reporter)
        : m_reporter(std::move(reporter)) {}
    void capture(std::exception_ptr failure) override {
        // If the reporter is gone this is empty, and reportFailure is still called, with a null
        // target.
        const auto target = m_reporter.lock();
        const BrandConfig& brand = BrandConfig::current();
        const Json attributes{{"backend", toStdString(toString(brand.backendType()))},
                              {"brand", toStdString(brand.id())}};
        instrumentation::reportFailure(target.get(), failure, currentStackTrace(), u"startup.backend_init"_s,
                                       instrumentation::scrubAttributes(attributes));
    }

private:
    std::weak_ptr<ErrorReporterService> m_reporter;
};

// Moves the steps over in order and leaves empty pointers behind in the source list, which must
// not be run afterwards.
void appendEach(StartupStepList& into, StartupStepList& more) {
    into.insert(into.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

} // namespace

// The preference and credential stores are resolved during this call, while the steps built on
// CurrentValue or the container wait until they run. The container must therefore stay alive as
// long as the steps do. The application adds nothing to the delayed list.
StartupSteps appStartupSteps(ProviderContainer& container, const std::optional<QString>& supportFolder) {
    StartupSteps steps;
    steps.cleanUp.push_back(
        std::make_shared<LegacyCookieRecordsStep>(container.readShared(sharedPreferencesProvider)));
    // The file cleaning has no folder to search without a support folder, so the step is left out
    // altogether rather than given an empty path.
    if (supportFolder)
        steps.cleanUp.push_back(std::make_shared<LegacyCookieFilesStep>(cookieFolderUnder(*supportFolder)));
    steps.local.push_back(
        std::make_shared<SqliteFaultSinkStep>(CurrentValue(container, analyticsServiceProvider)));
    steps.beforeRegistration.push_back(
        std::make_shared<CredentialMigrationStep>(container.readShared(secureCredentialStoreProvider)));
    // Added even without a support folder, since only its panic recovery needs one.
    steps.backendWired.push_back(std::make_shared<CrashReportingStep>(container, supportFolder));
    // Steps in one list keep the order in which they are pushed, so ticket polling stands before
    // the incident watcher.
    steps.afterBackend.push_back(std::make_shared<ServiceStartStep<TicketPollService>>(
        u"ticket_polling"_s, CurrentValue(container, ticketPollServiceProvider)));
    steps.afterBackend.push_back(std::make_shared<ServiceStartStep<IncidentWatcher>>(
        u"incident_watcher"_s, CurrentValue(container, incidentWatcherProvider)));
    steps.afterBackendDelayed.push_back(std::make_shared<IncidentFeedStep>(container));
    steps.last.push_back(std::make_shared<ServiceStartStep<SubscriptionPollService>>(
        u"following_poller"_s, CurrentValue(container, subscriptionPollServiceProvider)));
    return steps;
}

std::shared_ptr<StartupFailureCapture> appBackendFailureCapture(ProviderContainer& container) {
    return std::make_shared<AppBackendFailureCapture>(container.readShared(errorReporterServiceProvider));
}

// Each list is joined only with its namesake, so a step never changes its moment. A list added to
// StartupSteps needs a line here too, or the steps the second set has in it are lost. The second
// set is taken by value because its steps are moved out.
void appendStartupSteps(StartupSteps& into, StartupSteps more) {
    appendEach(into.cleanUp, more.cleanUp);
    appendEach(into.local, more.local);
    appendEach(into.delayed, more.delayed);
    appendEach(into.beforeRegistration, more.beforeRegistration);
    appendEach(into.backendWired, more.backendWired);
    appendEach(into.afterBackend, more.afterBackend);
    appendEach(into.afterBackendDelayed, more.afterBackendDelayed);
    appendEach(into.last, more.last);
}

} // namespace korvel
