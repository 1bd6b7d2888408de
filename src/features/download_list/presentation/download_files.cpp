/*
 * Resolves a download's path inside its save folder and tests it on a worker thread.
 */
#include "features/download_list/presentation/download_files.h"

#include "core/utils/files/file_utils.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace korvel::DownloadFiles {

std::optional<QString> containedPath(const DownloadEntity& download) {
    return FileUtils::resolvePathWithinRoot(download.filename, download.savePath);
}

// A folder of that name does not count, only a file. It takes a plain path and touches no shared
// state, so it can run on any thread.
bool existsNow(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

QCoro::Task<bool> exists(DownloadEntity download) {
    const auto path = containedPath(download);
    if (!path)
        co_return false;
    const bool found = co_await QtConcurrent::run(&existsNow, *path);
    co_return found;
}

} // namespace korvel::DownloadFiles
