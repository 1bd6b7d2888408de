#include "features/executions/wiring/execution_app_ports.h"

#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "features/auto_launch/presentation/auto_launch_controller.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/executions/wiring/execution_engine_providers.h"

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

QCoro::Task<bool> AppLaunchAtLoginNotice::enabled() {
    // Read at the question: the registration is looked at only then.
    const std::shared_ptr<AutoLaunchController> controller = m_registration();
    auto refreshing = controller->refresh();
    co_return co_await std::move(refreshing) == AutoLaunchStatus::enabled;
}

void AppLaunchAtLoginNotice::openStartupSettings() {
    m_navigation()->navigateToTab(Destination::settings);
}

} // namespace korvel
