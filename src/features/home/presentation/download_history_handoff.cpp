#include "features/home/presentation/download_history_handoff.h"

#include "features/downloads/presentation/filter_notifier.h"
#include "features/home/presentation/history/download_history_controller.h"

namespace korvel {

DownloadHistoryHandoffService::DownloadHistoryHandoffService(
    std::shared_ptr<FilterNotifier> filter,
    std::function<std::shared_ptr<DownloadHistoryController>()> history, Brand brand)
    : m_filter(std::move(filter))
    , m_history(std::move(history))
    , m_brand(brand) {}

QCoro::Task<> DownloadHistoryHandoffService::synchronize() {
    if (!m_filter->state().searchQuery.isEmpty())
        m_filter->updateSearchQuery(QString());
    if (m_filter->state().selectedTab != FilterTab::all)
        m_filter->selectTab(int(FilterTab::all));
    if (m_filter->state().hasActiveFilters())
        m_filter->clearAllFilters();
    if (!BrandConfig::resolve(m_brand).listsDownloadsAsHistory() || !m_history)
        co_return;
    const std::shared_ptr<DownloadHistoryController> history = m_history();
    auto refreshing = history->refresh();
    co_await std::move(refreshing);
}

} // namespace korvel
