/*
 * Forwards each action of the detail card to one of two services: removal goes to the deletion
 * service, everything else to the download commands. The object keeps no state beyond the two
 * shared pointers, and the caller awaits the service's own task.
 */
#include "features/download_detail/presentation/list_detail_download_actions.h"

#include "features/download_list/presentation/download_commands.h"
#include "features/download_list/presentation/download_deletion_service.h"

#include <stdexcept>

namespace korvel {

ListDetailDownloadActions::ListDetailDownloadActions(std::shared_ptr<DownloadCommands> commands,
                                                     std::shared_ptr<DownloadDeletionService> deletion)
    : m_commands(std::move(commands))
    , m_deletion(std::move(deletion)) {
    // The members are tested, not the parameters, which the initializer list has already moved
    // from and left null.
    if (!m_commands)
        throw std::invalid_argument("The detail card's actions need the download commands");
    if (!m_deletion)
        throw std::invalid_argument("The detail card's actions need the download removal");
}

QCoro::Task<> ListDetailDownloadActions::cancel(View view, qint64 id) { return m_commands->cancel(view, id); }

QCoro::Task<> ListDetailDownloadActions::pause(View view, qint64 id) { return m_commands->pause(view, id); }

QCoro::Task<> ListDetailDownloadActions::resume(View view, qint64 id) { return m_commands->resume(view, id); }

// The task's bool comes unchanged from the commands.
QCoro::Task<bool> ListDetailDownloadActions::retry(View view, qint64 id, RetrySource source,
                                                   std::optional<QString> adviceId) {
    return m_commands->retry(view, id, source, std::move(adviceId));
}

QCoro::Task<> ListDetailDownloadActions::recoverMissingFile(View view, DownloadEntity download) {
    return m_commands->recoverMissingFile(view, std::move(download));
}

QCoro::Task<> ListDetailDownloadActions::openInBrowser(View view, DownloadEntity download) {
    return m_commands->openInBrowser(view, std::move(download), false);
}

QCoro::Task<> ListDetailDownloadActions::remove(View view, DownloadEntity download,
                                                std::function<void()> onDeleteStarted) {
    // The empty braces leave the third argument value-initialised; the card hands on only the
    // download and its start callback.
    return m_deletion->deleteOne(view, std::move(download), {}, std::move(onDeleteStarted));
}

} // namespace korvel
