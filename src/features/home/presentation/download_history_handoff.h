#pragma once

#include "core/config/brand_config.h"
#include "core/providers/current_value.h"
#include "features/url_intake/presentation/start_reports.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

namespace korvel {

class DownloadHistoryController;
class FilterNotifier;
class HomeDownloadController;
class HomeManagerModel;

// The home screen's history as the home starts report to it: a foreground
// start that begins brings the history view up; a row that a start left
// there is put in view (the search, the tab and the filters cleared), and
// the brand that pages its history loads the first page again. A failed
// refresh is logged, never passed on: the start it follows stands.
class DownloadHistoryHandoffService final : public QObject {
public:
    DownloadHistoryHandoffService(const HomeDownloadController& starts, HomeManagerModel& manager,
                                  std::shared_ptr<FilterNotifier> filter,
                                  CurrentValue<DownloadHistoryController> history, Brand brand,
                                  QObject* parent = nullptr);

private:
    void follow(HomeStartEvent event);
    // Synchronizes and logs a failure after `failure`.
    QCoro::Task<> synchronizeLogging(QString failure);
    QCoro::Task<> synchronize();

    HomeManagerModel& m_manager;
    std::shared_ptr<FilterNotifier> m_filter;
    CurrentValue<DownloadHistoryController> m_history;
    Brand m_brand;
};

} // namespace korvel
