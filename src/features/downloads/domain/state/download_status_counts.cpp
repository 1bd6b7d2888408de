/*
 * One pass adds each download to the slot that its status value indexes.
 */
#include "features/downloads/domain/state/download_status_counts.h"

namespace korvel {

DownloadStatusCounts::DownloadStatusCounts(const DownloadRecords& downloads) {
    for (const DownloadEntity& download : downloads)
        ++m_counts[std::size_t(download.status)];
}

} // namespace korvel
