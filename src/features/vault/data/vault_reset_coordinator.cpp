/*
 * Destroys the vault in steps that a later run can repeat. The outer method marks the reset,
 * quiets the moves and locks the keys; the inner one works from a list of downloads read once from
 * the database. Downloads are stopped first, then their browser secrets, temporary folders, the
 * payload, the tables and the keys go, in that order. The first step that fails throws and ends
 * the run with the marker still in place. The database rows outlast the files they point to, so a
 * repeated run can still find them.
 */
#include "features/vault/data/vault_reset_coordinator.h"

#include "core/database/app_database.h"
#include "core/errors/result.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"
#include "features/media_types/domain/vault_download_paths.h"
#include "features/vault/data/vault_direct_downloads.h"
#include "features/vault/data/vault_key_service.h"
#include "features/vault/data/vault_move_service.h"
#include "features/vault/data/vault_path_resolver.h"
#include "features/vault/data/vault_queries.h"
#include "features/vault/data/vault_reconciliation_service.h"
#include "features/download_runtime/data/download_store/vault_capacity_queries.h"

#include <QFileInfo>
#include <QSet>
#include <vector>

namespace korvel::vault {

namespace {

// What one reset works on. The running list holds ids that still have to be stopped and may name
// downloads without a row; affected and affectedRows run in step, one entry in each per row to
// clean.
struct VaultResetScope {
    std::vector<TableRow> affectedRows;
    QList<qint64> running;
    QList<qint64> affected;
};

// A row in one of these has stopped already: there is nothing to cancel, and
// the downloads' cancel refuses a row that finished.
bool hasStopped(const std::optional<TableRow>& row) {
    // A missing row counts as stopped, so a download deleted since the first reading does not hold
    // up the reset.
    if (!row)
        return true;
    const QString status = row->text(QStringLiteral("status"));
    return status == QStringLiteral("completed") || status == QStringLiteral("failed") ||
           status == QStringLiteral("cancelled");
}

// Picks the downloads that belong to the vault. With direct reservations for 7 and 9, and rows for
// 7 (unfinished) and 3 (vaulted, completed), running becomes 7 and 9, and affected becomes 7 and 3
// in row order.
VaultResetScope vaultResetScope(DatabaseSession& session, const QString& inboxDir) {
    QSet<qint64> direct;
    for (const TableRow& reservation : VaultCapacitySql::getVaultCapacityReservations(session)) {
        const auto downloadId = reservation.optInteger(QStringLiteral("download_id"));
        if (downloadId && reservation.text(QStringLiteral("kind")) == QStringLiteral("directDownload"))
            direct.insert(*downloadId);
    }
    VaultResetScope scope;
    QSet<qint64> read;
    for (const TableRow& row : VaultSql::getDownloadsForVaultReset(session)) {
        const qint64 id = row.integer(QStringLiteral("id"));
        read.insert(id);
        const bool vaulted = row.boolean(QStringLiteral("is_vaulted"));
        // True for a download that writes for the vault, by its reservation or its inbox path,
        // whatever its status. A finished one is therefore not stopped but still lands in
        // affected, so that its secrets and temporary folder go.
        const bool running =
            direct.contains(id) || (!vaulted && VaultDownloadDestination::isInboxPath(
                                                    row.text(QStringLiteral("save_path")), inboxDir));
        if (running && !hasStopped(row))
            scope.running << id;
        if (running || vaulted) {
            scope.affected << id;
            scope.affectedRows.push_back(row);
        }
    }
    // A reservation whose row is gone still names a download the engine may run.
    for (const qint64 id : direct)
        if (!read.contains(id))
            scope.running << id;
    return scope;
}

void deleteVaultResetTempFolder(qint64 downloadId, const std::optional<QString>& tempDir, const QString& workspaceRoot) {
    if (!tempDir || tempDir->isEmpty())
        return;
    // The path comes from a database row and the removal takes the whole tree, so a folder that
    // fails the ownership test ends the reset.
    if (!VaultDirectDownloadCleanupService::isOwnedTempDirectory(downloadId, *tempDir, workspaceRoot))
        throw VaultResetException(QStringLiteral("vault_reset_temp_ownership_invalid"));
    try {
        vaultRemoveTree(*tempDir);
    } catch (const FileSystemException&) {
        throw VaultResetException(QStringLiteral("vault_reset_temp_cleanup_failed"));
    }
    // QFileInfo::exists follows links and answers false for a dangling one, hence the second test
    // for a link left at the path.
    if (QFileInfo::exists(*tempDir) || QFileInfo(*tempDir).isSymLink())
        throw VaultResetException(QStringLiteral("vault_reset_temp_cleanup_failed"));
}

} // namespace

VaultResetException::VaultResetException(QString code)
    : CodedError(code, "VaultResetException(" + code + ")") {}

VaultResetCoordinator::VaultResetCoordinator(Deps deps)
    : m_deps(std::move(deps)) {}

QCoro::Task<> VaultResetCoordinator::reset() {
    // Keeps the object alive until the coroutine ends, even if the caller drops its pointer during
    // a wait.
    const auto self = shared_from_this();
    co_await m_deps.paths->markResetPending();
    co_await m_deps.moves->quiesceForReset();
    m_deps.keys->lock();
    // The error is held until the moves have resumed; thrown at once, it would leave them quiesced
    // after a failed reset.
    const Caught<void> destroyed = co_await caught(destroy());
    m_deps.moves->resumeAfterReset();
    if (destroyed.isFailure())
        std::rethrow_exception(destroyed.exceptionOrNull());
}

QCoro::Task<> VaultResetCoordinator::destroy() {
    const auto self = shared_from_this();
    const auto& deps = m_deps;
    auto readScope = [inbox = deps.paths->inboxDir()](DatabaseSession& s) { return vaultResetScope(s, inbox); };
    const VaultResetScope scope = co_await deps.database->run(std::move(readScope));

    for (const qint64 id : scope.running) {
        if (co_await deps.cleanup->stopDownload(id))
            continue;
        // A download that finished on its own since the rows were read is stopped too.
        auto readRow = [id](DatabaseSession& s) { return VaultSql::getDownloadForVaultReset(s, id); };
        // A false from the cleanup is not final: the row is read again, and only one that exists
        // and has not stopped ends the reset.
        if (!hasStopped(co_await deps.database->run(std::move(readRow))))
            throw VaultResetException(QStringLiteral("vault_reset_engine_stop_failed"));
    }

    const QString secretsFailed = QStringLiteral("vault_reset_browser_secret_cleanup_failed");
    // Goes over finished downloads too, not just those stopped above. A row without an intent id
    // skips the cookie step.
    for (const TableRow& row : scope.affectedRows) {
        if (!co_await deps.cleanup->forgetDirectRequest(row.integer(QStringLiteral("id"))))
            throw VaultResetException(secretsFailed);
        const std::optional<QString> intent = row.optText(QStringLiteral("browser_intent_id"));
        if (intent && !intent->isEmpty() && !co_await deps.cleanup->forgetSessionCookies(*intent))
            throw VaultResetException(secretsFailed);
    }

    // Comes after the downloads have stopped and before the files and tables go, while the
    // journals and folders it compares are still there.
    co_await deps.reconciliation->runStartupReconciliation();

    for (const TableRow& row : scope.affectedRows) {
        // The lambda owns copies of the id and the paths, so the worker does not reach into the
        // row or this object.
        auto removeTemp = [id = row.integer(QStringLiteral("id")), tempDir = row.optText(QStringLiteral("temp_dir_path")),
                           root = deps.workspaceRoot] { deleteVaultResetTempFolder(id, tempDir, root); };
        co_await runOnWorker(std::move(removeTemp));
    }

    co_await deps.paths->deletePayloadForReset();
    // The tables go after the payload: if deleting files fails, the rows from which the next run
    // builds its scope are still there.
    auto resetTables = [ids = scope.affected](DatabaseSession& s) { VaultSql::resetVaultState(s, ids); };
    co_await deps.database->run(std::move(resetTables));
    co_await deps.keys->reset();
    // Reached only when every step above succeeded; until then the next start runs the reset
    // again.
    co_await deps.paths->clearResetPending();
}

} // namespace korvel::vault
