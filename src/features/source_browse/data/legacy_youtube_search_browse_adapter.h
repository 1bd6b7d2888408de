#pragma once

#include "features/source_browse/data/range_lookahead_pager.h"
#include "features/source_browse/data/source_browse_ports.h"
#include "features/source_browse/domain/source_browse_adapter.h"

#include <memory>

namespace korvel {

// YouTube searches, by search text or a results page URL, page by page.
class LegacyYouTubeSearchBrowseAdapter final : public SourceBrowseAdapter {
public:
    explicit LegacyYouTubeSearchBrowseAdapter(std::shared_ptr<YouTubeSearchPageLoader> searchPages);

    bool supports(const SourceInputHint& hint) const override;
    QCoro::Task<Result<SourceBrowseResult>> probe(SourceBrowseRequest request) override;

    // The search_query of a results URL, else the text itself, trimmed.
    static QString searchQuery(const QString& input);
    // The input when it is an address with a host, else the results page of the query.
    static QString searchSourceUrl(const QString& input, const QString& query);

private:
    std::shared_ptr<YouTubeSearchPageLoader> m_searchPages;
    RangeLookaheadPager<YouTubeSearchResult> m_pager;
};

} // namespace korvel
