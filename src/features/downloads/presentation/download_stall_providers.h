#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "features/download_runtime/domain/runtime/download_stall_watchdog.h"

namespace korvel {

// The time the downloads state reads: the process's clock unless overridden.
extern const Provider<Clock> downloadsClockProvider;
// The periodic timers of the stall watchdog: the process's timer source
// unless overridden.
extern const Provider<TimerSource> downloadStallTimerProvider;
// The one stall watchdog of the process, ticking on the stall timers and
// reading the downloads clock; disposed with its provider.
extern const Provider<DownloadStallWatchdog> downloadStallWatchdogProvider;
// The stalls the watchdog publishes; rebuilt on every change of them, so a
// listener of the container sees each new map.
extern const Provider<DownloadStallWatchdog::Stalls> downloadStallsProvider;
// Whether the engine can restart a stalled download without losing what it
// fetched; asked anew after the member is invalidated.
extern const ProviderFamily<AsyncValue<bool>, qint64> stallRestartSupportedProvider;

} // namespace korvel
