#pragma once

#include "core/providers/provider.h"

namespace korvel {

class DownloadRemovalCommands;
class DownloadRemovals;
class OrphanedThumbnails;
class PendingRecoveries;

// Cancelling and removing downloads, owned by the container below every
// screen, so the download road removes rows whether or not a downloads view
// is open.

// The store's gated cancel and delete; its part is linked in beside the
// downloads notifier, over the downloads' command use cases.
extern const Provider<DownloadRemovalCommands> downloadRemovalCommandsProvider;
// Where a deleted row's thumbnail file goes; linked in beside the notifier.
extern const Provider<OrphanedThumbnails> downloadOrphanedThumbnailsProvider;
// The automatic retries' timers and the recoveries under way.
extern const Provider<PendingRecoveries> downloadPendingRecoveriesProvider;
extern const Provider<DownloadRemovals> downloadRemovalsProvider;

} // namespace korvel
