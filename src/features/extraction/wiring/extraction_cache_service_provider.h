#pragma once

#include "core/providers/provider.h"
#include "features/extraction/data/extraction_cache/extraction_cache_service.h"

namespace korvel {

// The one on-disk extraction cache of the application's support folder.
extern const Provider<ExtractionCacheService> extractionCacheServiceProvider;

} // namespace korvel
