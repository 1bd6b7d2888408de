#pragma once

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
    unknown
};

QString toString(VideoPlatform platform);
// The platform of that exact name; unknown for any other text.
VideoPlatform videoPlatformFromDbString(const QString& text);
// The translated site name ("platforms.<name>").
QString displayName(VideoPlatform platform);

} // namespace korvel
