#pragma once

#include "core/errors/result.h"
#include "core/platform/clock.h"
#include "features/download_model/domain/entities/download_records.h"
#include "features/download_runtime/domain/runtime/download_rows.h"

#include <QCoroTask>
#include <QSet>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// A new row as the repository stores it.
struct NewDownload;

// What the download queue and the downloads list read and write of the
// downloads table.
class DownloadQueueStore : public DownloadRows {
public:
    using WatchHandle = std::shared_ptr<void>;

    // Delivers every row now and after every committed change until the
    // handle is dropped, each with its long texts cut as the list keeps
    // them; `getDownloadById` reads a row whole.
    virtual WatchHandle watchAllDownloads(std::function<void(const DownloadRecords&)> onDownloads,
                                          std::function<void(std::exception_ptr)> onError) = 0;
    virtual QCoro::Task<Result<DownloadEntity>> getDownloadById(qint64 id) = 0;
    virtual QCoro::Task<Result<QSet<qint64>>> getDaemonOwnedDownloadIds() = 0;
    virtual QCoro::Task<Result<QSet<qint64>>> getDownloadIdsHeldByPausedExecutions() = 0;
    virtual QCoro::Task<Result<std::monostate>> failDownload(qint64 id, QString message) = 0;
    virtual QCoro::Task<Result<bool>> isDaemonOwned(qint64 id) = 0;
    // 1 high, 0 normal, -1 low.
    virtual QCoro::Task<Result<std::monostate>> updatePriority(qint64 id, int priority) = 0;
    virtual QCoro::Task<Result<std::monostate>> saveUserNote(qint64 id, QString note) = 0;
    virtual QCoro::Task<Result<std::monostate>> updateLocation(qint64 id, QString filename, QString savePath) = 0;
    virtual QCoro::Task<Result<std::monostate>> updateScheduledAt(qint64 id, std::optional<Instant> scheduledAt) = 0;
    virtual QCoro::Task<Result<std::monostate>> updateRecurrenceRuleJson(qint64 id, std::optional<QString> json) = 0;
    virtual QCoro::Task<Result<DownloadEntity>> createDownload(NewDownload download) = 0;
    virtual QCoro::Task<Result<std::monostate>> updateUrl(qint64 id, QString url) = 0;
    virtual QCoro::Task<Result<std::monostate>> updateDownloadMetadata(qint64 id, std::optional<QString> title,
                                                                      std::optional<QString> thumbnail,
                                                                      std::optional<QString> uploader) = 0;
};

} // namespace korvel
