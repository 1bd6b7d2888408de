#include "features/home/data/download_history_csv_export.h"

#include "core/utils/files/durable_file.h"
#include "core/utils/files/worker.h"
#include "features/download_runtime/domain/runtime/download_history_export_service.h"

#include <QDir>
#include <QFileInfo>

namespace korvel::DownloadHistoryCsvExport {

namespace {

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

auto writeJob(DownloadRecords downloads, QString path)
{
    return [downloads = std::move(downloads), path = std::move(path)] {
        writeFileDurably(path, DownloadHistoryExportService::generateCsv(downloads).toUtf8());
        return path;
    };
}

} // namespace

QString exportFolder(const std::optional<QString>& downloads, const QString& documents, const QString& home)
{
    if (downloads && isFolder(*downloads))
        return *downloads;
    if (isFolder(documents))
        return documents;
    return home;
}

QString fileName(const QString& brandName, Instant now)
{
    QString stamp = toLocalDateTime(now).toString(Qt::ISODateWithMs);
    stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
    if (const qsizetype dot = stamp.indexOf(QLatin1Char('.')); dot >= 0)
        stamp.truncate(dot);
    return brandName + QStringLiteral("_history_") + stamp + QStringLiteral(".csv");
}

QCoro::Task<QString> write(DownloadRecords downloads, QString folder, QString brandName, Instant now)
{
    const QString path = QDir(folder).filePath(fileName(brandName, now));
    auto work = writeJob(std::move(downloads), path);
    auto task = runOnWorker(std::move(work));
    co_return co_await std::move(task);
}

} // namespace korvel::DownloadHistoryCsvExport
