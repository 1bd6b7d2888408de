#pragma once

#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "features/source_browse/domain/source_probe_coordinator_factory.h"

#include <memory>

namespace korvel {

class ProviderContainer;

// The browse adapters in routing order over the extraction repositories
// and data sources; a change of any of them builds a new factory, with
// empty cursor states and caches. Fails while yt-dlp is missing.
extern const Provider<AsyncValue<std::shared_ptr<SourceProbeCoordinatorFactory>>>
    sourceProbeCoordinatorFactoryProvider;

// The current factory, waited for.
QCoro::Task<std::shared_ptr<SourceProbeCoordinatorFactory>>
readSourceProbeCoordinatorFactory(ProviderContainer& container);

} // namespace korvel
