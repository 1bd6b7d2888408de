#include "features/home/presentation/download_history_csv_exporter.h"

#include "core/platform/clock.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/process/process_helper.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/home/data/download_history_csv_export.h"

#include <QPointer>
#include <QStandardPaths>

namespace korvel {

DownloadHistoryCsvExporter::DownloadHistoryCsvExporter(std::shared_ptr<DownloadsNotifier> downloads,
                                                       std::shared_ptr<const Clock> clock, QString brandName, Folders folders,
                                                       QObject* parent)
    : QObject(parent)
    , m_downloads(std::move(downloads))
    , m_clock(std::move(clock))
    , m_brandName(std::move(brandName))
    , m_folders(std::move(folders))
{
}

DownloadHistoryCsvExporter::Folders DownloadHistoryCsvExporter::systemFolders()
{
    return {[]() -> std::optional<QString> {
                const QString path = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
                return path.isEmpty() ? std::nullopt : std::optional(path);
            },
            [] { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); },
            [] { return QStandardPaths::writableLocation(QStandardPaths::HomeLocation); },
            [](QString path) { return ProcessHelper::revealInFileManager(std::move(path)); }};
}

QString DownloadHistoryCsvExporter::folder() const
{
    return DownloadHistoryCsvExport::exportFolder(m_folders.downloads(), m_folders.documents(), m_folders.home());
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
    std::optional<QString> path;
    QString reason;
    try {
        auto task = DownloadHistoryCsvExport::write(downloads, folder(), m_brandName, m_clock->now());
        path = co_await std::move(task);
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    }
    if (!life)
        co_return;
    m_busy = false;
    Q_EMIT busyChanged();
    if (!path) {
        Q_EMIT failed(reason);
        co_return;
    }
    Q_EMIT exported(*path);
    if (m_folders.reveal)
        detach(m_folders.reveal(*path), this);
}

} // namespace korvel
