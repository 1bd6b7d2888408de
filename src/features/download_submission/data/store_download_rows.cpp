/*
 * Adapts the row commands to the store and the removals. create passes the store's Result on,
 * while the other commands end in a task without a value, so their callers learn when the work
 * ended but not whether it succeeded.
 */
#include "features/download_submission/data/store_download_rows.h"

#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/domain/runtime/download_removals.h"

namespace korvel {

namespace {

// The removals log and show their own failures.
QCoro::Task<void> settle(QCoro::Task<bool> removal) {
    // Drops the removal's bool, which the row commands have no place for.
    co_await std::move(removal);
}

// The repository and the texts are taken by value, so the coroutine's frame keeps them alive until
// the write ends, even if the StoreDownloadRows is gone by then.
QCoro::Task<void> enrichWith(std::shared_ptr<DownloadRepositoryImpl> repository, qint64 id,
                             std::optional<QString> title, std::optional<QString> thumbnail,
                             std::optional<QString> uploader) {
    auto writing = repository->updateDownloadMetadata(id, title, thumbnail, uploader);
    co_await std::move(writing);
}

} // namespace

StoreDownloadRows::StoreDownloadRows(std::shared_ptr<DownloadRemovals> removals,
                                     std::shared_ptr<DownloadRepositoryImpl> repository)
    : m_removals(std::move(removals))
    , m_repository(std::move(repository)) {}

QCoro::Task<Result<DownloadEntity>> StoreDownloadRows::create(NewDownload row) {
    return m_repository->createDownload(std::move(row));
}

// Differs from purge only in the flag, false here and true there.
QCoro::Task<void> StoreDownloadRows::remove(qint64 id) {
    return settle(m_removals->remove(id, false));
}

QCoro::Task<void> StoreDownloadRows::cancel(qint64 id) {
    return settle(m_removals->cancel(id));
}

QCoro::Task<void> StoreDownloadRows::purge(qint64 id) {
    return settle(m_removals->remove(id, true));
}

QCoro::Task<void> StoreDownloadRows::enrichMetadata(qint64 id, std::optional<QString> title,
                                                    std::optional<QString> thumbnail,
                                                    std::optional<QString> uploader) {
    return enrichWith(m_repository, id, std::move(title), std::move(thumbnail), std::move(uploader));
}

} // namespace korvel
