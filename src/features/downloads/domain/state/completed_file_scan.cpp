#include "features/downloads/domain/state/completed_file_scan.h"

#include "core/utils/files/worker.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace korvel {

namespace {

constexpr qsizetype scanBatchSize = 32;

} // namespace

DownloadRecords completedRowsReadyForFileScan(const DownloadRecords& rows, Instant now, Microseconds settledFor) {
    const auto isReady = [&](const DownloadEntity& row) {
        if (row.status != DownloadStatus::completed)
            return false;
        const Microseconds age = now - row.updatedAt;
        return age < Microseconds::zero() || age >= settledFor;
    };
    return rows.where(isReady);
}

QString downloadFilePath(const QString& savePath, const QString& filename) {
    return QDir(savePath).filePath(filename);
}

QCoro::Task<QSet<qint64>> findMissingCompletedDownloadFiles(DownloadRecords rows) {
    QSet<qint64> missing;
    QList<std::pair<qint64, QString>> paths;
    paths.reserve(rows.size());
    for (const DownloadEntity& row : rows) {
        if (row.status == DownloadStatus::completed)
            paths.append({row.id, downloadFilePath(row.savePath, row.filename)});
    }
    for (qsizetype start = 0; start < paths.size(); start += scanBatchSize) {
        auto check = [batch = paths.mid(start, scanBatchSize)]() {
            QSet<qint64> gone;
            for (const auto& [id, path] : batch) {
                if (!QFileInfo::exists(path))
                    gone.insert(id);
            }
            return gone;
        };
        QSet<qint64> gone;
        try {
            gone = co_await runOnWorker(std::move(check));
        } catch (...) {
            for (qsizetype i = start; i < std::min(start + scanBatchSize, paths.size()); ++i)
                gone.insert(paths[i].first);
        }
        missing.unite(gone);
    }
    co_return missing;
}

} // namespace korvel
