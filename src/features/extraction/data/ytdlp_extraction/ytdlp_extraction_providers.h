#pragma once

#include "core/providers/provider.h"
#include "features/extraction/domain/extraction/extraction_ports.h"

namespace korvel {

// The process's yt-dlp engine as the extraction use case is built from it.
extern const Provider<ports::YtDlpDataSource> extractionYtDlpProvider;

} // namespace korvel
