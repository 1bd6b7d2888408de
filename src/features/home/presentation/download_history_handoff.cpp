#include "features/home/presentation/download_history_handoff.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "features/downloads/presentation/filter_notifier.h"
#include "features/home/presentation/history/download_history_controller.h"
#include "features/home/presentation/home_manager_model.h"
#include "features/url_intake/presentation/home_download_controller.h"

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

// What the log says when the refresh after `event` failed.
QString refreshFailure(HomeStartEvent event) {
    switch (event) {
    case HomeStartEvent::cachedStarted:
        return u"History refresh for a cached start failed: "_s;
    case HomeStartEvent::resultStarted:
        return u"History refresh for a started result failed: "_s;
    case HomeStartEvent::submissionAccepted:
        return u"Hero history refresh failed: "_s;
    case HomeStartEvent::failureRecorded:
    case HomeStartEvent::foregroundBegun:
        break;
    }
    return u"History refresh for a failure row failed: "_s;
}

} // namespace

DownloadHistoryHandoffService::DownloadHistoryHandoffService(
    const HomeDownloadController& starts, HomeManagerModel& manager, std::shared_ptr<FilterNotifier> filter,
    CurrentValue<DownloadHistoryController> history, Brand brand, QObject* parent)
    : QObject(parent)
    , m_manager(manager)
    , m_filter(std::move(filter))
    , m_history(std::move(history))
    , m_brand(brand) {
    connect(&starts, &HomeDownloadController::startReported, this, &DownloadHistoryHandoffService::follow);
}

void DownloadHistoryHandoffService::follow(HomeStartEvent event) {
    if (event == HomeStartEvent::foregroundBegun) {
        m_manager.showHistoryView();
        return;
    }
    detach(synchronizeLogging(refreshFailure(event)), this);
}

QCoro::Task<> DownloadHistoryHandoffService::synchronizeLogging(QString failure) {
    auto syncing = caught(synchronize());
    const std::exception_ptr error = (co_await std::move(syncing)).exceptionOrNull();
    if (error)
        appLogger().warning(failure + errorText(error));
}

QCoro::Task<> DownloadHistoryHandoffService::synchronize() {
    if (!m_filter->state().searchQuery.isEmpty())
        m_filter->updateSearchQuery(QString());
    if (m_filter->state().selectedTab != FilterTab::all)
        m_filter->selectTab(int(FilterTab::all));
    if (m_filter->state().hasActiveFilters())
        m_filter->clearAllFilters();
    if (!BrandConfig::resolve(m_brand).listsDownloadsAsHistory())
        co_return;
    const std::shared_ptr<DownloadHistoryController> history = m_history();
    auto refreshing = history->refresh();
    co_await std::move(refreshing);
}

} // namespace korvel
