#include "features/download_list/domain/download_record_cache.h"

namespace korvel {

SharedRecord<DownloadEntity> DownloadRecordCache::share(const DownloadEntity& download) {
    if (const auto now = m_current.constFind(download.id); now != m_current.cend() && **now == download)
        return *now;
    const auto before = m_previous.constFind(download.id);
    SharedRecord<DownloadEntity> record =
        before != m_previous.cend() && **before == download ? *before : SharedRecord<DownloadEntity>(download);
    m_current.insert(download.id, record);
    return record;
}

void DownloadRecordCache::sweep() {
    m_previous = std::move(m_current);
    m_current = {};
    m_current.reserve(m_previous.size());
}

} // namespace korvel
