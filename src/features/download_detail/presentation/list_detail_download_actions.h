#pragma once

#include "features/download_detail/presentation/detail_download_actions.h"

#include <memory>

namespace korvel {

class DownloadCommands;
class DownloadDeletionService;

// The detail card's actions through the downloads list's commands and its
// removal, so the card and the list report alike.
class ListDetailDownloadActions final : public DetailDownloadActions {
public:
    ListDetailDownloadActions(std::shared_ptr<DownloadCommands> commands,
                              std::shared_ptr<DownloadDeletionService> deletion);

    QCoro::Task<> cancel(View view, qint64 id) override;
    QCoro::Task<> pause(View view, qint64 id) override;
    QCoro::Task<> resume(View view, qint64 id) override;
    QCoro::Task<bool> retry(View view, qint64 id, RetrySource source, std::optional<QString> adviceId) override;
    QCoro::Task<> recoverMissingFile(View view, DownloadEntity download) override;
    QCoro::Task<> openInBrowser(View view, DownloadEntity download) override;
    QCoro::Task<> remove(View view, DownloadEntity download, std::function<void()> onDeleteStarted) override;

private:
    std::shared_ptr<DownloadCommands> m_commands;
    std::shared_ptr<DownloadDeletionService> m_deletion;
};

} // namespace korvel
