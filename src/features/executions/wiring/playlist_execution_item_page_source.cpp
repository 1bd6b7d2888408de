/*
 * Lends out the container's item pages by request: watch() builds or reuses a page, and release()
 * drops it.
 */
#include "features/executions/wiring/playlist_execution_item_page_source.h"

#include "features/executions/data/playlist_store/playlist_execution_item_pages.h"

namespace korvel {

PlaylistExecutionItemPageSource::PlaylistExecutionItemPageSource(
    CurrentFamilyValue<PlaylistExecutionItemsPage, PlaylistExecutionPageRequest> pages)
    : m_pages(pages) {}

std::shared_ptr<PlaylistExecutionPageView>
PlaylistExecutionItemPageSource::watch(const PlaylistExecutionPageRequest& request) {
    // The first call selects the family's entry for this request, the second reads its page.
    return m_pages(request)();
}

void PlaylistExecutionItemPageSource::release(const PlaylistExecutionPageRequest& request) {
    const CurrentValue<PlaylistExecutionItemsPage> page = m_pages(request);
    // Releasing a request whose page was not built does nothing, so release() may be called
    // without a matching watch().
    if (page.built())
        page.invalidate();
}

} // namespace korvel
