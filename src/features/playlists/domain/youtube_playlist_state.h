#pragma once

#include "features/media_types/domain/playlist_info.h"
#include "features/media_types/domain/playlist_video.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

// What the playlist sheet shows of one listing: the loaded entries, the
// selection (kept with a copy of each selected entry, so it survives paging)
// and where the loaded entries sit in the playlist.
struct YouTubePlaylistState {
    QString url;
    std::optional<PlaylistInfo> playlist;
    QList<PlaylistVideo> videos;
    // In the order of selection, each id once.
    QStringList selectedVideoIds;
    bool isLoading = false;
    bool isLoadingMore = false;
    bool hasMore = true;
    std::optional<int> nextMixIndex;
    std::optional<QString> error;
    int currentPage = 0;
    bool isPageWindow = false;
    // Only the URL's own video is known; the playlist is not listed yet.
    bool playlistDeferred = false;
    int pageStartIndex = 1;
    std::optional<QString> currentVideoId;
    std::optional<PlaylistVideo> pinnedCurrentVideo;
    // In insertion order.
    QList<std::pair<QString, PlaylistVideo>> selectedVideosById;

    // The copies of the selected entries, in insertion order.
    QList<PlaylistVideo> selectedVideos() const;
    bool isSelected(const QString& id) const { return selectedVideoIds.contains(id); }
    bool operator==(const YouTubePlaylistState&) const = default;
};

// Gone ("unavailable", "removed") and restricted entries cannot be picked.
bool isPlaylistVideoSelectable(const PlaylistVideo& video);
bool isPlaylistVideoGone(const PlaylistVideo& video);

// "01:05" below an hour, "1:02:05" from one on; empty when unknown.
QString formattedPlaylistDuration(const PlaylistVideo& video);
// "999 views", "1.5K views", "2.0M views", "1.2B views"; empty when unknown.
QString formattedPlaylistViewCount(const PlaylistVideo& video);
// A YouTube header still in its high-quality size.
std::optional<QString> highQualityPlaylistThumbnail(const PlaylistInfo& info);

} // namespace korvel
