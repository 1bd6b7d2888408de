/*
 * Answers each question about a site's look from one constant table. The getters go through
 * styleFor, which returns null for an unknown key, and each puts its own fallback in that place.
 */
#include "core/utils/url/platform_style_helper.h"

#include <QHash>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// An empty svg marks a site that has no image file and is shown by its icon name.
struct PlatformStyle {
    QString name;
    quint32 color;
    std::optional<QString> svg;
    QString icon;
};

// The pointer leads into a static table that does not change after it is built, so it stays valid
// after the call.
const PlatformStyle* styleFor(const QString& key)
{
    static const QString platforms = u"assets/icons/platforms/"_s;
    // "x" and "twitter" are separate keys with the same colour and image, differing in the shown
    // name.
    static const QHash<QString, PlatformStyle> styles{
        {u"youtube"_s, {u"YouTube"_s, 0xFFFF0000, platforms + u"youtube.svg"_s, u"play_circle_filled"_s}},
        {u"facebook"_s, {u"Facebook"_s, 0xFF1877F2, platforms + u"facebook.svg"_s, u"facebook"_s}},
        {u"instagram"_s, {u"Instagram"_s, 0xFFE4405F, platforms + u"instagram.svg"_s, u"camera_alt"_s}},
        {u"tiktok"_s, {u"TikTok"_s, 0xFF000000, platforms + u"tiktok.svg"_s, u"music_note"_s}},
        {u"x"_s, {u"X"_s, 0xFF000000, platforms + u"x.svg"_s, u"chat_bubble"_s}},
        {u"twitter"_s, {u"Twitter"_s, 0xFF000000, platforms + u"x.svg"_s, u"chat_bubble"_s}},
        {u"reddit"_s, {u"Reddit"_s, 0xFFFF4500, platforms + u"reddit.svg"_s, u"forum"_s}},
        {u"pinterest"_s, {u"Pinterest"_s, 0xFFE60023, platforms + u"pinterest.svg"_s, u"push_pin"_s}},
        {u"vimeo"_s, {u"Vimeo"_s, 0xFF1AB7EA, std::nullopt, u"videocam"_s}},
        {u"dailymotion"_s, {u"Dailymotion"_s, 0xFF0066DC, std::nullopt, u"movie"_s}},
        {u"soundcloud"_s, {u"SoundCloud"_s, 0xFFFF5500, std::nullopt, u"audiotrack"_s}},
        {u"bilibili"_s, {u"Bilibili"_s, 0xFF00A1D6, std::nullopt, u"tv"_s}},
        {u"linkedin"_s, {u"LinkedIn"_s, 0xFF0077B5, std::nullopt, u"work"_s}},
    };
    // Only the lookup is lower-cased, so "YouTube" finds "youtube"; a table key with a capital
    // letter would never be found.
    const auto it = styles.constFind(key.toLower());
    return it == styles.constEnd() ? nullptr : &*it;
}

} // namespace

namespace PlatformStyleHelper {

QString getNameForPlatform(const QString& key)
{
    const auto* style = styleFor(key);
    return style ? style->name : key;
}

quint32 getColorForPlatform(const QString& key)
{
    const auto* style = styleFor(key);
    // Opaque neutral grey for a site without a style.
    return style ? style->color : 0xFF757575;
}

std::optional<QString> getSvgPathForPlatform(const QString& key)
{
    const auto* style = styleFor(key);
    // No value means either an unknown site or a known one without an image.
    return style ? style->svg : std::nullopt;
}

bool hasSvgIcon(const QString& key)
{
    return getSvgPathForPlatform(key).has_value();
}

QString getIconForPlatform(const QString& key)
{
    const auto* style = styleFor(key);
    return style ? style->icon : u"public"_s;
}

} // namespace PlatformStyleHelper

} // namespace korvel
