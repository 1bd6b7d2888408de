#pragma once

#include "features/vault/data/vault_store_names.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel::vault {

// The rules of downloads saved straight into a reservation's inbox folder.
// Each check throws the validation error (AppException) that names the broken rule.
class VaultDirectDownloadAdmission final {
public:
    VaultDirectDownloadAdmission(std::shared_ptr<VaultCapacityRepository> capacity,
                                 std::shared_ptr<const VaultPathResolver> paths);

    // Any direct-download reservation bound to the download, in any phase.
    QCoro::Task<bool> hasDirectBinding(qint64 downloadId);
    // For a download about to be created.
    QCoro::Task<> validate(std::optional<QString> reservationId, QString savePath);
    // For an existing download before it starts, resumes, retries or moves.
    QCoro::Task<> validateBound(qint64 downloadId, QString savePath);

private:
    std::shared_ptr<VaultCapacityRepository> m_capacity;
    std::shared_ptr<const VaultPathResolver> m_paths;
};

// Gives the reservation of a direct vault download back once the download
// stopped for good: its inbox folder and its own temporary workspace go,
// then the reservation is released; when a folder stays, the reservation is
// marked as needing clean-up and the answer is false.
class VaultDirectDownloadCleanupService final {
public:
    // `workspaceRoot`: the download workspaces' folder ("<brand>_downloads" in the temporary folder).
    VaultDirectDownloadCleanupService(std::shared_ptr<AppDatabase> database,
                                      std::shared_ptr<VaultCapacityRepository> capacity,
                                      std::shared_ptr<const VaultPathResolver> paths, QString workspaceRoot);

    QCoro::Task<bool> releaseAfterFinalStop(qint64 downloadId);

    // Whether the folder lies inside the workspace root and is named "<id>_<1 to 5 digits>".
    static bool isOwnedTempDirectory(qint64 downloadId, const QString& tempDir, const QString& workspaceRoot);
    // Deletes the download's temporary folder when it is its own: inside the
    // workspace root and named "<id>_<1 to 5 digits>". True when none is left.
    static bool deleteOwnedTempDirectory(qint64 downloadId, const std::optional<QString>& tempDir,
                                         const QString& workspaceRoot);

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<VaultCapacityRepository> m_capacity;
    std::shared_ptr<const VaultPathResolver> m_paths;
    QString m_workspaceRoot;
};

} // namespace korvel::vault
