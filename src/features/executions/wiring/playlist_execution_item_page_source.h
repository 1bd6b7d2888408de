#pragma once

#include "core/providers/current_value.h"
#include "features/playlists/domain/playlist_execution_page_source.h"

namespace korvel {

class PlaylistExecutionItemsPage;

// An execution's item pages from the container's family of pages. Only
// the detail dialog watches them, so a page it lets go of is dropped.
class PlaylistExecutionItemPageSource final : public PlaylistExecutionPageSource {
public:
    explicit PlaylistExecutionItemPageSource(
        CurrentFamilyValue<PlaylistExecutionItemsPage, PlaylistExecutionPageRequest> pages);

    std::shared_ptr<PlaylistExecutionPageView> watch(const PlaylistExecutionPageRequest& request) override;
    void release(const PlaylistExecutionPageRequest& request) override;

private:
    CurrentFamilyValue<PlaylistExecutionItemsPage, PlaylistExecutionPageRequest> m_pages;
};

} // namespace korvel
