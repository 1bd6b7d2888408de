/*
 * Declares the store that puts the download queue's and the downloads list's operations in front
 * of one shared DownloadRepository. The reads and edits are asynchronous: each hands back a QCoro
 * task that ends in a Result, so a caller awaits it and then looks at the Result before using the
 * value. Watching is the exception, since it answers with a handle and reports later through one
 * callback for records and another for errors.
 */
#pragma once

#include "features/download_runtime/domain/runtime/download_queue_store.h"

#include <memory>

namespace korvel {

// A forward declaration is enough here because shared_ptr can hold an incomplete type, which keeps
// the repository's own header out of the users of this one.
class DownloadRepository;

// The download queue's and the downloads list's view of the download repository.
class RepositoryQueueStore final : public DownloadQueueStore {
public:
    explicit RepositoryQueueStore(std::shared_ptr<DownloadRepository> repository);

    WatchHandle watchAllDownloads(std::function<void(const DownloadRecords&)> onDownloads,
                                  std::function<void(std::exception_ptr)> onError) override;
    QCoro::Task<Result<QList<DownloadEntity>>> getAllDownloads() override;
    QCoro::Task<Result<std::monostate>>
    updateDownloadStatus(qint64 id, DownloadStatus status, std::optional<QString> errorMessage = {}) override;
    QCoro::Task<Result<DownloadEntity>> getDownloadById(qint64 id) override;
    QCoro::Task<Result<QSet<qint64>>> getDaemonOwnedDownloadIds() override;
    QCoro::Task<Result<QSet<qint64>>> getDownloadIdsHeldByPausedExecutions() override;
    QCoro::Task<Result<std::monostate>> failDownload(qint64 id, QString message) override;
    QCoro::Task<Result<bool>> isDaemonOwned(qint64 id) override;
    QCoro::Task<Result<std::monostate>> updatePriority(qint64 id, int priority) override;
    // Strings are taken by value, so a task that suspends still owns its text after the caller's
    // string is gone.
    QCoro::Task<Result<std::monostate>> saveUserNote(qint64 id, QString note) override;
    QCoro::Task<Result<std::monostate>> updateLocation(qint64 id, QString filename, QString savePath) override;
    QCoro::Task<Result<std::monostate>> updateScheduledAt(qint64 id, std::optional<Instant> scheduledAt) override;
    QCoro::Task<Result<std::monostate>> updateRecurrenceRuleJson(qint64 id, std::optional<QString> json) override;
    QCoro::Task<Result<DownloadEntity>> createDownload(NewDownload download) override;
    QCoro::Task<Result<std::monostate>> updateUrl(qint64 id, QString url) override;
    QCoro::Task<Result<std::monostate>> updateDownloadMetadata(qint64 id, std::optional<QString> title,
                                                              std::optional<QString> thumbnail,
                                                              std::optional<QString> uploader) override;

private:
    // Shared ownership keeps the repository alive for at least as long as this store.
    std::shared_ptr<DownloadRepository> m_repository;
};

} // namespace korvel
