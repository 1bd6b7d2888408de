#pragma once

#include "features/following/data/youtube_channel_repository.h"
#include "features/source_browse/data/range_lookahead_pager.h"
#include "features/source_browse/domain/source_browse_adapter.h"
#include "features/youtube_search/domain/youtube_search_result.h"

#include <functional>
#include <memory>

namespace korvel {

class CookieLeaseFile;

// A YouTube channel's videos, shorts, streams and playlists tabs, page by
// page, through the request's proxy. A listing refused for age, sign-in or
// membership is tried once more with the signed-in browser's cookies.
class LegacyYouTubeChannelBrowseAdapter final
    : public SourceBrowseAdapter,
      public std::enable_shared_from_this<LegacyYouTubeChannelBrowseAdapter> {
public:
    // Cookies: none keeps the repository's own setting, which has none.
    struct Call {
        QString url;
        std::optional<QString> cookiesFile;
        std::optional<QString> proxyUrl;
    };
    using RangeLoader =
        std::function<QCoro::Task<Result<ChannelRangeLoad>>(Call call, int startIndex, int endIndex)>;
    using MetadataLoader = std::function<QCoro::Task<Result<ChannelInfo>>(Call call)>;
    using PlaylistsPageLoader = std::function<QCoro::Task<Result<QList<YouTubeSearchResult>>>(
        Call call, int startIndex, int endIndex)>;
    struct Loaders {
        RangeLoader range;
        MetadataLoader metadata;
        PlaylistsPageLoader playlistsPage;
    };
    // A fresh cookie file for the URL's site, held while the retry reads it; null without cookies.
    using CookieRefresh = std::function<QCoro::Task<std::shared_ptr<const CookieLeaseFile>>(QString url)>;

    LegacyYouTubeChannelBrowseAdapter(Loaders loaders, CookieRefresh refreshCookies);

    bool supports(const SourceInputHint& hint) const override;
    QCoro::Task<Result<SourceBrowseResult>> probe(SourceBrowseRequest request) override;

    static QString channelScopeUrl(const QString& input, SourceInputScope scope);

private:
    template <class T>
    using Load = std::function<QCoro::Task<Result<T>>(std::optional<QString> cookiesFile)>;
    template <class T>
    QCoro::Task<Result<T>> loadAnonymousFirst(QString url, Load<T> load);
    QCoro::Task<Result<SourceBrowseResult>> probePlaylists(SourceBrowseRequest request);
    std::optional<ChannelInfo> playlistMetadataForCursor(const std::optional<QString>& cursor);
    void rememberPlaylistMetadata(const std::optional<QString>& cursor, const ChannelInfo& info);

    Loaders m_loaders;
    CookieRefresh m_refreshCookies;
    RangeLookaheadPager<PlaylistVideo> m_videoPager;
    RangeLookaheadPager<YouTubeSearchResult> m_playlistPager;
    QList<std::pair<QString, ChannelInfo>> m_playlistMetadataByCursor;
};

} // namespace korvel
