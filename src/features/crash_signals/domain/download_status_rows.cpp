#include "features/crash_signals/domain/download_status_rows.h"

#include "features/download_model/domain/entities/download_entity.h"

namespace korvel {

DownloadStatusRow DownloadStatusRow::of(const DownloadEntity& download)
{
    const bool settled = download.status == DownloadStatus::failed || download.status == DownloadStatus::completed;
    return {download.id, download.status, download.createdAt,
            settled ? std::optional<Instant>(download.updatedAt) : std::nullopt};
}

DownloadStatusWatch::DownloadStatusWatch(Source source, QObject* parent)
    : QObject(parent)
    , m_source(std::move(source))
{
    for (const DownloadEntity& download : m_source())
        m_rows.append(DownloadStatusRow::of(download));
}

bool DownloadStatusWatch::sameAs(const DownloadRecords& downloads) const
{
    if (downloads.size() != m_rows.size())
        return false;
    for (qsizetype i = 0; i < downloads.size(); ++i) {
        if (!(DownloadStatusRow::of(downloads[i]) == m_rows[i]))
            return false;
    }
    return true;
}

void DownloadStatusWatch::refresh()
{
    const DownloadRecords downloads = m_source();
    if (sameAs(downloads))
        return;
    QList<DownloadStatusRow> rows;
    rows.reserve(downloads.size());
    for (const DownloadEntity& download : downloads)
        rows.append(DownloadStatusRow::of(download));
    m_rows = std::move(rows);
    Q_EMIT changed();
}

} // namespace korvel
