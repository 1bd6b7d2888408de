/*
 * Fills the two scheduled-download callbacks of the shell's services from the downloads notifier.
 * Both hold it weakly, so the services don't keep it alive; once it is gone, starting does nothing
 * and the earliest time is none.
 */
#include "features/shell/presentation/shell_download_bindings.h"

#include "features/downloads/presentation/downloads_notifier.h"
#include "features/shell/presentation/shell_services.h"

namespace korvel {

void bindShellDownloadWork(ShellServices& services, const std::shared_ptr<DownloadsNotifier>& downloads)
{
    const std::weak_ptr<DownloadsNotifier> notifier = downloads;
    services.startDueScheduledDownloads = [notifier]() -> QCoro::Task<> {
        // The locked pointer stays in the coroutine frame, keeping the notifier alive until the
        // start has ended.
        if (const auto held = notifier.lock()) {
            auto starting = held->checkAndStartScheduledDownloads();
            co_await std::move(starting);
        }
    };
    services.earliestScheduledDownloadAt = [notifier]() -> std::optional<qint64> {
        const auto held = notifier.lock();
        const std::optional<Instant> at = held ? held->earliestScheduledDownloadAt() : std::nullopt;
        if (!at)
            return std::nullopt;
        return std::chrono::duration_cast<std::chrono::milliseconds>(at->time_since_epoch()).count();
    };
}

} // namespace korvel
