#pragma once

#include "features/download_model/domain/entities/video_info.h"
#include "features/download_model/domain/entities/video_preview.h"
#include "features/extraction/domain/extraction/gallery_dl_records.h"
#include "features/download_model/domain/services/tiktok_download_options.h"

namespace korvel {

// A resolved TikTok post's catalog turned into the downloads its chosen
// outputs make: which items, under which engine locator and label.
namespace TikTokCatalogOutputs {

// In output order: HD, SD, watermarked video, audio, photos.
QList<GalleryDlItem> selectItems(const GalleryDlInfo& catalog, const TikTokDownloadOptions& options);
// The engine locator ("gallerydl:tiktok:..."); throws std::logic_error for a
// photo that is not in the catalog.
QString qualityKey(const GalleryDlInfo& catalog, const GalleryDlItem& item);
QString qualityLabel(const GalleryDlInfo& catalog, const GalleryDlItem& item);
Quality qualityFor(const GalleryDlInfo& catalog, const GalleryDlItem& item);
// The post's media information over the chosen qualities; the preview fills
// what the catalog lacks.
VideoInfo postInfo(const QString& url, const GalleryDlInfo& catalog, const std::optional<VideoPreview>& preview,
                   QList<Quality> qualities);

} // namespace TikTokCatalogOutputs

} // namespace korvel
