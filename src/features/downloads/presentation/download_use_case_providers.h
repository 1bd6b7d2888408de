#pragma once

#include "core/providers/provider.h"

namespace korvel {

class StartDownloadUseCase;
class ExtractVideoInfoUseCase;

// The one entry that creates downloads, over the yt-dlp engine, the download
// store and the shared run services.
extern const Provider<StartDownloadUseCase> startDownloadUseCaseProvider;
// The one entry from a URL to its media information.
extern const Provider<ExtractVideoInfoUseCase> extractVideoInfoUseCaseProvider;

} // namespace korvel
