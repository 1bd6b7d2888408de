/*
 * Maps video platforms to their stored names and back through a single table indexed by the enum's
 * value.
 */
#include "features/downloads/domain/entities/video_platform.h"

#include "features/downloads/domain/entities/enum_names.h"

namespace korvel {
namespace {
// Names must keep the order of VideoPlatform; a new site goes at the same position in both, with
// the size raised.
constexpr EnumNameTable<VideoPlatform, 15> kNames{"youtube",    "tiktok",   "instagram", "facebook",    "twitter",
                                                  "reddit",     "pinterest", "vimeo",    "dailymotion", "soundcloud",
                                                  "bilibili",   "linkedin", "douyin",    "threads",     "unknown"};
}

QString toString(VideoPlatform value) { return enumName(kNames, value); }

VideoPlatform videoPlatformFromString(const QString& name)
{
    return enumFromName(kNames, name).value_or(VideoPlatform::unknown);
}

} // namespace korvel
