#pragma once

#include "core/utils/url/video_platform.h"

#include <QString>
#include <optional>

namespace korvel {

// Tells from the text of a URL alone which site it belongs to.
namespace PlatformDetector {
VideoPlatform detectPlatform(const QString& url);
// The key of the site's circuit breaker: the platform name, else the host
// without "www.", else "unknown".
QString circuitKey(const QString& url);
std::optional<QString> extractYouTubeVideoId(const QString& url);
bool isTikTokPhotoUrl(const QString& url);
FacebookMediaType detectFacebookMediaType(const QString& url);
bool isHlsStream(const QString& url);
bool isDirectUrl(const QString& url);
std::optional<QString> getLoginUrl(VideoPlatform platform);
} // namespace PlatformDetector

} // namespace korvel
