#pragma once

#include "core/providers/provider.h"

#include <memory>

namespace korvel {

class DownloadThumbnailService;
class DownloadTransitionEffects;

// App-private thumbnails in "download_thumbnails" under the application
// support folder, frames grabbed with the managed ffmpeg.
extern const Provider<DownloadThumbnailService> downloadThumbnailServiceProvider;

// The notifier's transition follow-ups with the thumbnails added: a completed
// download gets its thumbnail, a deleted one loses it.
std::shared_ptr<DownloadTransitionEffects>
withDownloadThumbnails(std::shared_ptr<DownloadTransitionEffects> effects,
                       std::shared_ptr<DownloadThumbnailService> thumbnails);

} // namespace korvel
