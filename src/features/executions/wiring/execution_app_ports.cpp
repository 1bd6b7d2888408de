#include "features/executions/wiring/execution_app_ports.h"

#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "features/auto_launch/presentation/auto_launch_controller.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/downloads/presentation/extraction_history_notifier.h"
#include "features/executions/wiring/execution_engine_providers.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/source_execution/data/source_execution_notification_delivery_service.h"
#include "features/url_intake/domain/download_submitter.h"

#include <stdexcept>

namespace korvel {

namespace {

// A command of the downloads state; false once the state is gone.
QCoro::Task<bool> notifierCommand(std::weak_ptr<DownloadsNotifier> downloads,
                                  QCoro::Task<bool> (DownloadsNotifier::*command)(qint64), qint64 downloadId) {
    const auto notifier = downloads.lock();
    if (!notifier)
        co_return false;
    auto running = ((*notifier).*command)(downloadId);
    co_return co_await std::move(running);
}

QCoro::Task<std::optional<bool>> answered(QCoro::Task<bool> command) {
    const bool accepted = co_await std::move(command);
    co_return accepted;
}

} // namespace

QCoro::Task<bool> AppExecutionDownloads::cancel(qint64 downloadId) {
    return notifierCommand(m_downloads, &DownloadsNotifier::cancelDownload, downloadId);
}

QCoro::Task<std::optional<bool>> AppExecutionDownloads::pause(qint64 downloadId) {
    return answered(notifierCommand(m_downloads, &DownloadsNotifier::pauseDownload, downloadId));
}

QCoro::Task<std::optional<bool>> AppExecutionDownloads::resume(qint64 downloadId) {
    return answered(notifierCommand(m_downloads, &DownloadsNotifier::resumeDownload, downloadId));
}

QCoro::Task<bool> AppExecutionDownloads::resumeDeferredLive(qint64 downloadId) {
    return notifierCommand(m_downloads, &DownloadsNotifier::resumeDeferredLiveDownload, downloadId);
}

int AppExecutionDownloads::maxConcurrent() const {
    const auto notifier = m_settings.lock();
    return notifier ? notifier->state().maxConcurrentDownloads : SettingsState{}.maxConcurrentDownloads;
}

QCoro::Task<VideoPreview> AppExecutionMedia::preview(QString url) {
    // A preview that fetched nothing fails, so the coordinator falls back to the listing.
    const std::shared_ptr<DownloadSubmitter> owner = m_submitter.lock();
    if (!owner)
        throw std::runtime_error("No preview service");
    auto fetching = owner->preview(std::move(url));
    const std::optional<VideoPreview> preview = co_await std::move(fetching);
    if (!preview)
        throw std::runtime_error("No preview for the item");
    co_return *preview;
}

QCoro::Task<void> AppExecutionMedia::recordExtraction(QString url, VideoInfo info) {
    if (const auto notifier = m_history.lock()) {
        auto adding = notifier->addExtraction(std::move(url), std::move(info));
        co_await std::move(adding);
    }
}

QCoro::Task<void> AppExecutionNotifications::publishPending() {
    auto publishing = m_delivery->publishPending();
    co_await std::move(publishing);
}

QCoro::Task<bool> AppLaunchAtLoginNotice::enabled() {
    // Read at the question: the registration is looked at only then.
    const std::shared_ptr<AutoLaunchController> controller = m_registration();
    auto refreshing = controller->refresh();
    co_return co_await std::move(refreshing) == AutoLaunchStatus::enabled;
}

void AppLaunchAtLoginNotice::openStartupSettings() {
    m_navigation()->navigateToTab(Destination::settings);
}

QString AppExecutionLibraryRoot::libraryRoot() const {
    return *m_root();
}

} // namespace korvel
