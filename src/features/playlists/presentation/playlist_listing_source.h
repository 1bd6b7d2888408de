#pragma once

#include "core/errors/result.h"
#include "features/download_model/domain/entities/video_preview.h"
#include "features/playlists/domain/playlist_listing.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

// Where the playlist sheet's listing comes from: the listing itself, single
// videos by extraction, watch page previews, and the cookies and proxy each
// load runs with.
class PlaylistListingSource {
public:
    // A cookie file written for one load; the file lives while `hold` does.
    struct CookieFile {
        std::optional<QString> path;
        std::shared_ptr<const void> hold;
    };

    virtual ~PlaylistListingSource() = default;

    // A range of the playlist; it may throw when the listing cannot be set
    // up at all (no yt-dlp).
    virtual QCoro::Task<Result<PlaylistListing>> list(QString url, int startIndex, int endIndex,
                                                      PlaylistListingAuthentication authentication,
                                                      std::optional<QString> proxyUrl) = 0;
    // One video's facts by extraction, as a playlist entry; throws on failure.
    virtual QCoro::Task<PlaylistVideo> extractVideo(QString url, PlaylistListingAuthentication authentication,
                                                    std::optional<QString> proxyUrl) = 0;
    // The light preview of a watch page; may throw.
    virtual QCoro::Task<VideoPreview> preview(QString url) = 0;
    // A fresh lease of the in-app browser's cookies for a URL; may throw.
    virtual QCoro::Task<CookieFile> cookieFile(QString url) = 0;
    // The configured browser cookie source, none when none is set.
    virtual std::optional<QString> cookiesFromBrowser() const = 0;
    // The proxy to use right now.
    virtual std::optional<QString> proxyUrl() const = 0;
};

} // namespace korvel
