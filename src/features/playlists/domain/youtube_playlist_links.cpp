/*
 * Reads video and playlist ids out of YouTube links and derives from them how the listing is to be
 * fetched. The functions keep no state: each parses the link it is given, and text that doesn't
 * parse yields no id. The playlist id drives the rest, since an "RD" prefix marks a generated mix,
 * which gets a smaller first fetch and no page window.
 */
#include "features/playlists/domain/youtube_playlist_links.h"

#include "core/utils/url/safe_uri.h"

namespace korvel::YouTubePlaylistLinks {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kPlaylistLinkDomain = u"youtube.com"_s;
const QString kPlaylistShortLinkHost = u"youtu.be"_s;

std::optional<Uri> parsedPlaylistLink(const QString& url)
{
    return Uri::tryParse(url.trimmed());
}

// The first parameter with the name wins. Missing and empty values both come back empty, so
// callers test the trimmed text.
QString playlistLinkQueryValue(const Uri& uri, const QString& key)
{
    for (const auto& [name, value] : SafeUriQuery::safeQueryParameters(uri)) {
        if (name == key)
            return value;
    }
    return {};
}

bool playlistIdStartsAsMix(const std::optional<QString>& id)
{
    // The length test asks for at least one character after the prefix: "RDabc" counts, a bare
    // "RD" doesn't.
    return id && id->size() >= 3 && id->startsWith(u"RD"_s);
}

} // namespace

std::optional<QString> embeddedVideoId(const QString& url)
{
    const std::optional<Uri> uri = parsedPlaylistLink(url);
    if (!uri)
        return std::nullopt;
    const QString host = uri->host().toLower();
    const bool shortLink = host == kPlaylistShortLinkHost;
    // The dot in the suffix test matters: "m.youtube.com" passes, while "notyoutube.com" doesn't.
    if (!shortLink && host != kPlaylistLinkDomain && !host.endsWith(u'.' + kPlaylistLinkDomain))
        return std::nullopt;
    // The "v" parameter is read before the path, so it wins on a short link too.
    const QString v = playlistLinkQueryValue(*uri, u"v"_s).trimmed();
    if (!v.isEmpty())
        return v;
    const QStringList segments = SafeUriPath::safePathSegments(*uri);
    if (shortLink && !segments.isEmpty()) {
        const QString first = segments.first().trimmed();
        if (!first.isEmpty())
            return first;
    }
    static const QStringList kindsWithId{u"shorts"_s, u"live"_s, u"embed"_s};
    // Takes exactly two segments, as in "/shorts/abc"; a longer path gives no id.
    if (segments.size() == 2 && kindsWithId.contains(segments.first()) && !segments.at(1).isEmpty())
        return segments.at(1);
    return std::nullopt;
}

std::optional<QString> playlistId(const QString& url)
{
    const std::optional<Uri> uri = parsedPlaylistLink(url);
    if (!uri)
        return std::nullopt;
    const QString id = playlistLinkQueryValue(*uri, u"list"_s).trimmed();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

bool isGeneratedMix(const std::optional<PlaylistInfo>& playlist, const QString& url)
{
    if (playlist && playlistIdStartsAsMix(playlist->id.trimmed()))
        return true;
    return playlistIdStartsAsMix(playlistId(url));
}

int initialFetchLimit(const QString& url)
{
    const std::optional<QString> id = playlistId(url);
    return id && id->startsWith(u"RD"_s) ? 20 : 100;
}

std::optional<AnchoredPageWindow> trustedIndexCandidate(const QString& url, std::optional<int> anchorIndex)
{
    const std::optional<QString> id = playlistId(url);
    if ((id && id->startsWith(u"RD"_s)) || !anchorIndex || *anchorIndex < 1)
        return std::nullopt;
    AnchoredPageWindow window;
    window.index = *anchorIndex;
    // Subtracting 1 first keeps a page's last entry on that page: position 40 gives 39 / 20 + 1 =
    // 2, with the window 21 to 40, and position 41 opens page 3.
    window.page = (*anchorIndex - 1) / kPageSize + 1;
    window.startIndex = (window.page - 1) * kPageSize + 1;
    window.endIndex = window.startIndex + kPageSize - 1;
    return window;
}

QString hqThumbnailUrl(const QString& videoId)
{
    return u"https://i.ytimg.com/vi/"_s + videoId + u"/hqdefault.jpg"_s;
}

} // namespace korvel::YouTubePlaylistLinks
