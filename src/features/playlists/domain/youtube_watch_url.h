#pragma once

#include <QString>

namespace korvel {

// The YouTube watch page of a video id.
QString youtubeWatchPageUrl(const QString& videoId);
// YouTube's largest still of a video id.
QString youtubeMaxResolutionThumbnailUrl(const QString& videoId);

} // namespace korvel
