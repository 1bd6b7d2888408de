#pragma once

#include "core/providers/shared_flights.h"
#include "features/vault/data/vault_crypto_service.h"
#include "features/vault/data/vault_related_file_resolver.h"
#include "features/vault/data/vault_store_names.h"

#include <QByteArray>
#include <QCoroTask>
#include <functional>
#include <memory>

namespace korvel::vault {

struct VaultMoveOutcome {
    enum class Kind { success, blocked, failed };
    Kind kind = Kind::failed;
    QList<VaultBlockerReason> blockers;
    QString code;

    static VaultMoveOutcome success() { return {Kind::success, {}, {}}; }
    static VaultMoveOutcome blocked(QList<VaultBlockerReason> reasons) { return {Kind::blocked, std::move(reasons), {}}; }
    static VaultMoveOutcome failed(QString code) { return {Kind::failed, {}, std::move(code)}; }
};

// Turns one completed download into a vault item: its file and side files
// are encrypted into objects under a reservation, the item is committed
// together with the stripping of the download row, and only then are the
// plain files deleted. Each step is journaled in an operation row, so a
// crash leaves a state that can be finished or rolled back; no plain file
// goes before its encrypted copy is committed. One move per download at a time.
class VaultMoveService final : public std::enable_shared_from_this<VaultMoveService> {
public:
    using Encryptor = std::function<QCoro::Task<VaultEncryptResult>(QString source, QString destination,
                                                                    std::shared_ptr<const SecretBytes> masterKey, QString objectId)>;
    using Progress = std::function<void(int done, int total)>;

    struct Deps {
        std::shared_ptr<AppDatabase> database;
        std::shared_ptr<VaultRepository> repository;
        std::shared_ptr<VaultCapacityRepository> capacity;
        std::shared_ptr<const VaultPathResolver> paths;
        // encryptFileOnWorker unless replaced.
        Encryptor encrypt;
        std::function<QString()> uuid;
        // Flushes a folder's entries to disk (syncFolderDurably unless
        // replaced); called on a worker thread once the objects have their names.
        std::function<void(const QString& folder)> syncFolder;
        // Drops a vaulted clip's thumbnail from the image cache; required.
        std::function<void(QString url)> forgetImage;
    };

    explicit VaultMoveService(Deps deps);

    // The move keeps the key it is given until it ends: pass a clone of its own,
    // so a lock meanwhile frees only the unlocked state's key.
    QCoro::Task<VaultMoveOutcome> moveToVault(qint64 downloadId, std::shared_ptr<const SecretBytes> masterKey, Progress progress);
    QCoro::Task<VaultResolution> resolveForConfirmation(qint64 downloadId);
    // While a reset runs: new moves fail with "vault_reset_in_progress" and the
    // running ones are waited for.
    QCoro::Task<> quiesceForReset();
    void resumeAfterReset();

private:
    QCoro::Task<VaultMoveOutcome> runMove(qint64 downloadId, std::shared_ptr<const SecretBytes> masterKey, Progress progress);
    QCoro::Task<VaultMoveOutcome> moveInternal(qint64 downloadId, std::shared_ptr<const SecretBytes> masterKey, Progress progress);

    Deps m_deps;
    VaultRelatedFileResolver m_files;
    SharedFlights<VaultMoveOutcome> m_inFlight;
    bool m_accepting = true;
};

} // namespace korvel::vault
