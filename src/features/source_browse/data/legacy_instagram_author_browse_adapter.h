#pragma once

#include "features/extraction/domain/extraction/instagram_profile_page.h"
#include "features/source_browse/data/range_lookahead_pager.h"
#include "features/source_browse/domain/source_browse_adapter.h"

#include <functional>
#include <memory>

namespace korvel {

// An Instagram creator's posts, page by page.
class LegacyInstagramAuthorBrowseAdapter final
    : public SourceBrowseAdapter,
      public std::enable_shared_from_this<LegacyInstagramAuthorBrowseAdapter> {
public:
    // The posts at the 1-based positions startIndex..endIndex of a profile.
    using ProfilePageLoader = std::function<QCoro::Task<Result<InstagramProfilePage>>(
        QString url, int startIndex, int endIndex, std::optional<QString> proxyUrl)>;

    explicit LegacyInstagramAuthorBrowseAdapter(ProfilePageLoader loadProfilePage);

    bool supports(const SourceInputHint& hint) const override;
    QCoro::Task<Result<SourceBrowseResult>> probe(SourceBrowseRequest request) override;

    static std::exception_ptr normalizedFailure(const std::exception_ptr& error);

private:
    ProfilePageLoader m_loadProfilePage;
    RangeLookaheadPager<InstagramProfilePost> m_pager;
};

} // namespace korvel
