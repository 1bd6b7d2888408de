#pragma once

#include "core/providers/provider.h"

#include <memory>

namespace korvel {

class DispatchGate;
class DownloadQueueSettings;
class ProviderRef;
class DownloadQueue;
class DownloadDispatchGuard;
class DownloadLauncher;
class DownloadQueueRunner;
class DownloadQueueStore;
class DownloadSlotAdmissionService;
class DownloadStartNow;
class PublishedDownloadList;
class RetryAdmissions;

// The download queue and what it reads, owned by the container below every
// screen: the downloads list, the home road and the retries all start rows
// through the one runner.

// The queue's settings (concurrency, Wi-Fi only, ...) as the settings store holds them.
std::shared_ptr<const DownloadQueueSettings> queueSettingsOf(ProviderRef& ref);

// What the queue and the downloads list read and write of the downloads table.
extern const Provider<DownloadQueueStore> downloadQueueStoreProvider;
extern const Provider<DownloadSlotAdmissionService> downloadSlotAdmissionServiceProvider;
// The Wi-Fi-only rule of the user's settings.
extern const Provider<DownloadDispatchGuard> downloadDispatchGuardProvider;
// Starts queued and retried rows on their engines, over the control
// operations and the plan cookies the downloads' providers link in (built
// with the launcher's providers); a process without those cookies has no
// launcher.
extern const Provider<DownloadLauncher> downloadLauncherProvider;
// Whether a row the app itself starts may start now (a row saved into a
// locked vault waits); its part is linked in beside the downloads notifier.
extern const Provider<DispatchGate> downloadDispatchGateProvider;
// The downloads list as the notifier last published it.
extern const Provider<PublishedDownloadList> downloadQueueListProvider;
// The rows whose retry is being admitted now.
extern const Provider<RetryAdmissions> downloadRetryAdmissionsProvider;
extern const Provider<DownloadQueueRunner> downloadQueueRunnerProvider;
// The user's start of a row ahead of the queue order, on the same runner.
extern const Provider<DownloadStartNow> downloadStartNowProvider;
// The queue as a start on the download road works with it.
extern const Provider<DownloadQueue> downloadQueueProvider;

} // namespace korvel
