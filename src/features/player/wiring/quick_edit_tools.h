#pragma once

#include "features/player/presentation/desktop_playback.h"

namespace korvel {

class ConversionQueueNotifier;
class ProviderContainer;

// Hands a quick edit to the conversion queue as a "Quick Edit" job.
std::shared_ptr<QuickEditQueue> conversionQuickEditQueue(std::shared_ptr<ConversionQueueNotifier> queue);

// The quick-edit panel's production parts: the process-wide edits, the
// conversion queue and whether the managed ffmpeg is there, followed as it
// changes. The container outlives the playback.
void bindQuickEditTools(DesktopPlayback::Options& options, ProviderContainer& container);

} // namespace korvel
