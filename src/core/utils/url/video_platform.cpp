/*
 * Translates platform values to and from their stored names and turns names or keys into text for
 * display. name() and fromDbString() share one table indexed by the enum value, and the other
 * conversions of a platform build on name(). properName() works on free keys with a table of its
 * own.
 */
#include "core/utils/url/video_platform.h"

#include <QHash>
#include <array>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {
// Indexed by the enum value, so order and length must follow VideoPlatform exactly. A value added
// to the enum alone would shift the names after it, and stored names would then be read back as
// other platforms.
constexpr std::array<const char*, 15> kNames{"youtube",   "tiktok",      "instagram", "facebook", "twitter",
                                             "reddit",    "pinterest",   "vimeo",     "dailymotion",
                                             "soundcloud", "bilibili",   "linkedin",  "douyin",   "threads",
                                             "unknown"};
} // namespace

QString name(VideoPlatform platform)
{
    return QString::fromLatin1(kNames[size_t(platform)]);
}

QString toString(VideoPlatform platform)
{
    return u"VideoPlatform."_s + name(platform);
}

QString toString(FacebookMediaType type)
{
    switch (type) {
    case FacebookMediaType::video:
        return u"FacebookMediaType.video"_s;
    case FacebookMediaType::image:
        return u"FacebookMediaType.image"_s;
    case FacebookMediaType::unknown:
        break;
    }
    return u"FacebookMediaType.unknown"_s;
}

namespace VideoPlatformX {

VideoPlatform fromDbString(const QString& text)
{
    // The comparison is case-sensitive: "youtube" is index 0, while "YouTube" falls through to
    // unknown.
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (text == QLatin1StringView(kNames[i]))
            return VideoPlatform(i);
    }
    return VideoPlatform::unknown;
}

QString displayName(VideoPlatform platform, const TextLookup& tr)
{
    return tr(u"platforms."_s + name(platform));
}

QString properName(const QString& key, const QString& fallback)
{
    static const QHash<QString, QString> names{
        {u"youtube"_s, u"YouTube"_s},     {u"tiktok"_s, u"TikTok"_s},         {u"instagram"_s, u"Instagram"_s},
        {u"facebook"_s, u"Facebook"_s},   {u"twitter"_s, u"Twitter"_s},       {u"x"_s, u"X"_s},
        {u"reddit"_s, u"Reddit"_s},       {u"pinterest"_s, u"Pinterest"_s},   {u"vimeo"_s, u"Vimeo"_s},
        {u"dailymotion"_s, u"Dailymotion"_s}, {u"soundcloud"_s, u"SoundCloud"_s}, {u"bilibili"_s, u"Bilibili"_s},
        {u"linkedin"_s, u"LinkedIn"_s},   {u"douyin"_s, u"Douyin"_s},         {u"threads"_s, u"Threads"_s}};
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty() || trimmed.compare("unknown"_L1, Qt::CaseInsensitive) == 0)
        return fallback;
    // Only the part before the first colon is looked up, in lower case: "TikTok:42" gives "tiktok"
    // and so "TikTok".
    const auto hit = names.constFind(trimmed.section(QLatin1Char(':'), 0, 0).toLower());
    if (hit != names.constEnd())
        return *hit;
    // A key outside the table keeps its whole text, suffix included: "foo:1" becomes "Foo:1".
    return trimmed.left(1).toUpper() + trimmed.mid(1);
}

} // namespace VideoPlatformX

} // namespace korvel
