#pragma once

#include "core/providers/provider.h"

namespace korvel {

class YouTubeWebViewSnapshotService;

// Kept apart from the web view itself, so the download engine reads the
// captured pages without linking the browser.
extern const Provider<YouTubeWebViewSnapshotService> youtubeWebViewSnapshotServiceProvider;

} // namespace korvel
