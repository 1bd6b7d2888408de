#pragma once

#include "core/providers/current_value.h"
#include "features/vault/data/vault_reset_coordinator.h"

#include <memory>

namespace korvel {
class DownloadControlOperations;
namespace browser {
class BrowserDirectRequestVault;
class BrowserSessionCookieVault;
} // namespace browser
} // namespace korvel

namespace korvel::vault {

// A reset's stops go through the downloads' own cancel; the browser secrets
// kept for a download go with it. Each part is read when a reset asks for it,
// so a start without a reset never builds the downloads for it.
class DownloadsVaultResetCleanup final : public VaultResetCleanup {
public:
    struct Parts {
        CurrentValue<DownloadControlOperations> control;
        CurrentValue<browser::BrowserDirectRequestVault> requests;
        CurrentValue<std::shared_ptr<browser::BrowserSessionCookieVault>> cookies;
    };

    explicit DownloadsVaultResetCleanup(Parts parts);

    QCoro::Task<bool> stopDownload(qint64 downloadId) override;
    QCoro::Task<bool> forgetDirectRequest(qint64 downloadId) override;
    QCoro::Task<bool> forgetSessionCookies(QString intentId) override;

private:
    Parts m_parts;
};

} // namespace korvel::vault
