#include "features/download_model/domain/entities/download_records.h"

namespace korvel {

DownloadRecords::DownloadRecords(const QList<DownloadEntity>& downloads) {
    m_records.reserve(downloads.size());
    for (const DownloadEntity& download : downloads)
        m_records.append(std::make_shared<const DownloadEntity>(download));
}

DownloadRecords::DownloadRecords(QList<DownloadEntity>&& downloads) {
    m_records.reserve(downloads.size());
    for (DownloadEntity& download : downloads)
        m_records.append(std::make_shared<const DownloadEntity>(std::move(download)));
    downloads.clear();
}

DownloadRecords::DownloadRecords(std::initializer_list<DownloadEntity> downloads) {
    m_records.reserve(qsizetype(downloads.size()));
    for (const DownloadEntity& download : downloads)
        m_records.append(std::make_shared<const DownloadEntity>(download));
}

void DownloadRecords::replace(qsizetype i, DownloadEntity download) {
    m_records.replace(i, std::make_shared<const DownloadEntity>(std::move(download)));
}

QList<DownloadEntity> DownloadRecords::toList() const {
    QList<DownloadEntity> downloads;
    downloads.reserve(m_records.size());
    for (const DownloadRecord& record : m_records)
        downloads.append(*record);
    return downloads;
}

bool DownloadRecords::operator==(const DownloadRecords& other) const {
    if (m_records.isSharedWith(other.m_records))
        return true;
    return std::equal(m_records.cbegin(), m_records.cend(), other.m_records.cbegin(), other.m_records.cend(),
                      [](const DownloadRecord& a, const DownloadRecord& b) { return a == b || *a == *b; });
}

} // namespace korvel
