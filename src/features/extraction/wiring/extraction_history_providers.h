#pragma once

#include "core/providers/provider.h"

namespace korvel {

class ExtractionCache;
class ExtractionHistoryNotifier;

// The store of recent extraction results, in its own file beside the
// preferences. It survives a rebuild of the history.
extern const Provider<ExtractionCache> extractionCacheProvider;
// The history over the store; rebuilt (empty, loading again) with the yt-dlp
// engine, whose attempt policy decides which YouTube results are reused.
extern const Provider<ExtractionHistoryNotifier> extractionHistoryProvider;

} // namespace korvel
