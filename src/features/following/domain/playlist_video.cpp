/*
 * Derives a video's larger YouTube preview from its id, but only where the stored thumbnail
 * already sits on a YouTube image host; otherwise the stored value, even none, is returned.
 */
#include "features/following/domain/playlist_video.h"

#include "core/utils/url/host_match.h"
#include "core/utils/url/uri.h"

namespace korvel {

std::optional<QString> PlaylistVideo::highQualityThumbnail() const
{
    if (!thumbnail || id.trimmed().isEmpty())
        return thumbnail;
    const std::optional<Uri> uri = Uri::tryParse(*thumbnail);
    // An unparsable address counts as foreign and stays unchanged.
    if (!uri || !hostMatchesAnyDomain(uri->host(), {QLatin1StringView("ytimg.com"), QLatin1StringView("ggpht.com")}))
        return thumbnail;
    return QStringLiteral("https://i.ytimg.com/vi/") + id.trimmed() + QStringLiteral("/hqdefault.jpg");
}

} // namespace korvel
