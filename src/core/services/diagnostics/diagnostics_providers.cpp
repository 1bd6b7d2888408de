/*
 * Wires the crash signals controller to the rest of the application when its provider is first
 * built. Shared dependencies are gathered into one inputs object, which is moved into the
 * controller once complete. Sending a report goes through a coroutine that turns a weak backend
 * reference into a strong one for the length of the request.
 */
#include "core/services/diagnostics/diagnostics_providers.h"

#include "core/config/app_constants.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/diagnostics/crash_outbox.h"
#include "core/services/diagnostics/crash_signals_controller.h"
#include "core/services/providers/application_service_providers.h"
#include "core/storage/preferences/preference_providers.h"

namespace korvel {

namespace {

QCoro::Task<Result<CrashResponse>> submitThrough(std::weak_ptr<BackendService> backend, CrashSubmission submission,
                                                 bool userChoice)
{
    // The strong reference lives in the coroutine frame, so the backend cannot be destroyed while
    // the request is suspended. A backend already gone gives a failed result instead of an
    // exception.
    const auto facade = backend.lock();
    if (!facade)
        co_return Result<CrashResponse>::failure(std::runtime_error("the backend facade is gone"));
    auto sending = submitCrashSubmission(facade, std::move(submission), userChoice);
    co_return co_await std::move(sending);
}

} // namespace

const Provider<CrashSignalsController> crashSignalsControllerProvider(
    QStringLiteral("crashSignalsControllerProvider"), [](ProviderRef& ref) {
        CrashSignalsInputs inputs;
        inputs.store = std::make_shared<CrashSignalsStore>(ref.watchShared(sharedPreferencesProvider));
        inputs.policy = ref.watchShared(telemetryConsentProvider);
        inputs.runningVersion = AppConstants::version();
        inputs.runningBuild = AppConstants::buildNumber();
        // Held weakly, so the controller's submit function does not by itself keep the backend
        // alive.
        const std::weak_ptr<BackendService> backend = ref.readShared(backendServiceProvider);
        inputs.submit = [backend](CrashSubmission submission, bool userChoice) {
            return submitThrough(backend, std::move(submission), userChoice);
        };
        const std::weak_ptr<AnalyticsService> analytics = ref.readShared(analyticsServiceProvider);
        inputs.track = [analytics](const QString& name, const QVariantMap& properties) {
            // An event raised after the analytics service is gone is dropped silently.
            if (const auto service = analytics.lock())
                service->track(name, properties, AnalyticsService::Category::diagnostics);
        };
        inputs.clock = ref.watchShared(clockProvider);
        inputs.timers = ref.watchShared(timerSourceProvider);
        inputs.outbox = &CrashOutbox::instance();
        auto controller = std::make_shared<CrashSignalsController>(std::move(inputs));
        // The callback owns a reference too, so the controller still exists when dispose() runs,
        // even if nobody else holds it.
        ref.onDispose([controller] { controller->dispose(); });
        return controller;
    });

} // namespace korvel
