/*
 * Converts platforms to and from their stored names through one table, and builds translation keys
 * from those names.
 */
#include "features/settings/domain/video_platform.h"

#include "features/settings/domain/enum_names.h"
#include "features/settings/domain/settings_texts.h"

namespace korvel {

namespace {
// Must follow the order of the VideoPlatform enumerators. Renaming an entry makes text stored
// under the old name read as unknown.
constexpr std::array<const char*, 15> platformNames{
    "youtube",     "tiktok",     "instagram", "facebook", "twitter", "reddit",  "pinterest", "vimeo",
    "dailymotion", "soundcloud", "bilibili",  "linkedin", "douyin",  "threads", "unknown"};
}

QString toString(VideoPlatform platform) {
    return enumName(platformNames, platform);
}

VideoPlatform videoPlatformFromDbString(const QString& text) {
    return enumFromName<VideoPlatform>(platformNames, text).value_or(VideoPlatform::unknown);
}

QString displayName(VideoPlatform platform) {
    return settingsText(QStringLiteral("platforms.") + toString(platform));
}

} // namespace korvel
