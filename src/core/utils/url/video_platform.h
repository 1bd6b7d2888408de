#pragma once

#include "core/errors/app_exception.h"

#include <QString>

namespace korvel {

// The supported sites, stored by name.
enum class VideoPlatform {
    youtube,
    tiktok,
    instagram,
    facebook,
    twitter,
    reddit,
    pinterest,
    vimeo,
    dailymotion,
    soundcloud,
    bilibili,
    linkedin,
    douyin,
    threads,
    unknown,
};

enum class FacebookMediaType { video, image, unknown };

// The stored name ("youtube").
QString name(VideoPlatform platform);
// "VideoPlatform.youtube"
QString toString(VideoPlatform platform);
QString toString(FacebookMediaType type);

namespace VideoPlatformX {
// The value whose name equals the text exactly, else unknown.
VideoPlatform fromDbString(const QString& text);
// The translated name under "platforms.<name>".
QString displayName(VideoPlatform platform, const TextLookup& tr);
// "YouTube" for "youtube:123"; fallback for an empty or unknown key.
QString properName(const QString& key, const QString& fallback = {});
} // namespace VideoPlatformX

} // namespace korvel
