#pragma once

#include "core/providers/current_value.h"
#include "features/playlists/presentation/playlist_execution_page_source.h"

namespace korvel {

class PlaylistExecutionItemsPage;

// The execution's item pages from the container's family of pages. Only
// the detail dialog watches them, so a page it lets go of is dropped.
class HomeExecutionPageSource final : public PlaylistExecutionPageSource {
public:
    explicit HomeExecutionPageSource(
        CurrentFamilyValue<PlaylistExecutionItemsPage, PlaylistExecutionPageRequest> pages);

    std::shared_ptr<PlaylistExecutionPageView> watch(const PlaylistExecutionPageRequest& request) override;
    void release(const PlaylistExecutionPageRequest& request) override;

private:
    CurrentFamilyValue<PlaylistExecutionItemsPage, PlaylistExecutionPageRequest> m_pages;
};

} // namespace korvel
