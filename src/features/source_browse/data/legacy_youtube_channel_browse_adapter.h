#pragma once

#include "features/source_browse/data/range_lookahead_pager.h"
#include "features/source_browse/data/source_browse_ports.h"
#include "features/source_browse/domain/source_browse_adapter.h"

#include <functional>
#include <memory>

namespace korvel {

class FreshCookieLeases;

// A YouTube channel's videos, shorts, streams and playlists tabs, page by
// page, through the request's proxy. A listing refused for age, sign-in or
// membership is tried once more with the signed-in browser's cookies.
class LegacyYouTubeChannelBrowseAdapter final
    : public SourceBrowseAdapter,
      public std::enable_shared_from_this<LegacyYouTubeChannelBrowseAdapter> {
public:
    // freshCookies: a new cookie file for the URL's site, held while the
    // retry reads it; a failure to make one counts as no cookies.
    LegacyYouTubeChannelBrowseAdapter(std::shared_ptr<YouTubeChannelLoader> channels,
                                      std::shared_ptr<const FreshCookieLeases> freshCookies);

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

    std::shared_ptr<YouTubeChannelLoader> m_channels;
    std::shared_ptr<const FreshCookieLeases> m_freshCookies;
    RangeLookaheadPager<PlaylistVideo> m_videoPager;
    RangeLookaheadPager<YouTubeSearchResult> m_playlistPager;
    QList<std::pair<QString, ChannelInfo>> m_playlistMetadataByCursor;
};

} // namespace korvel
