/*
 * Ties a download that writes straight into the vault's inbox to a capacity reservation, from
 * admission to final stop. The admission checks compare whether the save path lies in the inbox
 * with whether a direct-download reservation stands behind it, and throw when the two disagree.
 * The clean-up removes the reservation's inbox folder and the download's temporary folder, then
 * has the capacity repository record the reservation as released or as still needing clean-up.
 * Both classes look the reservation up as a token, whose kind and phase steer their decisions.
 */
#include "features/vault/data/vault_direct_downloads.h"

#include "core/database/app_database.h"
#include "core/errors/app_exception.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/media_types/domain/vault_download_paths.h"
#include "features/vault/data/vault_capacity_repository.h"
#include "features/vault/data/vault_path_resolver.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace korvel::vault {

namespace {

AppException vaultAdmissionRule(const char* code) {
    return AppException::validation(QString::fromLatin1(code));
}

// The token is tested first, so an empty optional gives false and callers may read the token after
// a true answer.
bool isReservedDirect(const std::optional<VaultCapacityToken>& token) {
    return token && token->kind == VaultReservationKind::directDownload && token->phase == VaultReservationPhase::reserved;
}

} // namespace

VaultDirectDownloadAdmission::VaultDirectDownloadAdmission(std::shared_ptr<VaultCapacityRepository> capacity,
                                                           std::shared_ptr<const VaultPathResolver> paths)
    : m_capacity(std::move(capacity))
    , m_paths(std::move(paths)) {}

QCoro::Task<bool> VaultDirectDownloadAdmission::hasDirectBinding(qint64 downloadId) {
    // The coroutine works on its own copy of the pointer, so the repository stays alive across the
    // suspension even if this object goes away meanwhile.
    const auto capacity = m_capacity;
    const auto token = co_await capacity->tokenForDownload(downloadId);
    co_return token && token->kind == VaultReservationKind::directDownload;
}

QCoro::Task<> VaultDirectDownloadAdmission::validate(std::optional<QString> reservationId, QString savePath) {
    const auto capacity = m_capacity;
    const auto paths = m_paths;
    // Outside the inbox a download passes only without a reservation; inside it, only with one.
    if (!VaultDownloadDestination::isInboxPath(savePath, paths->inboxDir())) {
        if (reservationId)
            throw vaultAdmissionRule("vault_reservation_destination_mismatch");
        co_return;
    }
    if (!reservationId)
        throw vaultAdmissionRule("vault_reservation_required");
    const auto token = co_await capacity->tokenById(*reservationId);
    // The reservation must still be unbound: a token that already carries a download id is taken,
    // and one reservation cannot serve two downloads.
    if (!isReservedDirect(token) || token->downloadId)
        throw vaultAdmissionRule("vault_reservation_invalid");
    if (!co_await paths->isSecureReservationInboxPath(savePath, *reservationId))
        throw vaultAdmissionRule("vault_reservation_path_invalid");
}

QCoro::Task<> VaultDirectDownloadAdmission::validateBound(qint64 downloadId, QString savePath) {
    const auto capacity = m_capacity;
    const auto paths = m_paths;
    const auto token = co_await capacity->tokenForDownload(downloadId);
    if (VaultDownloadDestination::isInboxPath(savePath, paths->inboxDir())) {
        // The order of the two tests matters: a missing token fails the first, so reservationId is
        // read only when there is a token.
        if (!isReservedDirect(token) || !co_await paths->isSecureReservationInboxPath(savePath, token->reservationId))
            throw vaultAdmissionRule("vault_reservation_invalid");
        co_return;
    }
    // A download with no token, or with one of another kind, may save outside the inbox.
    if (token && token->kind == VaultReservationKind::directDownload)
        throw vaultAdmissionRule("vault_reservation_destination_mismatch");
}

VaultDirectDownloadCleanupService::VaultDirectDownloadCleanupService(std::shared_ptr<AppDatabase> database,
                                                                     std::shared_ptr<VaultCapacityRepository> capacity,
                                                                     std::shared_ptr<const VaultPathResolver> paths,
                                                                     QString workspaceRoot)
    : m_database(std::move(database))
    , m_capacity(std::move(capacity))
    , m_paths(std::move(paths))
    , m_workspaceRoot(std::move(workspaceRoot)) {}

bool VaultDirectDownloadCleanupService::isOwnedTempDirectory(qint64 downloadId, const QString& tempDir,
                                                             const QString& workspaceRoot) {
    const QString folder = vaultNormalizedPath(tempDir);
    const QString root = vaultNormalizedPath(workspaceRoot);
    // For download 42 the names "42_7" and "42_12345" match, while "142_7", "42_" and "42_123456"
    // do not. The anchors keep one id from claiming the folder of a longer id that contains it.
    const QRegularExpression ownName(QStringLiteral("^%1_[0-9]{1,5}$").arg(downloadId));
    return folder != root && vaultPathIsWithin(folder, root) && ownName.match(QFileInfo(folder).fileName()).hasMatch();
}

bool VaultDirectDownloadCleanupService::deleteOwnedTempDirectory(qint64 downloadId,
                                                                 const std::optional<QString>& tempDir,
                                                                 const QString& workspaceRoot) {
    if (!tempDir || tempDir->isEmpty())
        return true;
    // A folder that is not the download's own is left untouched and reported as false, which makes
    // releaseAfterFinalStop mark the reservation for clean-up.
    if (!isOwnedTempDirectory(downloadId, *tempDir, workspaceRoot))
        return false;
    const QString folder = vaultNormalizedPath(*tempDir);
    try {
        vaultRemoveTree(folder);
    } catch (const FileSystemException&) {
        return false;
    }
    return !QFileInfo::exists(folder);
}

QCoro::Task<bool> VaultDirectDownloadCleanupService::releaseAfterFinalStop(qint64 downloadId) {
    const auto capacity = m_capacity;
    const auto paths = m_paths;
    const auto database = m_database;
    const QString workspaceRoot = m_workspaceRoot;
    const auto token = co_await capacity->tokenForDownload(downloadId);
    // Nothing to give back counts as success, so a repeated call after a release returns true
    // without touching a folder.
    if (!token || token->kind != VaultReservationKind::directDownload || token->phase == VaultReservationPhase::released)
        co_return true;
    auto readRow = [downloadId](DatabaseSession& s) { return DownloadSql::getDownloadById(s, downloadId); };
    const auto row = co_await database->run(std::move(readRow));
    // The row holds the temporary folder's path, so without it neither folder is deleted and the
    // reservation keeps its phase.
    if (!row)
        co_return false;
    // Both deletions are tried before either result is judged, so a stuck inbox folder does not
    // keep the temporary one on disk.
    const bool inboxGone = co_await paths->deleteReservationInbox(token->reservationId);
    const std::optional<QString> tempDir = row->optText(QStringLiteral("temp_dir_path"));
    auto deleteTemp = [downloadId, tempDir, workspaceRoot] {
        return deleteOwnedTempDirectory(downloadId, tempDir, workspaceRoot);
    };
    const bool tempGone = co_await runOnWorker(std::move(deleteTemp));
    if (inboxGone && tempGone) {
        // A reservation caught in the middle of a commit is rolled back first, and only then
        // marked as released.
        if (token->phase == VaultReservationPhase::committing)
            co_await capacity->rollbackCommitting(token->reservationId);
        co_return co_await capacity->markDirectReleasedAfterCleanup(downloadId, token->reservationId);
    }
    co_await capacity->markDirectCleanupRequired(downloadId, token->reservationId);
    co_return false;
}

} // namespace korvel::vault
