/*
 * Derives a thumbnail address, an availability tag and an account requirement from an entry's
 * stored fields, changing none of them. The account test reads the tag, never the raw text.
 */
#include "features/media_types/domain/playlist_video.h"

#include "core/utils/url/host_match.h"
#include "core/utils/url/uri.h"

#include <QStringList>

namespace korvel {

std::optional<QString> PlaylistVideo::highQualityThumbnail() const
{
    // Without an id no still address can be built, so the listed value, possibly none, goes back.
    if (!thumbnail || id.trimmed().isEmpty())
        return thumbnail;
    const std::optional<Uri> uri = Uri::tryParse(*thumbnail);
    if (!uri || !hostMatchesAnyDomain(uri->host(), {QLatin1StringView("ytimg.com"), QLatin1StringView("ggpht.com")}))
        return thumbnail;
    return QStringLiteral("https://i.ytimg.com/vi/") + id.trimmed() + QStringLiteral("/hqdefault.jpg");
}

} // namespace korvel

namespace korvel {

std::optional<QString> PlaylistVideo::availabilityTag() const
{
    if (!availability)
        return std::nullopt;
    return availability->trimmed().toLower();
}

bool PlaylistVideo::needsEntitledAccount() const
{
    // These entries are lower case because the tag compared with them is: " Private " matches
    // "private".
    static const QStringList entitled{QStringLiteral("private"), QStringLiteral("premium_only"),
                                      QStringLiteral("subscriber_only"), QStringLiteral("needs_auth")};
    const std::optional<QString> tag = availabilityTag();
    return tag && entitled.contains(*tag);
}

} // namespace korvel
