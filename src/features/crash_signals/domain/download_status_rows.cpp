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
    follow(m_source());
}

bool DownloadStatusWatch::follow(const DownloadRecords& downloads)
{
    const DownloadRecords read = std::exchange(m_read, downloads);
    if (downloads.size() != m_rows.size()) {
        QList<DownloadStatusRow> rows;
        rows.reserve(downloads.size());
        for (const DownloadEntity& download : downloads)
            rows.append(DownloadStatusRow::of(download));
        m_rows = std::move(rows);
        return true;
    }
    // The rows are those of the list read last time: only a record that is
    // not the one it had can have moved.
    bool changed = false;
    for (qsizetype i = 0; i < downloads.size(); ++i) {
        if (downloads.record(i) == read.record(i))
            continue;
        DownloadStatusRow row = DownloadStatusRow::of(downloads[i]);
        if (row == m_rows.at(i))
            continue;
        m_rows[i] = std::move(row);
        changed = true;
    }
    return changed;
}

void DownloadStatusWatch::refresh()
{
    const DownloadRecords downloads = m_source();
    if (downloads.isSharedWith(m_read))
        return;
    if (follow(downloads))
        Q_EMIT changed();
}

} // namespace korvel
