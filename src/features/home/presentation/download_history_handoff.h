#pragma once

#include "core/config/brand_config.h"

#include <QCoroTask>
#include <functional>
#include <memory>

namespace korvel {

class DownloadHistoryController;
class FilterNotifier;

// Shows a row that a start handed to the download history: the search, the
// tab and the filters are cleared, and the brand that pages its history
// loads the first page again.
class DownloadHistoryHandoffService final {
public:
    DownloadHistoryHandoffService(std::shared_ptr<FilterNotifier> filter,
                                  std::function<std::shared_ptr<DownloadHistoryController>()> history,
                                  Brand brand);

    QCoro::Task<> synchronize();

private:
    std::shared_ptr<FilterNotifier> m_filter;
    std::function<std::shared_ptr<DownloadHistoryController>()> m_history;
    Brand m_brand;
};

} // namespace korvel
