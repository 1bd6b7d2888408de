/*
 * Names and writes the history export. The static open builds the file object and writes the CSV
 * header, append adds one batch of lines, and finish commits and returns the path. The writer is
 * created in open, so the other two calls depend on it having succeeded. File work runs through
 * runOnWorker, and each job holds a shared pointer to the file object.
 */
#include "features/home/data/download_history_csv_export.h"

#include "core/utils/files/durable_file.h"
#include "core/utils/files/worker.h"
#include "features/download_runtime/domain/runtime/download_history_export_service.h"

#include <QDir>
#include <QFileInfo>

namespace korvel {

namespace DownloadHistoryCsvExport {

namespace {

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

QString exportFolder(const std::optional<QString>& downloads, const QString& documents, const QString& home)
{
    // Downloads and documents are tested on disk, so an empty path or a missing folder falls
    // through. Home is the last resort and is returned unchecked.
    if (downloads && isFolder(*downloads))
        return *downloads;
    if (isFolder(documents))
        return documents;
    return home;
}

QString fileName(const QString& brandName, Instant now)
{
    // For example, 2024-03-05T14:07:09.123 becomes 2024-03-05T14-07-09. Two exports within the
    // same second therefore share a name.
    QString stamp = toLocalDateTime(now).toString(Qt::ISODateWithMs);
    stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
    if (const qsizetype dot = stamp.indexOf(QLatin1Char('.')); dot >= 0)
        stamp.truncate(dot);
    return brandName + QStringLiteral("_history_") + stamp + QStringLiteral(".csv");
}

} // namespace DownloadHistoryCsvExport

DownloadHistoryCsvFile::DownloadHistoryCsvFile(QString path) : m_path(std::move(path)) {}

DownloadHistoryCsvFile::~DownloadHistoryCsvFile() = default;

QCoro::Task<std::shared_ptr<DownloadHistoryCsvFile>> DownloadHistoryCsvFile::open(QString folder, QString brandName,
                                                                                  Instant now)
{
    // The shared pointer must exist before any append, because append and finish call
    // shared_from_this.
    const std::shared_ptr<DownloadHistoryCsvFile> file(new DownloadHistoryCsvFile(
        QDir(folder).filePath(DownloadHistoryCsvExport::fileName(brandName, now))));
    auto start = [file] {
        file->m_writer = std::make_unique<DurableFileWriter>(file->m_path);
        file->m_writer->append(DownloadHistoryExportService::csvHeader().toUtf8());
    };
    co_await runOnWorker(std::move(start));
    co_return file;
}

QCoro::Task<> DownloadHistoryCsvFile::append(DownloadRecords downloads)
{
    // The records move into the job and are turned into text on the worker, so the calling thread
    // does no formatting.
    auto write = [file = shared_from_this(), downloads = std::move(downloads)] {
        QByteArray part;
        for (const DownloadEntity& download : downloads)
            part += DownloadHistoryExportService::csvLine(download).toUtf8();
        file->m_writer->append(part);
    };
    co_await runOnWorker(std::move(write));
}

QCoro::Task<QString> DownloadHistoryCsvFile::finish()
{
    auto commit = [file = shared_from_this()] {
        file->m_writer->commit();
        return file->m_path;
    };
    co_return co_await runOnWorker(std::move(commit));
}

QString DurableDownloadHistoryCsvFiles::folderFor(const std::optional<QString>& downloads, const QString& documents,
                                                 const QString& home) const
{
    return DownloadHistoryCsvExport::exportFolder(downloads, documents, home);
}

QCoro::Task<std::shared_ptr<DownloadHistoryCsvSink>>
DurableDownloadHistoryCsvFiles::open(QString folder, QString brandName, Instant now)
{
    co_return co_await DownloadHistoryCsvFile::open(std::move(folder), std::move(brandName), now);
}

} // namespace korvel
