/*
 * Carries out what a vault reset asks of the downloads side: cancel a download, delete its stored
 * browser request, delete the cookies kept for an intent. Every call fetches its part afresh and
 * holds it in a local pointer through the wait.
 */
#include "features/vault/wiring/downloads_vault_reset_cleanup.h"

#include "features/browser/data/browser_direct_request_vault.h"
#include "features/browser/data/browser_session_cookie_vault.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"

namespace korvel::vault {

DownloadsVaultResetCleanup::DownloadsVaultResetCleanup(Parts parts)
    : m_parts(std::move(parts)) {}

QCoro::Task<bool> DownloadsVaultResetCleanup::stopDownload(qint64 downloadId) {
    const std::shared_ptr<DownloadControlOperations> control = m_parts.control();
    auto cancelling = control->cancelDownload(downloadId);
    const Result<Unit> stopped = co_await std::move(cancelling);
    // Only success or failure goes back; the error itself is dropped here.
    co_return stopped.isSuccess();
}

QCoro::Task<bool> DownloadsVaultResetCleanup::forgetDirectRequest(qint64 downloadId) {
    const std::shared_ptr<browser::BrowserDirectRequestVault> requests = m_parts.requests();
    co_return co_await requests->deleteForVaultReset(downloadId);
}

QCoro::Task<bool> DownloadsVaultResetCleanup::forgetSessionCookies(QString intentId) {
    // This part's value is itself a shared pointer, hence the extra dereference.
    const std::shared_ptr<browser::BrowserSessionCookieVault> cookies = *m_parts.cookies();
    co_return co_await cookies->deleteForVaultReset(intentId);
}

} // namespace korvel::vault
