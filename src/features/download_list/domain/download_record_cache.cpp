#include "features/download_list/domain/download_record_cache.h"

#include "features/download_list/domain/download_list_item.h"
#include "core/utils/files/file_utils.h"

namespace korvel {

namespace {

DownloadRecordCache::Entry derivedRecordEntry(const DownloadEntity& download) {
    DownloadRecordCache::Entry entry;
    entry.record = SharedRecord<DownloadEntity>(download);
    entry.tiktokPost = DownloadListItems::tiktokPostGroupId(download);
    entry.sourceGroup = DownloadListItems::sourceGroupOf(download);
    entry.galleryImage =
        download.downloadMethod == DownloadMethod::galleryDl && FileUtils::isImageFile(download.filename);
    entry.identity = DownloadListItems::identity(SingleItem{entry.record});
    return entry;
}

} // namespace

const DownloadRecordCache::Entry& DownloadRecordCache::share(const DownloadEntity& download) {
    if (const auto now = m_current.find(download.id); now != m_current.end()) {
        if (*now->second.record == download)
            return now->second;
        // Two versions of one download in one assembly: the first keeps the
        // id's place, and entries already handed out stay as they are.
        return m_conflicts.emplace_back(derivedRecordEntry(download));
    }
    const auto before = m_previous.find(download.id);
    if (before != m_previous.end() && *before->second.record == download)
        return m_current.emplace(download.id, before->second).first->second;
    return m_current.emplace(download.id, derivedRecordEntry(download)).first->second;
}

void DownloadRecordCache::sweep() {
    m_previous = std::move(m_current);
    m_current = {};
    m_conflicts.clear();
    m_current.reserve(m_previous.size());
}

std::optional<QString> DownloadRecordCache::identityOf(qint64 id) const {
    const auto entry = m_previous.find(id);
    return entry == m_previous.end() ? std::nullopt : std::optional<QString>(entry->second.identity);
}

} // namespace korvel
