#pragma once

#include "core/providers/provider.h"
#include "features/downloads/domain/fresh_link_source.h"

namespace korvel {

// Where the downloads list gets a fresh link for an expired one: the TikTok
// resolver of the gallery-dl data source and the extraction use case.
extern const Provider<FreshLinkSource> freshLinkSourceProvider;

} // namespace korvel
