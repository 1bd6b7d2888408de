#pragma once

#include "core/errors/result.h"
#include "features/extraction/domain/extraction/instagram_profile_page.h"
#include "features/following/data/youtube_channel_repository.h"
#include "features/media_types/domain/playlist_info.h"
#include "features/media_types/domain/playlist_video.h"
#include "features/youtube_search/domain/youtube_search_result.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace korvel {

struct GalleryDlInfo;
struct YtDlpVideoInfo;

// What the browse adapters list and extract through; the probe wiring binds
// the extraction repositories and data sources, tests give their own.

// A 1-based inclusive range of any listable URL; 0 and 0 ask for all of it.
// No proxy connects directly.
class PlaylistRangeLoader {
public:
    virtual ~PlaylistRangeLoader() = default;
    virtual QCoro::Task<Result<std::pair<PlaylistInfo, QList<PlaylistVideo>>>>
    loadRange(QString url, int startIndex, int endIndex, std::optional<QString> proxyUrl) = 0;
};

// One media URL with yt-dlp, through the proxy when one is given.
class MediaInfoExtractor {
public:
    virtual ~MediaInfoExtractor() = default;
    // Throws on any failure.
    virtual QCoro::Task<YtDlpVideoInfo> extractInfo(QString url, std::optional<QString> proxyUrl) = 0;
};

// One TikTok post through the outside TikTok resolver service.
class TikTokPostResolver {
public:
    virtual ~TikTokPostResolver() = default;
    // Throws when the post cannot be resolved.
    virtual QCoro::Task<GalleryDlInfo> resolvePost(QString url, std::optional<QString> proxyUrl) = 0;
};

// The posts at the 1-based positions startIndex..endIndex of an Instagram profile.
class InstagramProfilePageLoader {
public:
    virtual ~InstagramProfilePageLoader() = default;
    virtual QCoro::Task<Result<InstagramProfilePage>>
    loadProfilePage(QString url, int startIndex, int endIndex, std::optional<QString> proxyUrl) = 0;
};

// A 1-based inclusive range of a YouTube listing (results page, channel tab,
// playlist) through the request's proxy.
class YouTubeSearchPageLoader {
public:
    virtual ~YouTubeSearchPageLoader() = default;
    virtual QCoro::Task<Result<QList<YouTubeSearchResult>>>
    loadSearchPage(QString sourceUrl, int startIndex, int endIndex, std::optional<QString> proxyUrl) = 0;
};

// One read of a channel. Cookies: none keeps the repository's own setting, which has none.
struct YouTubeChannelCall {
    QString url;
    std::optional<QString> cookiesFile;
    std::optional<QString> proxyUrl;
};

// A YouTube channel's tabs by 1-based inclusive range, its facts and its playlists.
class YouTubeChannelLoader {
public:
    virtual ~YouTubeChannelLoader() = default;
    virtual QCoro::Task<Result<ChannelRangeLoad>> loadRange(YouTubeChannelCall call, int startIndex,
                                                            int endIndex) = 0;
    virtual QCoro::Task<Result<ChannelInfo>> loadMetadata(YouTubeChannelCall call) = 0;
    virtual QCoro::Task<Result<QList<YouTubeSearchResult>>>
    loadPlaylistsPage(YouTubeChannelCall call, int startIndex, int endIndex) = 0;
};

} // namespace korvel
