#pragma once

#include "core/errors/result.h"
#include "features/download_model/domain/entities/video_info.h"
#include "features/extraction/domain/extraction/article_visual_metadata.h"
#include "features/extraction/domain/extraction/gallery_dl_records.h"

namespace korvel {

// The VideoInfo of results that come without a yt-dlp format list: gallery-dl
// and TikTok resolver items, and the media an article page publishes.
namespace GalleryVideoInfoBuilder {
// A success, or the download failure "No downloadable content found".
Result<VideoInfo> build(const QString& url, const GalleryDlInfo& info);
QString qualityKey(const GalleryDlInfo& info, const GalleryDlItem& item);
} // namespace GalleryVideoInfoBuilder

namespace ArticleCandidates {
QList<StructuredArticleMediaCandidate> select(const QList<StructuredArticleMediaCandidate>& candidates,
                                              const std::optional<QString>& preferredMediaUrl,
                                              const std::optional<QString>& sourcePageTitle);
bool hasSameMediaPath(const QString& a, const QString& b);
// Whether the URL's path names a media file or a streaming manifest.
bool looksLikeDirectMediaUrl(const QString& url);
// Whether the URL's path names an adaptive manifest (.m3u8, .mpd, .f4m).
bool isAdaptiveManifest(const QString& url);
} // namespace ArticleCandidates

} // namespace korvel
