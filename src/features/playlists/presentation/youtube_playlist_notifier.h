#pragma once

#include "core/providers/state_notifier.h"
#include "features/download_model/domain/entities/video_preview.h"
#include "features/playlists/domain/playlist_listing.h"
#include "features/playlists/domain/youtube_playlist_state.h"
#include "features/playlists/presentation/playlist_listing_source.h"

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
    using CookieFile = PlaylistListingSource::CookieFile;

    // `source` is required; a missing one throws std::invalid_argument.
    explicit YouTubePlaylistNotifier(std::shared_ptr<PlaylistListingSource> source, QObject* parent = nullptr);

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
    // Reads rows `startIndex` to `endIndex` further into the current playlist
    // and hands them to `apply`, or shows why they could not be read.
    QCoro::Task<> readFurther(QString url, int generation, int startIndex, int endIndex,
                              std::function<void(const QList<PlaylistVideo>&)> apply);
    void failCurrent(const QString& text, bool more);

    std::shared_ptr<PlaylistListingSource> m_source;
    std::optional<QString> m_proxyUrl;
    int m_requestGeneration = 0;
};

} // namespace korvel
