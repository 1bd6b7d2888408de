/*
 * Builds the home screen's banner models and the update gate once, in the constructor, from the
 * container's services. Optional services go through readOrNone, which turns a failed build into a
 * null pointer, while a failure in a direct readShared leaves the constructor as an exception. The
 * update banner and the gate are given the same offer, self-update link, desktop and usage events.
 * The session-end banner exists only when the crash signals could be read.
 */
#include "features/home/presentation/home_banners.h"

#include "core/config/app_constants.h"
#include "core/config/brand_config.h"
#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/logging/pii_scrubber.h"
#include "core/navigation/update_dialog_requests.h"
#include "core/network/backend_providers.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/analytics/analytics_service.h"
#include "core/services/analytics/analytics_usage_events.h"
#include "core/services/backend/backend_service.h"
#include "core/services/diagnostics/crash_signals_controller.h"
#include "core/services/diagnostics/crash_submission.h"
#include "core/services/providers/application_service_providers.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/utils/async/detach.h"
#include "features/crash_signals/presentation/interrupted_resume.h"
#include "features/crash_signals/presentation/session_end_banner_model.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/home/presentation/announcement_banner_model.h"
#include "features/home/presentation/app_update_desktop.h"
#include "features/home/presentation/app_update_gate.h"
#include "features/home/presentation/preferences_update_install_record.h"
#include "features/home/presentation/self_update_link.h"
#include "features/home/presentation/update_banner_model.h"

namespace korvel {
namespace {

// A service the banners can do without: none when it cannot be built.
template <class T>
std::shared_ptr<T> readOrNone(const CurrentValue<T>& value, const QString& name)
{
    // Reading the value may build the service, so any exception is caught here, logged at debug
    // level and answered with null. Callers must therefore expect a null pointer.
    try {
        return value();
    } catch (...) {
        appLogger().debug(QStringLiteral("Home banners: ") + name + QStringLiteral(" unavailable: ")
                          + errorText(std::current_exception()));
        return nullptr;
    }
}

// Takes the name for the log line from the provider itself and leaves the catching to the overload
// above.
template <class T>
std::shared_ptr<T> readOrNone(ProviderContainer& container, const Provider<T>& provider)
{
    return readOrNone(CurrentValue(container, provider), provider.name());
}

std::unique_ptr<SessionEndBannerModel> sessionEndBanner(ProviderContainer& container,
                                                        std::shared_ptr<CrashSignalsController> controller)
{
    // Only a weak reference is kept, so the payload callback does not prolong the service's life.
    // It is empty from the start when the service could not be built.
    std::weak_ptr<BackendService> backend = readOrNone(container, backendServiceProvider);
    auto payload = [backend](const CrashSubmission& submission) {
        const auto facade = backend.lock();
        // With no backend at the moment of the call, the submission's own JSON serves as the
        // payload. The lock is taken on each call, so a service that goes away later leads to the
        // same fallback.
        return facade ? facade->crashPayload(crashReportRequest(submission)) : submission.toJson();
    };
    SessionEndBannerModel::Actions actions;
    // The resume callback holds both objects weakly, so storing it in the banner keeps neither
    // alive through the callback.
    std::weak_ptr<CrashSignalsController> crashes = controller;
    std::weak_ptr<DownloadsNotifier> downloads = container.readShared(downloadsNotifierProvider);
    actions.resume = [crashes, downloads](const QList<qint64>& ids) {
        const auto held = crashes.lock();
        const auto notifier = downloads.lock();
        // Both must still exist when the user resumes, otherwise the call does nothing. The task
        // receives the locked shared pointers.
        if (held && notifier)
            detach(resumeInterrupted(held, notifier, ids), held.get());
    };
    // The lambda captures nothing, which matters because it is a coroutine: captures live in the
    // lambda object and not in the coroutine frame, so they could be gone after a suspension. Log
    // text is handed through scrubString by the reader's callback.
    actions.recentLog = []() -> QCoro::Task<QString> {
        auto reading = appLogger().getRecentLogs([](const QString& text) { return scrubString(text); }, 200);
        co_return co_await std::move(reading);
    };
    return std::make_unique<SessionEndBannerModel>(std::move(controller), std::move(payload), std::move(actions));
}

} // namespace

HomeBanners::HomeBanners(ProviderContainer& container, Services services, QObject* parent)
    : QObject(parent)
{
    // May be null. The update banner is still built then, with no crash signals, and sessionEnd
    // stays null.
    const auto controller = readOrNone(services.crashSignals, QStringLiteral("crashSignalsControllerProvider"));
    std::weak_ptr<AnalyticsService> analytics = readOrNone(container, analyticsServiceProvider);

    UpdateBannerModel::Services update;
    update.offer = container.readShared(appUpdateProvider);
    // Without a self-update the link stays null, for the gate's dialog as well as for the banner.
    // The notifier is moved out of services here, so it can't be read from there afterwards.
    if (services.selfUpdate)
        update.updates = SelfUpdateLink::over(std::move(services.selfUpdate));
    // The events object is created even when analytics could not be built; it then holds an empty
    // weak reference, and the banner and the gate still get a non-null pointer.
    update.events = std::make_shared<AnalyticsUsageEvents>(analytics);
    update.desktop = std::make_shared<AppUpdateDesktop>();
    update.timers = container.readShared(timerSourceProvider);
    update.crashSignals = controller;
    update.dialogRequests = container.readShared(updateDialogRequestsProvider);
    update.runningVersion = AppConstants::version();
    update.brand = BrandConfig::current().brand();
    update.website = QUrl(BrandConfig::current().websiteUrl());

    AppUpdateGate::Services gate;
    // The gate copies its parts out of update, so this block has to come before update is moved
    // into the banner model below. After that move the shared pointers in it would be null, and
    // the gate would lose the offer.
    gate.dialog = {update.offer, update.updates, update.runningVersion, update.website, update.desktop,
                   std::make_shared<PreferencesUpdateInstallRecord>(
                       readOrNone(container, sharedPreferencesProvider), update.runningVersion)};
    gate.installedVersionKnown = AppConstants::installedVersionKnown();
    gate.events = update.events;
    m_gate = std::make_unique<AppUpdateGate>(std::move(gate));
    m_update = std::make_unique<UpdateBannerModel>(std::move(update));

    m_announcement = std::make_unique<AnnouncementBannerModel>(container.readShared(announcementsProvider),
                                                               container.readShared(dismissedAnnouncementIdsProvider),
                                                               container.readShared(sharedPreferencesProvider));
    if (controller)
        m_sessionEnd = sessionEndBanner(container, controller);
}

HomeBanners::~HomeBanners() = default;

} // namespace korvel
