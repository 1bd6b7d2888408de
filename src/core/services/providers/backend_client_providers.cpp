/*
 * Builds the error reporter and the backend client that reports through it. The reporter follows
 * the crash-report consent by a listener, while the client is rebuilt with the credential store
 * and disposed of with its provider. The client reads the reporter without watching it.
 */
#include "core/services/providers/backend_client_providers.h"

#include "core/logging/app_logger.h"
#include "core/logging/pii_scrubber.h"
#include "core/network/backend_client.h"
#include "core/network/backend_providers.h"
#include "core/network/network_monitor_service.h"
#include "core/platform/clock.h"
#include "core/providers/provider_container.h"
#include "core/services/backend/telemetry_consent.h"
#include "core/services/diagnostics/backend_error_reporter.h"
#include "core/services/diagnostics/crash_outbox.h"
#include "core/services/providers/application_service_providers.h"

namespace korvel {

const Provider<ErrorReporterService> errorReporterServiceProvider(
    QStringLiteral("errorReporterServiceProvider"), [](ProviderRef& ref) -> std::shared_ptr<ErrorReporterService> {
        const std::shared_ptr<TelemetryConsent> consent = ref.readShared(telemetryConsentProvider);
        auto reporter = std::make_shared<BackendErrorReporter>(BackendErrorReporter::Options{
            std::make_shared<SystemClock>(), &CrashOutbox::instance(), [] {
                // The log lines are collected when the reporter asks for them, at most 100, with
                // scrubString handed along to clean their text.
                return appLogger().getRecentLogs([](const QString& text) { return scrubString(text); }, 100);
            }});
        // The listener below hears of changes only, so the present consent is applied first.
        reporter->setEnabled(consent->crashReportsEnabled());
        // The consent holds the listener. A strong reporter pointer in it would keep the reporter
        // alive as long as the consent, and a strong consent pointer would make the consent own
        // itself.
        const std::weak_ptr<BackendErrorReporter> weakReporter = reporter;
        const std::weak_ptr<TelemetryConsent> weakConsent = consent;
        consent->addListener([weakReporter, weakConsent] {
            const auto target = weakReporter.lock();
            const auto policy = weakConsent.lock();
            if (target && policy)
                target->setEnabled(policy->crashReportsEnabled());
        });
        return reporter;
    });

const Provider<BackendClient> backendClientProvider(QStringLiteral("backendClientProvider"), [](ProviderRef& ref) {
    // The monitor is a QObject the client watches through a guarded pointer.
    auto& monitor = ref.read(networkMonitorServiceProvider);
    auto client = std::make_shared<BackendClient>(
        ref.watchShared(secureCredentialStoreProvider), ref.readShared(errorReporterServiceProvider), &monitor,
        ref.read(backendEndpointProvider), ref.read(deviceIdentityProvider), std::make_shared<SystemClock>());
    // The callback's reference keeps the client alive until dispose has been called on it.
    ref.onDispose([client] { client->dispose(); });
    return client;
});

} // namespace korvel
