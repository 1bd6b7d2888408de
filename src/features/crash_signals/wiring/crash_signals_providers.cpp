/*
 * Builds the crash signals controller, the timeline lines it writes to and the watch over download
 * statuses. The controller receives its surroundings as stores, shared services and callbacks in
 * CrashSignalsInputs, so it calls the backend, analytics and update offer through functions set
 * here. Backend and analytics are held weakly: a request made after the backend is gone returns a
 * failure, and a tracking call after analytics is gone is dropped. A linked part supplies the
 * messages timeline with the crash sentences.
 */
#include "features/crash_signals/wiring/crash_signals_providers.h"

#include "core/config/app_constants.h"
#include "core/network/backend_providers.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/linked_part.h"
#include "core/providers/provider_container.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/backend/backend_service.h"
#include "core/services/diagnostics/crash_outbox.h"
#include "core/services/diagnostics/crash_signal_lines.h"
#include "core/services/diagnostics/crash_signals_controller.h"
#include "core/services/providers/application_service_providers.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/crash_signals/domain/download_status_rows.h"
#include "features/crash_signals/presentation/crash_signal_texts.h"
#include "features/crash_signals/wiring/notifier_listed_downloads.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/support/data/support_crash_signal_lines.h"
#include "features/support/domain/messages_panel_ports.h"
#include "features/support/domain/support_providers.h"

namespace korvel {

namespace {

// Takes the weak pointer and the submission by value, since a coroutine can outlive its caller's
// variables. userChoice is passed on unchanged.
QCoro::Task<Result<CrashResponse>> submitThrough(std::weak_ptr<BackendService> backend, CrashSubmission submission,
                                                 bool userChoice)
{
    // The locked pointer stays in the coroutine's frame, which keeps the backend alive until the
    // answer is there.
    const auto facade = backend.lock();
    if (!facade)
        co_return Result<CrashResponse>::failure(std::runtime_error("the backend facade is gone"));
    auto sending = submitCrashSubmission(facade, std::move(submission), userChoice);
    co_return co_await std::move(sending);
}

QCoro::Task<Result<QList<CrashStatusItem>>> statusThrough(std::weak_ptr<BackendService> backend, QStringList ids)
{
    // As with a submission, a missing backend gives a failure result rather than an exception, so
    // the caller has one way to learn of it.
    const auto facade = backend.lock();
    if (!facade)
        co_return Result<QList<CrashStatusItem>>::failure(std::runtime_error("the backend facade is gone"));
    auto asking = facade->getCrashStatus(std::move(ids));
    co_return co_await std::move(asking);
}

// The crash lines of the messages timeline, beside the provider of the
// lines themselves, which the running application reads.
class CrashLineTexts final : public SupportCrashLineTexts {
public:
    // The texts object has no state; the wording and the choice of kinds stay in
    // crashSignalLineText, and its empty result for another kind is passed through.
    std::optional<QString> lineText(const QString& kind, Instant at, const QMap<QString, QString>& args) const override
    {
        return crashSignalLineText(kind, at, args);
    }
};

class CrashLineTextsPart final : public LinkedPart<SupportCrashLineTexts> {
public:
    std::shared_ptr<SupportCrashLineTexts> build(ProviderRef&) const override { return std::make_shared<CrashLineTexts>(); }
};

const CrashLineTextsPart crashLineTextsPart;

} // namespace

const Provider<CrashSignalLines> crashSignalLinesProvider(QStringLiteral("crashSignalLinesProvider"), [](ProviderRef& ref) {
    return std::shared_ptr<CrashSignalLines>(std::make_shared<SupportCrashSignalLines>(ref.watchShared(supportLocalProvider)));
});

const Provider<CrashSignalsController> crashSignalsControllerProvider(
    QStringLiteral("crashSignalsControllerProvider"), [](ProviderRef& ref) {
        CrashSignalsInputs inputs;
        inputs.store = std::make_shared<CrashSignalsStore>(ref.watchShared(sharedPreferencesProvider));
        inputs.policy = ref.watchShared(telemetryConsentProvider);
        inputs.lines = ref.watchShared(crashSignalLinesProvider);
        inputs.runningVersion = AppConstants::version();
        inputs.runningBuild = AppConstants::buildNumber();
        const auto updateOffer = ref.readShared(appUpdateProvider);
        // The offer is looked up on each call, so the controller gets the state of that moment
        // rather than of its construction. No answer yet, or an answer without an available
        // update, gives no version.
        inputs.offeredVersion = [updateOffer]() -> std::optional<QString> {
            const auto& answer = updateOffer->state();
            if (answer && answer->updateAvailable)
                return answer->latestVersion;
            return std::nullopt;
        };
        const std::weak_ptr<BackendService> backend = ref.readShared(backendServiceProvider);
        // The lambda copies its weak pointer into the coroutine's parameters, so a running request
        // doesn't depend on the lambda itself.
        inputs.fetchStatus = [backend](QStringList ids) { return statusThrough(backend, std::move(ids)); };
        inputs.submit = [backend](CrashSubmission submission, bool userChoice) {
            return submitThrough(backend, std::move(submission), userChoice);
        };
        const std::weak_ptr<AnalyticsService> analytics = ref.readShared(analyticsServiceProvider);
        // Events are filed under the diagnostics category here; the controller supplies just a
        // name and properties.
        inputs.track = [analytics](const QString& name, const QVariantMap& properties) {
            if (const auto service = analytics.lock())
                service->track(name, properties, AnalyticsService::Category::diagnostics);
        };
        inputs.clock = ref.watchShared(clockProvider);
        inputs.timers = ref.watchShared(timerSourceProvider);
        // The outbox is a shared instance reached by address; the controller gets a plain pointer
        // and no ownership.
        inputs.outbox = &CrashOutbox::instance();
        // The inputs are moved from here, so each field must be set before this line. The
        // connection that follows takes the raw pointer with the controller as its context: it
        // ends with the controller, while a shared pointer in the lambda would keep the controller
        // alive for as long as the connection exists.
        auto controller = std::make_shared<CrashSignalsController>(std::move(inputs));
        // Every change of the update offer may offer a fix.
        QObject::connect(updateOffer.get(), &StateNotifierBase::stateChanged, controller.get(),
                         [target = controller.get()] { target->evaluateFixes(); });
        // The dispose callback owns a reference, so the controller still exists when dispose() is
        // called on it.
        ref.onDispose([controller] { controller->dispose(); });
        return controller;
    });

const Provider<DownloadStatusWatch> downloadStatusWatchProvider(QStringLiteral("downloadStatusWatchProvider"),
                                                                [](ProviderRef& ref) {
    // The weak pointer goes to the list source as well, so the watch doesn't prolong the
    // notifier's life. If the notifier is already gone, no connection is made and the source lists
    // nothing.
    const std::weak_ptr<DownloadsNotifier> downloads = ref.watchShared(downloadsNotifierProvider);
    auto watch = std::make_shared<DownloadStatusWatch>(std::make_shared<NotifierListedDownloads>(downloads));
    // A task of its own after the publish: a long history's first list is
    // read here, and the loop should not wait for both at once.
    if (const auto source = downloads.lock())
        QObject::connect(source.get(), &StateNotifierBase::stateChanged, watch.get(),
                         &DownloadStatusWatch::refreshSoon);
    return watch;
});

} // namespace korvel
