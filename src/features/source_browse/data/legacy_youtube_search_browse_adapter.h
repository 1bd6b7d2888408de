#pragma once

#include "core/errors/result.h"
#include "features/source_browse/data/range_lookahead_pager.h"
#include "features/source_browse/domain/source_browse_adapter.h"
#include "features/youtube_search/domain/youtube_search_result.h"

#include <functional>

namespace korvel {

// A 1-based inclusive range of a YouTube listing (results page, channel tab,
// playlist) through the request's proxy.
using YouTubeSearchPageLoader = std::function<QCoro::Task<Result<QList<YouTubeSearchResult>>>(
    QString sourceUrl, int startIndex, int endIndex, std::optional<QString> proxyUrl)>;

// YouTube searches, by search text or a results page URL, page by page.
class LegacyYouTubeSearchBrowseAdapter final : public SourceBrowseAdapter {
public:
    explicit LegacyYouTubeSearchBrowseAdapter(YouTubeSearchPageLoader searchPage);

    bool supports(const SourceInputHint& hint) const override;
    QCoro::Task<Result<SourceBrowseResult>> probe(SourceBrowseRequest request) override;

    // The search_query of a results URL, else the text itself, trimmed.
    static QString searchQuery(const QString& input);
    // The input when it is an address with a host, else the results page of the query.
    static QString searchSourceUrl(const QString& input, const QString& query);

private:
    YouTubeSearchPageLoader m_searchPage;
    RangeLookaheadPager<YouTubeSearchResult> m_pager;
};

} // namespace korvel
