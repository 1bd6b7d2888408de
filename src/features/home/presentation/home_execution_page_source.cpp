/*
 * Hands out the execution item pages of a provider family and invalidates a page once it is
 * released.
 */
#include "features/home/presentation/home_execution_page_source.h"

#include "features/executions/data/playlist_store/playlist_execution_item_pages.h"

namespace korvel {

HomeExecutionPageSource::HomeExecutionPageSource(
    CurrentFamilyValue<PlaylistExecutionItemsPage, PlaylistExecutionPageRequest> pages)
    : m_pages(pages) {}

std::shared_ptr<PlaylistExecutionPageView>
HomeExecutionPageSource::watch(const PlaylistExecutionPageRequest& request) {
    return m_pages(request)();
}

void HomeExecutionPageSource::release(const PlaylistExecutionPageRequest& request) {
    const CurrentValue<PlaylistExecutionItemsPage> page = m_pages(request);
    // Checked first, so releasing a page that is not built leaves it alone.
    if (page.built())
        page.invalidate();
}

} // namespace korvel
