#pragma once

#include "core/providers/state_notifier.h"
#include "features/download_model/domain/entities/video_preview.h"
#include "features/playlists/data/youtube_playlist_repository.h"
#include "features/playlists/domain/youtube_playlist_state.h"

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// The playlist sheet's listing: the first load of a playlist or of the video
// a link points at, further batches, page windows and the selection. Every
// load takes a new request generation; an answer that comes back after a
// later load began, after the sheet let go, or for another URL is dropped
// without touching the state.
class YouTubePlaylistNotifier final : public StateNotifier<YouTubePlaylistState> {
    Q_OBJECT
public:
    // A cookie file written for one load; the file lives while `hold` does.
    struct CookieFile {
        std::optional<QString> path;
        std::shared_ptr<const void> hold;
    };
    struct Deps {
        // The listing call; it may throw when the listing cannot be set up
        // at all (no yt-dlp).
        std::function<QCoro::Task<Result<PlaylistListing>>(QString url, int startIndex, int endIndex,
                                                           PlaylistListingAuthentication authentication,
                                                           std::optional<QString> proxyUrl)>
            list;
        // One video's facts by extraction, as a playlist entry; throws on failure.
        std::function<QCoro::Task<PlaylistVideo>(QString url, PlaylistListingAuthentication authentication,
                                                 std::optional<QString> proxyUrl)>
            extractVideo;
        // The light preview of a watch page; may throw.
        std::function<QCoro::Task<VideoPreview>(QString url)> preview;
        // A fresh lease of the in-app browser's cookies for a URL; may throw.
        std::function<QCoro::Task<CookieFile>(QString url)> cookieFile;
        // The configured browser cookie source.
        std::function<std::optional<QString>()> cookiesFromBrowser;
        // The proxy to use right now.
        std::function<std::optional<QString>()> proxyUrl;
    };

    explicit YouTubePlaylistNotifier(Deps deps, QObject* parent = nullptr);

    QCoro::Task<> loadInitial(QString url, bool deferPlaylistPrimaryAnalysis);
    QCoro::Task<> loadPlaylist(QString url);
    // The next batch of a growing list, or with `extendMix` the next 20 of a mix.
    QCoro::Task<> loadMore(bool extendMix = false);
    // A 1-based page of a page window, listing the window of 100 that holds it.
    QCoro::Task<> loadPage(int page);
    void toggleSelection(const QString& videoId);
    void setSelectionForVideos(const QList<PlaylistVideo>& videos, bool selected);
    void clearError();
    // Makes every running load stale; answers the generation before.
    int invalidatePendingRequests();

    static std::optional<QString> embeddedVideoId(const QString& url);

private:
    struct LoadAuthentication {
        PlaylistListingAuthentication record;
        std::shared_ptr<const void> hold;
    };

    bool isCurrentRequest(const QString& url, int generation) const;
    int beginRequest() { return ++m_requestGeneration; }
    QCoro::Task<LoadAuthentication> resolveAuthentication(QString url);
    QCoro::Task<PlaylistVideo> resolvePinnedVideo(QString videoId, PlaylistListingAuthentication authentication,
                                                  std::optional<QString> proxyUrl);
    QCoro::Task<> previewDeferredVideo(QString url, QString videoId, int generation);
    QCoro::Task<> loadSingleVideo(QString url, QString videoId, int generation);
    // The listing of a further batch or page; none once the request is stale.
    QCoro::Task<std::optional<Result<PlaylistListing>>> fetchFurther(QString url, int generation, int startIndex,
                                                                     int endIndex);
    void failCurrent(const QString& text, bool more);

    Deps m_deps;
    std::optional<QString> m_proxyUrl;
    int m_requestGeneration = 0;
};

} // namespace korvel
