/*
 * Declares the adapter that pages through an Instagram profile with a loader and a pager; it must
 * be owned by a shared_ptr, because probe calls shared_from_this.
 */
#pragma once

#include "features/source_browse/data/range_lookahead_pager.h"
#include "features/source_browse/data/source_browse_ports.h"
#include "features/source_browse/domain/source_browse_adapter.h"

#include <memory>

namespace korvel {

// An Instagram creator's posts, page by page.
class LegacyInstagramAuthorBrowseAdapter final
    : public SourceBrowseAdapter,
      public std::enable_shared_from_this<LegacyInstagramAuthorBrowseAdapter> {
public:
    explicit LegacyInstagramAuthorBrowseAdapter(std::shared_ptr<InstagramProfilePageLoader> profiles);

    bool supports(const SourceInputHint& hint) const override;
    QCoro::Task<Result<SourceBrowseResult>> probe(SourceBrowseRequest request) override;

    // Static, so it works without an adapter; errors that don't concern signing in are returned
    // unchanged.
    static std::exception_ptr normalizedFailure(const std::exception_ptr& error);

private:
    std::shared_ptr<InstagramProfilePageLoader> m_profiles;
    RangeLookaheadPager<InstagramProfilePost> m_pager;
};

} // namespace korvel
