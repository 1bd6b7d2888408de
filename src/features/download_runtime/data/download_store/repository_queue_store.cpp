#include "features/download_runtime/data/download_store/repository_queue_store.h"

#include "features/download_runtime/data/download_store/download_repository.h"

namespace korvel {

// Each call keeps the repository alive until its answer arrives.
RepositoryQueueStore::RepositoryQueueStore(std::shared_ptr<DownloadRepository> repository)
    : m_repository(std::move(repository)) {}

DownloadQueueStore::WatchHandle
RepositoryQueueStore::watchAllDownloads(std::function<void(const DownloadRecords&)> onDownloads,
                                        std::function<void(std::exception_ptr)> onError) {
    return m_repository->watchAllDownloads(std::move(onDownloads), std::move(onError));
}

QCoro::Task<Result<QList<DownloadEntity>>> RepositoryQueueStore::getAllDownloads() {
    const auto repository = m_repository;
    co_return co_await repository->getAllDownloads();
}

QCoro::Task<Result<std::monostate>>
RepositoryQueueStore::updateDownloadStatus(qint64 id, DownloadStatus status,
                                           std::optional<QString> errorMessage) {
    const auto repository = m_repository;
    co_return co_await repository->updateDownloadStatus(id, status, std::move(errorMessage));
}

QCoro::Task<Result<DownloadEntity>> RepositoryQueueStore::getDownloadById(qint64 id) {
    const auto repository = m_repository;
    co_return co_await repository->getDownloadById(id);
}

QCoro::Task<Result<QSet<qint64>>> RepositoryQueueStore::getDaemonOwnedDownloadIds() {
    const auto repository = m_repository;
    co_return co_await repository->getDaemonOwnedDownloadIds();
}

QCoro::Task<Result<QSet<qint64>>> RepositoryQueueStore::getDownloadIdsHeldByPausedExecutions() {
    const auto repository = m_repository;
    co_return co_await repository->getDownloadIdsHeldByPausedExecutions();
}

QCoro::Task<Result<std::monostate>> RepositoryQueueStore::failDownload(qint64 id, QString message) {
    const auto repository = m_repository;
    co_return co_await repository->failDownload(id, std::move(message));
}

QCoro::Task<Result<bool>> RepositoryQueueStore::isDaemonOwned(qint64 id) {
    const auto repository = m_repository;
    co_return co_await repository->isDaemonOwned(id);
}

QCoro::Task<Result<std::monostate>> RepositoryQueueStore::updatePriority(qint64 id, int priority) {
    const auto repository = m_repository;
    co_return co_await repository->updatePriority(id, priority);
}

QCoro::Task<Result<std::monostate>> RepositoryQueueStore::saveUserNote(qint64 id, QString note) {
    const auto repository = m_repository;
    co_return co_await repository->saveUserNote(id, std::move(note));
}

QCoro::Task<Result<std::monostate>> RepositoryQueueStore::updateLocation(qint64 id, QString filename,
                                                                         QString savePath) {
    const auto repository = m_repository;
    co_return co_await repository->updateLocation(id, std::move(filename), std::move(savePath));
}

QCoro::Task<Result<std::monostate>> RepositoryQueueStore::updateScheduledAt(qint64 id,
                                                                            std::optional<Instant> scheduledAt) {
    const auto repository = m_repository;
    std::optional<QDateTime> time;
    if (scheduledAt)
        time = QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>(scheduledAt->time_since_epoch()).count(), Qt::UTC);
    co_return co_await repository->updateScheduledAt(id, time);
}

QCoro::Task<Result<std::monostate>> RepositoryQueueStore::updateRecurrenceRuleJson(qint64 id,
                                                                                   std::optional<QString> json) {
    const auto repository = m_repository;
    co_return co_await repository->updateRecurrenceRuleJson(id, std::move(json));
}

QCoro::Task<Result<DownloadEntity>> RepositoryQueueStore::createDownload(NewDownload download) {
    const auto repository = m_repository;
    co_return co_await repository->createDownload(std::move(download));
}

QCoro::Task<Result<std::monostate>> RepositoryQueueStore::updateDownloadMetadata(qint64 id, std::optional<QString> title,
                                                                                std::optional<QString> thumbnail,
                                                                                std::optional<QString> uploader) {
    const auto repository = m_repository;
    co_return co_await repository->updateDownloadMetadata(id, std::move(title), std::move(thumbnail),
                                                          std::move(uploader));
}

QCoro::Task<Result<std::monostate>> RepositoryQueueStore::updateUrl(qint64 id, QString url) {
    const auto repository = m_repository;
    co_return co_await repository->updateUrl(id, std::move(url));
}

} // namespace korvel
