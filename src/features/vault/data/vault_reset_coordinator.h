#pragma once

#include "core/errors/coded_error.h"

#include <QCoroTask>
#include <QString>
#include <exception>
#include <memory>
#include <string>

namespace korvel {
class AppDatabase;
} // namespace korvel

namespace korvel::vault {

class VaultKeyService;
class VaultMoveService;
class VaultPathResolver;
class VaultReconciliationService;

// A reset step refused; the code is one of the "vault_reset_*" codes.
class VaultResetException final : public CodedError<> {
public:
    explicit VaultResetException(QString code);
};

// What a reset asks of the downloads and the browser's secret stores.
// Each answers true when the thing is gone or was never there.
class VaultResetCleanup {
public:
    virtual ~VaultResetCleanup() = default;
    // Cancels the download; false when it could not. The reset asks only for
    // rows that have not stopped yet (completed, failed and cancelled ones have).
    virtual QCoro::Task<bool> stopDownload(qint64 downloadId) = 0;
    virtual QCoro::Task<bool> forgetDirectRequest(qint64 downloadId) = 0;
    virtual QCoro::Task<bool> forgetSessionCookies(QString intentId) = 0;
};

// Destroys the vault: its objects, inbox and tmp files, the key store and
// device secret, its tables, and every downloads row of the vault with the
// browser secrets kept for it. The marker written first and removed last
// makes a reset that stopped half-way run again at the next start; every
// step may run again over what an earlier attempt left.
class VaultResetCoordinator final : public std::enable_shared_from_this<VaultResetCoordinator> {
public:
    struct Deps {
        std::shared_ptr<AppDatabase> database;
        std::shared_ptr<const VaultPathResolver> paths;
        std::shared_ptr<VaultKeyService> keys;
        std::shared_ptr<VaultMoveService> moves;
        std::shared_ptr<VaultReconciliationService> reconciliation;
        std::shared_ptr<VaultResetCleanup> cleanup;
        // The download workspaces' folder ("<brand>_downloads" in the temporary folder).
        QString workspaceRoot;
    };

    explicit VaultResetCoordinator(Deps deps);

    // Throws VaultResetException, FileSystemException or a database error;
    // the marker then stays and moves are accepted again.
    QCoro::Task<> reset();

private:
    QCoro::Task<> destroy();

    Deps m_deps;
};

} // namespace korvel::vault
