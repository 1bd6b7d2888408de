#pragma once

#include "features/media_types/domain/playlist_info.h"

#include <QString>
#include <optional>

namespace korvel {

// What a YouTube link says about the playlist listing it asks for.
namespace YouTubePlaylistLinks {

// Entries in one page of the sheet, and in a window reached by page.
inline constexpr int kPageSize = 20;

// The video a YouTube link points at ("v", a short link's path, or a
// shorts, live or embed path); none for any other host.
std::optional<QString> embeddedVideoId(const QString& url);
// The "list" parameter, trimmed; none when missing or blank.
std::optional<QString> playlistId(const QString& url);
// Generated mixes grow by loading more instead of by pages. The header's
// own id decides first; a header id that says nothing leaves it to the URL.
bool isGeneratedMix(const std::optional<PlaylistInfo>& playlist, const QString& url);
// 20 for a mix link, else 100.
int initialFetchLimit(const QString& url);

// The page window that should hold the anchored video at its 1-based
// position: the page of 20 it falls in, and that page's first and last
// position.
struct AnchoredPageWindow {
    int index = 0;
    int page = 0;
    int startIndex = 0;
    int endIndex = 0;
};
// None for mix links and without a known position.
std::optional<AnchoredPageWindow> trustedIndexCandidate(const QString& url, std::optional<int> anchorIndex);

// The high-quality still of a video on YouTube's image host.
QString hqThumbnailUrl(const QString& videoId);

} // namespace YouTubePlaylistLinks
} // namespace korvel
