#pragma once

#include "core/providers/provider.h"

namespace korvel {

class StartDownloadUseCase;

// The one entry that creates downloads, over the yt-dlp engine, the download
// store and the shared run services.
extern const Provider<StartDownloadUseCase> startDownloadUseCaseProvider;

} // namespace korvel
