#pragma once

#include <QString>

namespace korvel {

// Supported sites; the planners compare values only.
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

QString toString(VideoPlatform value);
// `unknown` when no name matches.
VideoPlatform videoPlatformFromString(const QString& name);

} // namespace korvel
