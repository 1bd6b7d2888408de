#pragma once

#include "features/following/data/youtube_channel_repository.h"
#include "features/source_browse/data/range_lookahead_pager.h"
#include "features/source_browse/domain/source_browse_adapter.h"

#include <functional>
#include <memory>

namespace korvel {

class CookieLeaseFile;

// A YouTube channel's videos, shorts and streams tabs, page by page. A
// listing refused for age, sign-in or membership is tried once more with
// the signed-in browser's cookies.
class LegacyYouTubeChannelBrowseAdapter final
    : public SourceBrowseAdapter,
      public std::enable_shared_from_this<LegacyYouTubeChannelBrowseAdapter> {
public:
    // None keeps the repository's own cookie setting, which has none.
    using RangeLoader = std::function<QCoro::Task<Result<ChannelRangeLoad>>(
        QString url, int startIndex, int endIndex, std::optional<QString> cookiesFile)>;
    // A fresh cookie file for the URL's site, held while the retry reads it; null without cookies.
    using CookieRefresh = std::function<QCoro::Task<std::shared_ptr<const CookieLeaseFile>>(QString url)>;

    LegacyYouTubeChannelBrowseAdapter(RangeLoader loadRange, CookieRefresh refreshCookies);

    bool supports(const SourceInputHint& hint) const override;
    QCoro::Task<Result<SourceBrowseResult>> probe(SourceBrowseRequest request) override;

    static QString channelScopeUrl(const QString& input, SourceInputScope scope);

private:
    QCoro::Task<Result<ChannelRangeLoad>> loadAnonymousFirst(QString url, int startIndex, int endIndex);

    RangeLoader m_loadRange;
    CookieRefresh m_refreshCookies;
    RangeLookaheadPager<PlaylistVideo> m_videoPager;
};

} // namespace korvel
