#pragma once

#include "features/download_submission/domain/download_row_commands.h"

#include <memory>

namespace korvel {

class DownloadRemovals;
class DownloadRepositoryImpl;

// Rows a start writes itself go to the store; cancelling and removing them
// go to the removals, which clear what the rows leave behind.
class StoreDownloadRows final : public DownloadRowCommands {
public:
    StoreDownloadRows(std::shared_ptr<DownloadRemovals> removals,
                      std::shared_ptr<DownloadRepositoryImpl> repository);

    QCoro::Task<Result<DownloadEntity>> create(NewDownload row) override;
    QCoro::Task<void> remove(qint64 id) override;
    QCoro::Task<void> cancel(qint64 id) override;
    QCoro::Task<void> purge(qint64 id) override;
    QCoro::Task<void> enrichMetadata(qint64 id, std::optional<QString> title,
                                     std::optional<QString> thumbnail,
                                     std::optional<QString> uploader) override;

private:
    std::shared_ptr<DownloadRemovals> m_removals;
    std::shared_ptr<DownloadRepositoryImpl> m_repository;
};

} // namespace korvel
