#pragma once

#include "core/providers/provider.h"
#include "features/downloads/presentation/downloads_notifier_ports.h"

namespace korvel {

// Where the downloads list gets a fresh link for an expired one: the TikTok
// resolver of the gallery-dl data source and the extraction use case.
extern const Provider<DownloadLinkSources> downloadLinkSourcesProvider;

} // namespace korvel
