#pragma once

#include "core/providers/provider.h"

#include <functional>

namespace korvel {

class DownloadControlOperations;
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
// Pause, resume, cancel, delete and retry of existing rows on the engines of
// the process: the yt-dlp engine and the native direct downloads.
extern const Provider<DownloadControlOperations> downloadControlOperationsProvider;
// Starts queued and retried rows through the control operations' retry with
// the plan built from the row and the current settings.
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
