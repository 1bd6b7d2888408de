#pragma once

#include "core/providers/provider.h"

namespace korvel {

class ClipboardPreviewCoordinator;
class DownloadRoad;
class DownloadSubmitter;
class LeasedExtraction;
class TikTokDownloadProfileNotifier;
class TikTokDownloadProfileRepository;

// The download road every start goes through, the URL field's and the
// durable executions'; lives as long as the container.
extern const Provider<DownloadRoad> downloadRoadProvider;
// The download road without dialogs, as durable executions start their items.
extern const Provider<DownloadSubmitter> downloadSubmitterProvider;
// The extraction durable executions run their items with, over the road's
// own extraction, cookies, breaker and timers.
extern const Provider<LeasedExtraction> leasedExtractionProvider;

// The remembered TikTok outputs in the preference store, and the profile
// automatic starts of a TikTok post take.
extern const Provider<TikTokDownloadProfileRepository> tiktokDownloadProfileRepositoryProvider;
extern const Provider<TikTokDownloadProfileNotifier> tiktokDownloadProfileProvider;

// Light previews of copied URLs, the rich ones kept, each recorded in the
// extraction history.
extern const Provider<ClipboardPreviewCoordinator> clipboardPreviewCoordinatorProvider;

} // namespace korvel
