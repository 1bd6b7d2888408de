#pragma once

#include "core/database/app_database.h"
#include "core/database/query_records.h"
#include "core/errors/result.h"
#include "features/download_model/domain/entities/download_records.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/download_model/domain/entities/library_filing.h"
#include "features/download_runtime/domain/runtime/download_rows.h"
#include "features/download_runtime/domain/runtime/user_playlists.h"
#include "features/download_runtime/domain/runtime/download_creation_records.h"
#include "features/download_runtime/domain/runtime/playlist_context_holder.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

namespace korvel {

using Unit = std::monostate;

// The one contract through which use cases, the downloads state and the
// background services read and change downloads. No operation throws: each
// answers a Result whose failure carries the AppException (download,
// permission, validation or network) or the database error. The watches
// deliver now and after every committed change; dropping the handle ends them.
class DownloadRepository : public DownloadRows, public UserPlaylists {
public:
    ~DownloadRepository() override = default;

    // Row lifecycle writes
    virtual QCoro::Task<Result<DownloadEntity>> createDownload(NewDownload download) = 0;
    virtual QCoro::Task<Result<Unit>> completeDownload(qint64 id, qint64 downloadedBytes, qint64 totalBytes,
                                                       std::optional<QString> filename = {}) = 0;
    virtual QCoro::Task<Result<Unit>> failDownload(qint64 id, QString errorMessage,
                                                   std::optional<DownloadErrorCode> errorCode = {},
                                                   std::optional<QString> classificationMessage = {}) = 0;
    // To downloading only from a startable status (pending, queued,
    // downloading, paused, waitingForNetwork); other statuses are plain writes.
    QCoro::Task<Result<Unit>> updateDownloadStatus(qint64 id, DownloadStatus status,
                                                   std::optional<QString> errorMessage = {}) override = 0;
    virtual QCoro::Task<Result<Unit>> updateDownloadProgress(qint64 id, qint64 downloadedBytes, qint64 speed,
                                                             qint64 totalBytes) = 0;
    virtual QCoro::Task<Result<Unit>> updateDownloadMetadata(qint64 id, std::optional<QString> title = {},
                                                             std::optional<QString> thumbnail = {},
                                                             std::optional<QString> uploader = {},
                                                             std::optional<QString> qualityLabel = {}) = 0;
    virtual QCoro::Task<Result<Unit>> updateTempDirPath(qint64 id, std::optional<QString> tempDirPath) = 0;
    virtual QCoro::Task<Result<Unit>> updateLocation(qint64 id, QString filename, QString savePath) = 0;
    virtual QCoro::Task<Result<Unit>> updateScheduledAt(qint64 id, std::optional<QDateTime> scheduledAt) = 0;
    virtual QCoro::Task<Result<Unit>> updateRecurrenceRuleJson(qint64 id,
                                                               std::optional<QString> recurrenceRuleJson) = 0;
    virtual QCoro::Task<Result<Unit>> updateUrl(qint64 id, QString url) = 0;
    virtual QCoro::Task<Result<Unit>> updateIsWatched(qint64 id, bool watched = true) = 0;
    // 1 high, 0 normal, -1 low.
    virtual QCoro::Task<Result<Unit>> updatePriority(qint64 id, int priority) = 0;

    // Queries and watches. A row read by its id is whole; the listings of
    // every row hold their long texts bounded (listed_download.h).
    virtual QCoro::Task<Result<DownloadEntity>> getDownloadById(qint64 id) = 0;
    QCoro::Task<Result<QList<DownloadEntity>>> getAllDownloads() override = 0;
    virtual QCoro::Task<Result<std::optional<DownloadEntity>>>
    getDownloadByBrowserIntentId(QString browserIntentId) = 0;
    virtual QCoro::Task<Result<QSet<qint64>>> getDownloadIdsHeldByPausedExecutions() = 0;
    virtual AppDatabase::WatchHandle
    watchAllDownloads(std::function<void(const DownloadRecords&)> onDownloads,
                      std::function<void(std::exception_ptr)> onError = {}) = 0;
    virtual QCoro::Task<Result<Unit>> saveUserNote(qint64 id, QString note) = 0;
    virtual QCoro::Task<Result<bool>> isDaemonOwned(qint64 id) = 0;
    virtual QCoro::Task<Result<QSet<qint64>>> getDaemonOwnedDownloadIds() = 0;
};

} // namespace korvel
