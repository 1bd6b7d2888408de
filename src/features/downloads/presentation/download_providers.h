#pragma once

#include "core/providers/provider.h"

#include <functional>

namespace korvel {

class DownloadDispatchGuard;
class DownloadLauncher;
class DownloadProgressRegistry;
class DownloadQueueStore;
class DownloadSlotAdmissionService;
class DownloadTransitionEffects;
class DownloadsNotifier;
class FilterNotifier;
class FilterPersistenceService;
class FilteredDownloads;

// Services of neighbours whose own providers do not exist yet; each has the
// plain default named beside it, and start-up may override it.
// The Wi-Fi-only rule; without a connectivity source every connection counts
// as allowed, so the rule never blocks on a guess.
extern const Provider<DownloadDispatchGuard> downloadDispatchGuardProvider;
// Starts rows through the download use cases; until those are bound every
// start fails with a readable error and the row stays queued.
extern const Provider<DownloadLauncher> downloadLauncherProvider;
// Telemetry, notifications and completion actions; none by default.
extern const Provider<DownloadTransitionEffects> downloadTransitionEffectsProvider;
// A whole number below the bound, for back-off jitter.
extern const Provider<std::function<int(int)>> downloadRandomProvider;

extern const Provider<DownloadProgressRegistry> downloadProgressRegistryProvider;
extern const Provider<DownloadQueueStore> downloadQueueStoreProvider;
extern const Provider<DownloadSlotAdmissionService> downloadSlotAdmissionServiceProvider;
// Lives as long as the container; settings changes never rebuild it.
extern const Provider<DownloadsNotifier> downloadsNotifierProvider;

extern const Provider<FilterPersistenceService> filterPersistenceServiceProvider;
extern const Provider<FilterNotifier> filterProvider;
extern const Provider<FilteredDownloads> filteredDownloadsProvider;

} // namespace korvel
