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

void DownloadRecordCache::begin(std::optional<DownloadRecordRevision> revision) {
    m_revision = std::move(revision);
}

bool DownloadRecordCache::keptIsCurrent(qint64 id) const {
    if (!m_revision || !m_previousRevision)
        return false;
    return m_revision->number == *m_previousRevision ||
           (m_revision->number == *m_previousRevision + 1 && !m_revision->changedIds.contains(id));
}

const DownloadRecordCache::Entry& DownloadRecordCache::share(const DownloadEntity& download) {
    if (const auto now = m_current.find(download.id); now != m_current.end()) {
        if (*now->second.record == download)
            return now->second;
        // Two versions of one download in one assembly: the first keeps the
        // id's place, and entries already handed out stay as they are.
        return m_conflicts.emplace_back(derivedRecordEntry(download));
    }
    const auto before = m_previous.find(download.id);
    if (before != m_previous.end() && (keptIsCurrent(download.id) || *before->second.record == download))
        return m_current.emplace(download.id, before->second).first->second;
    return m_current.emplace(download.id, derivedRecordEntry(download)).first->second;
}

QList<DownloadEntity> DownloadRecordCache::groupMembers(const QString& group,
                                                        const QList<SharedRecord<DownloadEntity>>& records) {
    const auto before = m_previousGroups.constFind(group);
    if (before != m_previousGroups.cend() &&
        std::equal(records.cbegin(), records.cend(), before->records.cbegin(), before->records.cend(),
                   [](const auto& a, const auto& b) { return a.isSameRecord(b); })) {
        m_currentGroups.insert(group, *before);
        return before->members;
    }
    QList<DownloadEntity> members;
    members.reserve(records.size());
    for (const SharedRecord<DownloadEntity>& record : records)
        members.append(*record);
    m_currentGroups.insert(group, {records, members});
    return members;
}

void DownloadRecordCache::sweep() {
    m_previousGroups = std::move(m_currentGroups);
    m_currentGroups = {};
    m_previousRevision = m_revision ? std::optional<quint64>(m_revision->number) : std::nullopt;
    m_revision.reset();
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
