#pragma once

#include "features/download_list/presentation/photo_thumbnail_backfill.h"

#include <memory>

namespace korvel {

class DownloadLocalDataSource;
class DownloadThumbnailService;

// An open post's photo thumbnails made by the thumbnail service; a photo
// whose stored record has no local thumbnail once its job has ended counts
// as refused.
PhotoThumbnailBackfill::Ensure
photoThumbnailsThroughService(std::shared_ptr<DownloadThumbnailService> service,
                              std::shared_ptr<DownloadLocalDataSource> store);

} // namespace korvel
