#pragma once

#include "features/download_list/domain/history/download_history_page.h"

#include <QCoroTask>
#include <optional>

namespace korvel {

// The downloads of one history entry, a page at a time, as a grouped row
// lists them when it opens.
class DownloadHistoryMemberPages {
public:
    virtual ~DownloadHistoryMemberPages() = default;
    virtual QCoro::Task<DownloadHistoryMemberPage>
    loadMemberPage(DownloadHistoryEntry entry, std::optional<DownloadHistoryMemberCursor> cursor) = 0;
};

} // namespace korvel
