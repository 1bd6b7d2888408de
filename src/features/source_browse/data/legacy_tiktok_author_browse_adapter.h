/*
 * Declares the adapter that pages through a TikTok author's posts with the playlist loader and a
 * pager; probe calls shared_from_this, so a shared_ptr must own it.
 */
#pragma once

#include "features/source_browse/data/range_lookahead_pager.h"
#include "features/source_browse/data/source_browse_ports.h"
#include "features/source_browse/domain/source_browse_adapter.h"

#include <memory>

namespace korvel {

// A TikTok creator's posts, listed like a playlist, page by page.
class LegacyTikTokAuthorBrowseAdapter final
    : public SourceBrowseAdapter,
      public std::enable_shared_from_this<LegacyTikTokAuthorBrowseAdapter> {
public:
    explicit LegacyTikTokAuthorBrowseAdapter(std::shared_ptr<PlaylistRangeLoader> playlists);

    bool supports(const SourceInputHint& hint) const override;
    QCoro::Task<Result<SourceBrowseResult>> probe(SourceBrowseRequest request) override;

    // Needs no adapter instance; an error that matches neither known kind is returned as the same
    // pointer.
    static std::exception_ptr normalizedFailure(const std::exception_ptr& error);

private:
    std::shared_ptr<PlaylistRangeLoader> m_playlists;
    RangeLookaheadPager<PlaylistVideo> m_pager;
};

} // namespace korvel
