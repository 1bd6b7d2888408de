#include "features/home/presentation/download_history_csv_exporter.h"

#include "core/errors/app_exception.h"
#include "core/platform/clock.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/download_model/domain/entities/listed_download.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/download_runtime/domain/runtime/stored_download_rows.h"
#include "features/home/domain/download_history_csv_files.h"

#include <stdexcept>

namespace korvel {

namespace {

// Rows handed to the file at a time: the text of one part stands in memory.
constexpr qsizetype kRowsPerPart = 4096;

// An export whose screen went ends unwritten: its file is dropped.
void endIfGone(const Lifetime& life) {
    if (!life)
        throw std::runtime_error("The export ended with its screen");
}

} // namespace

DownloadHistoryCsvExporter::DownloadHistoryCsvExporter(std::shared_ptr<DownloadsNotifier> downloads,
                                                       std::shared_ptr<StoredDownloadRows> rows,
                                                       std::shared_ptr<const Clock> clock, QString brandName,
                                                       std::shared_ptr<ExportFolders> folders,
                                                       std::shared_ptr<DownloadHistoryCsvFiles> files, QObject* parent)
    : QObject(parent)
    , m_downloads(requiredPort(std::move(downloads), "DownloadHistoryCsvExporter", "downloads"))
    , m_rows(requiredPort(std::move(rows), "DownloadHistoryCsvExporter", "stored rows"))
    , m_clock(requiredPort(std::move(clock), "DownloadHistoryCsvExporter", "clock"))
    , m_brandName(std::move(brandName))
    , m_folders(requiredPort(std::move(folders), "DownloadHistoryCsvExporter", "ExportFolders"))
    , m_files(requiredPort(std::move(files), "DownloadHistoryCsvExporter", "DownloadHistoryCsvFiles"))
{
}

QString DownloadHistoryCsvExporter::folder() const
{
    return m_files->folderFor(m_folders->downloads(), m_folders->documents(), m_folders->home());
}

void DownloadHistoryCsvExporter::exportAll()
{
    if (m_busy)
        return;
    detach(run(), this);
}

QCoro::Task<> DownloadHistoryCsvExporter::run()
{
    const Lifetime life(this);
    const DownloadRecords downloads = m_downloads->state().downloads;
    if (downloads.isEmpty()) {
        Q_EMIT nothingToExport();
        co_return;
    }
    m_busy = true;
    Q_EMIT busyChanged();
    Result<QString> written = co_await caught(write(downloads));
    if (!life)
        co_return;
    m_busy = false;
    Q_EMIT busyChanged();
    if (written.isFailure()) {
        Q_EMIT failed(errorText(written.exceptionOrNull()));
        co_return;
    }
    const QString path = *written.dataOrNull();
    Q_EMIT exported(path);
    detach(m_folders->reveal(path), this);
}

QCoro::Task<QString> DownloadHistoryCsvExporter::write(DownloadRecords downloads)
{
    const Lifetime life(this);
    const std::shared_ptr<DownloadHistoryCsvSink> file = co_await m_files->open(folder(), m_brandName, m_clock->now());
    for (qsizetype at = 0; at < downloads.size(); at += kRowsPerPart) {
        DownloadRecords part = co_await whole(downloads, at);
        endIfGone(life);
        co_await file->append(std::move(part));
        endIfGone(life);
    }
    co_return co_await file->finish();
}

QCoro::Task<DownloadRecords> DownloadHistoryCsvExporter::whole(DownloadRecords downloads, qsizetype from)
{
    // The rows port outlives this object for the reads already started.
    const std::shared_ptr<StoredDownloadRows> rows = m_rows;
    const auto first = downloads.begin() + from;
    const auto last = downloads.begin() + std::min(downloads.size(), from + kRowsPerPart);
    DownloadRecords records;
    records.reserve(last - first);
    for (auto it = first; it != last; ++it) {
        if (!ListedDownload::mayHoldCutTexts(*it)) {
            records.append(it.record());
            continue;
        }
        const std::optional<DownloadEntity> stored = co_await rows->wholeRow(it->id);
        records.append(stored ? std::make_shared<const DownloadEntity>(ListedDownload::withStoredTexts(*it, *stored))
                              : it.record());
    }
    co_return records;
}

} // namespace korvel
