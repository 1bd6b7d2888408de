/*
 * Builds the download stall watchdog and the values read from it. The watchdog takes its timer and
 * clock from providers of their own, each passing on the application's shared one. Its stalls are
 * republished as a provider value: a change reported by the watchdog invalidates that value, and
 * the next read asks the watchdog again.
 */
#include "features/downloads/presentation/download_stall_providers.h"

#include "core/providers/app/app_providers.h"
#include "core/providers/current_value.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/download_runtime/wiring/download_control_providers.h"

namespace korvel {

const Provider<Clock> downloadsClockProvider(QStringLiteral("downloadsClockProvider"),
                                             [](ProviderRef& ref) { return ref.readShared(clockProvider); });

const Provider<TimerSource> downloadStallTimerProvider(QStringLiteral("downloadStallTimerProvider"),
                                                       [](ProviderRef& ref) { return ref.readShared(timerSourceProvider); });

const Provider<DownloadStallWatchdog>
    downloadStallWatchdogProvider(QStringLiteral("downloadStallWatchdogProvider"), [](ProviderRef& ref) {
        auto watchdog = std::make_shared<DownloadStallWatchdog>(ref.readShared(downloadStallTimerProvider),
                                                                ref.readShared(downloadsClockProvider));
        // The callback holds the watchdog itself, so it is still there to be disposed when the
        // provider goes.
        ref.onDispose([watchdog] { watchdog->dispose(); });
        return watchdog;
    });

const Provider<DownloadStallWatchdog::Stalls>
    downloadStallsProvider(QStringLiteral("downloadStallsProvider"), [](ProviderRef& ref) {
        const std::shared_ptr<DownloadStallWatchdog> watchdog =
            ref.watchShared(downloadStallWatchdogProvider);
        // The listener ignores the stalls it is handed and only invalidates; the factory then runs
        // anew and takes them from stalls(). Each run adds one listener, so each removes its own
        // on dispose, or they would pile up on the same watchdog.
        const int listener = watchdog->addStallsListener(
            [stalls = CurrentValue(ref.container(), downloadStallsProvider)](const DownloadStallWatchdog::Stalls&) {
                stalls.invalidate();
            });
        // Weak, since the watchdog may be gone first, and its listeners with it.
        const std::weak_ptr<DownloadStallWatchdog> weak = watchdog;
        ref.onDispose([weak, listener] {
            if (const auto owner = weak.lock())
                owner->removeStallsListener(listener);
        });
        return watchdog->stalls();
    });

const ProviderFamily<AsyncValue<bool>, qint64> stallRestartSupportedProvider(
    QStringLiteral("stallRestartSupportedProvider"), [](ProviderRef& ref, qint64 id) {
        const std::shared_ptr<DownloadControlOperations> control =
            ref.readShared(downloadControlOperationsProvider);
        return std::make_shared<AsyncValue<bool>>(control->canRestartStalledDownload(id));
    });

} // namespace korvel
