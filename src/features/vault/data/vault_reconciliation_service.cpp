/*
 * Settles what an interrupted run left behind, using the database rows as evidence and changing
 * files and rows to match. For a pending operation the outcome depends on its kind, on
 * commit_started and on whether the item row exists. For a reservation it depends on the item, the
 * download and the reservation's own phase. Operations are handled first, and a reservation whose
 * item still has a pending operation is passed over. Where files cannot be deleted, the row that
 * names them is kept, so that a later start can try again.
 */
#include "features/vault/data/vault_reconciliation_service.h"

#include "core/database/app_database.h"
#include "core/logging/app_logger.h"
#include "core/utils/files/file_system_exception.h"
#include "core/utils/files/worker.h"
#include "core/utils/json.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/media_types/domain/vault_download_paths.h"
#include "features/vault/data/vault_capacity_repository.h"
#include "features/vault/data/vault_direct_downloads.h"
#include "features/vault/data/vault_metadata.h"
#include "features/vault/data/vault_path_resolver.h"
#include "features/vault/data/vault_queries.h"
#include "features/vault/data/vault_repository.h"
#include "features/vault/domain/vault_errors.h"
#include "features/download_runtime/data/download_store/vault_capacity_queries.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace korvel::vault {

namespace {

// The statuses in which a direct download still owns its inbox folder.
bool vaultRetainsInbox(const QString& status) {
    // The match is exact, letter case included. A status missing from this list makes
    // settleReservations delete the download's inbox folder, so a new status whose files must
    // survive a restart has to be added here.
    static const QSet<QString> retained{QStringLiteral("pending"),        QStringLiteral("queued"),
                                        QStringLiteral("downloading"),    QStringLiteral("postProcessing"),
                                        QStringLiteral("merging"),        QStringLiteral("remuxing"),
                                        QStringLiteral("converting"),     QStringLiteral("paused"),
                                        QStringLiteral("waitingForNetwork"), QStringLiteral("completed")};
    return retained.contains(status);
}

// NULL, an empty text and one of spaces only all count as no schedule; any other text counts as
// one, and it is not parsed.
bool vaultScheduleIsBlank(const TableRow& download) {
    const std::optional<QString> rule = download.optText(QStringLiteral("recurrence_rule_json"));
    return !rule || rule->trimmed().isEmpty();
}

} // namespace

VaultReconciliationService::VaultReconciliationService(std::shared_ptr<AppDatabase> database,
                                                       std::shared_ptr<VaultRepository> repository,
                                                       std::shared_ptr<VaultCapacityRepository> capacity,
                                                       std::shared_ptr<const VaultPathResolver> paths,
                                                       QString workspaceRoot)
    : m_database(std::move(database))
    , m_repository(std::move(repository))
    , m_capacity(std::move(capacity))
    , m_paths(std::move(paths))
    , m_workspaceRoot(std::move(workspaceRoot)) {}

// The order matters. Adoption comes before settling, so that new reservations are in the list read
// there, and operations come before reservations, because closing an operation takes its item off
// the pending list. An exception from adoption ends the run before any operation is touched.
QCoro::Task<> VaultReconciliationService::runStartupReconciliation() {
    // Keeps the service alive while the coroutine is suspended. reconcileOperation and
    // releasePreCommitReservation take no reference of their own and rely on this one.
    const auto self = shared_from_this();
    co_await m_paths->sweepTmp();
    co_await adoptLegacyInboxDownloads();
    const std::vector<TableRow> pending = co_await m_repository->pendingOperationRows();
    for (const TableRow& operation : pending)
        co_await reconcileOperation(operation);
    co_await settleReservations();
}

QCoro::Task<> VaultReconciliationService::adoptLegacyInboxDownloads() {
    const auto self = shared_from_this();
    auto readCandidates = [](DatabaseSession& s) { return VaultSql::getUnvaultedInboxCandidates(s); };
    const std::vector<TableRow> downloads = co_await m_database->run(std::move(readCandidates));
    const QString inbox = m_paths->inboxDir();
    const QString unadoptable = QStringLiteral("legacy_vault_inbox_unadoptable");
    for (const TableRow& download : downloads) {
        const qint64 id = download.integer(QStringLiteral("id"));
        const QString savePath = download.text(QStringLiteral("save_path"));
        // The query only looks for the word "inbox" anywhere in the path, so a folder such as
        // /home/u/inbox-photos also arrives here and is dropped by this test.
        if (download.boolean(QStringLiteral("is_vaulted")) ||
            !VaultDownloadDestination::isInboxPath(savePath, inbox))
            continue;
        const std::optional<VaultCapacityToken> bound = co_await m_capacity->tokenForDownload(id);
        // A download that already has a reservation needs no adoption, which also makes repeated
        // starts harmless for those adopted earlier.
        if (bound)
            continue;
        // With the inbox at /v/inbox, the path /v/inbox/r1/a gives "r1" and "a", and the first
        // segment is taken as the reservation id. The inbox itself gives "." and a path outside it
        // starts with "..", and both are refused below.
        const QStringList segments = QDir(vaultNormalizedPath(inbox))
                                         .relativeFilePath(vaultNormalizedPath(savePath))
                                         .split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // Once per start, since the start-up stops here: the row and the reason, never its path.
        const auto refuse = [id, &unadoptable] {
            appLogger().warning(QStringLiteral("Vault inbox download %1 cannot be adopted: %2").arg(id).arg(unadoptable));
            return VaultStateError(unadoptable);
        };
        if (segments.isEmpty() || segments.first() == QStringLiteral(".") || segments.first() == QStringLiteral("..") ||
            !VaultPathResolver::isValidReservationId(segments.first()))
            throw refuse();
        const QString reservationId = segments.first();
        // The tests so far read only the text of the path. This one also refuses a link that leads
        // out of the inbox, before the folder is tied to a reservation whose cleanup deletes it.
        const bool secure = co_await m_paths->isSecureReservationInboxPath(savePath, reservationId);
        if (!secure)
            throw refuse();
        const VaultCapacityResult adopted =
            co_await m_capacity->adoptLegacyDirectDownload(id, !vaultScheduleIsBlank(download), reservationId);
        if (!adopted.isGranted())
            throw VaultStateError(QStringLiteral("legacy_vault_adoption_failed"));
    }
}

bool VaultReconciliationService::discardObjectsOf(const TableRow& operation) const {
    if (operation.text(QStringLiteral("kind")) != QStringLiteral("moveToVault"))
        return false;
    const std::optional<QString> detail = operation.optText(QStringLiteral("detail_json"));
    // Without a detail no object ids were recorded, so there is nothing to delete and the
    // operation can be closed. A detail that cannot be read gives false instead, since files may
    // exist that nobody can name.
    if (!detail)
        return true;
    const Json parsed = parseJsonLenient(detail->toUtf8());
    if (!parsed.is_object())
        return false;
    // A missing key reads as an empty list and so counts as done; a key holding null or a text is
    // no array and gives false.
    const Json objects = parsed.value("objects", Json::array());
    if (!objects.is_array())
        return false;
    bool clean = true;
    for (const Json& element : objects) {
        const QString id = element.is_string() ? QString::fromStdString(element.get<std::string>()) : QString();
        // Checked before the id becomes part of a path, as the path functions throw
        // VaultFormatError for a bad one and the catch below does not expect it. The loop goes on:
        // a list of one valid id and the number 7 still deletes the first one's files, then
        // answers false.
        if (!VaultPathResolver::isValidObjectId(id)) {
            clean = false;
            continue;
        }
        // The object may have been left half written in tmp or already moved to objects, so both
        // places are cleared. A missing file is no error, which lets a later start repeat this.
        for (const QString& path : {m_paths->tmpObjectFile(id), m_paths->objectFile(id)}) {
            try {
                vaultRemoveTree(path);
            } catch (const FileSystemException&) {
                clean = false;
            }
        }
    }
    return clean;
}

QCoro::Task<> VaultReconciliationService::reconcileOperation(TableRow operation) {
    const QString id = operation.text(QStringLiteral("id"));
    const QString kind = operation.text(QStringLiteral("kind"));
    const bool commitStarted = operation.boolean(QStringLiteral("commit_started"));
    const std::optional<QString> itemId = operation.optText(QStringLiteral("vault_item_id"));
    // A missing item id answers false without a query, so itemExists being true also guarantees
    // that itemId may be dereferenced below.
    auto readItem = [itemId](DatabaseSession& s) { return itemId && VaultSql::getVaultItemById(s, *itemId).has_value(); };
    const bool itemExists = co_await m_database->run(std::move(readItem));
    // Once a restore's commit has started, the item row tells how far it got: still present means
    // it was interrupted, gone means it had finished. Before the commit the operation simply
    // closes as failed.
    if (kind == QStringLiteral("restore")) {
        if (!commitStarted) {
            co_await m_repository->advanceOperation(id, VaultOperationPhase::failedBeforeCommit);
        } else if (itemExists) {
            // The item is marked before the operation moves on, so a stop between the two leaves
            // the old phase in place and the next start repeats both.
            co_await m_repository->updateItemStatus(*itemId, VaultItemStatus::restoreInterrupted);
            co_await m_repository->advanceOperation(id, VaultOperationPhase::needsAttention);
        } else {
            co_await m_repository->advanceOperation(id, VaultOperationPhase::committed);
        }
        co_return;
    }
    // An operation of another kind keeps its phase, and as long as it is pending
    // settleReservations leaves its item's reservation alone.
    if (kind != QStringLiteral("moveToVault"))
        co_return;
    // Both conditions are needed: with the flag set but no item row, the move is treated as
    // uncommitted and its objects are discarded below.
    if (commitStarted && itemExists) {
        // Committed; only the deletion of the plain copies may be unfinished, and they stay.
        auto readReservation = [itemId](DatabaseSession& s) { return VaultCapacitySql::getVaultCapacityReservationByVaultItemId(s, *itemId); };
        // Deleted here because needsAttention keeps the operation pending, and settleReservations
        // skips the items of pending operations.
        if (const auto reservation = co_await m_database->run(std::move(readReservation)))
            co_await m_capacity->deleteReservation(reservation->text(QStringLiteral("id")));
        co_await m_repository->updateItemStatus(*itemId, VaultItemStatus::publicCopyDeleteFailed);
        co_await m_repository->advanceOperation(id, VaultOperationPhase::needsAttention);
        co_return;
    }
    auto discard = [this, operation] { return discardObjectsOf(operation); };
    const bool discarded = co_await runOnWorker(std::move(discard));
    // Some file may remain, so the operation stays pending with its object list and reservation
    // untouched, and the next start tries again.
    if (!discarded)
        co_return;
    co_await m_repository->advanceOperation(id, VaultOperationPhase::failedBeforeCommit);
    co_await releasePreCommitReservation(itemId);
}

// A reservation for an existing move ends with the failed operation. One for a direct download
// stays, because the download still needs it, and is only taken back out of the committing phase;
// in other phases it is not changed.
QCoro::Task<> VaultReconciliationService::releasePreCommitReservation(std::optional<QString> vaultItemId) {
    if (!vaultItemId)
        co_return;
    auto read = [vaultItemId](DatabaseSession& s) { return VaultCapacitySql::getVaultCapacityReservationByVaultItemId(s, *vaultItemId); };
    const auto reservation = co_await m_database->run(std::move(read));
    if (!reservation)
        co_return;
    const QString id = reservation->text(QStringLiteral("id"));
    const auto kind = vaultReservationKindFromDb(reservation->text(QStringLiteral("kind")));
    if (kind == VaultReservationKind::existingMove)
        co_await m_capacity->deleteReservation(id);
    else if (kind == VaultReservationKind::directDownload &&
             reservation->text(QStringLiteral("phase")) == toString(VaultReservationPhase::committing))
        co_await m_capacity->rollbackCommitting(id);
}

QCoro::Task<> VaultReconciliationService::settleReservations() {
    const auto self = shared_from_this();
    // Reservations and pending items are read in one database call, so the two lists are taken
    // together and not around other awaited work.
    auto readAll = [](DatabaseSession& s) {
        QSet<QString> pendingItems;
        for (const TableRow& operation : VaultSql::getPendingVaultOperations(s))
            if (const auto item = operation.optText(QStringLiteral("vault_item_id")))
                pendingItems.insert(*item);
        return std::make_pair(VaultCapacitySql::getVaultCapacityReservations(s), pendingItems);
    };
    const auto [reservations, pendingItems] = co_await m_database->run(std::move(readAll));
    for (const TableRow& reservation : reservations) {
        const QString id = reservation.text(QStringLiteral("id"));
        const QString itemId = reservation.text(QStringLiteral("vault_item_id"));
        if (pendingItems.contains(itemId))
            continue;
        const std::optional<qint64> downloadId = reservation.optInteger(QStringLiteral("download_id"));
        auto readState = [itemId, downloadId](DatabaseSession& s) {
            return std::make_pair(VaultSql::getVaultItemById(s, itemId).has_value(),
                                  downloadId ? DownloadSql::getDownloadById(s, *downloadId) : std::optional<TableRow>());
        };
        const auto [itemExists, download] = co_await m_database->run(std::move(readState));
        // The item row exists and no operation on it is pending, so the reservation has served its
        // purpose.
        if (itemExists) {
            co_await m_capacity->deleteReservation(id);
            continue;
        }
        const auto kind = vaultReservationKindFromDb(reservation.text(QStringLiteral("kind")));
        // An unknown kind, like an unknown phase further down, leaves both the row and its files
        // as they are.
        if (!kind)
            continue;
        if (*kind == VaultReservationKind::existingMove) {
            co_await m_capacity->deleteReservation(id);
            continue;
        }
        // Covers a reservation without a download id as well as one whose download row is gone.
        // The folder goes first because the reservation id is its name; without the row, a folder
        // that could not be deleted would no longer be found from here.
        if (!download) {
            const bool inboxGone = co_await m_paths->deleteReservationInbox(id);
            if (inboxGone)
                co_await m_capacity->deleteReservation(id);
            continue;
        }
        const auto phase = vaultReservationPhaseFromDb(reservation.text(QStringLiteral("phase")));
        if (!phase)
            continue;
        // Tested before the download's status, so a blocked reservation whose download no longer
        // retains its inbox only becomes reserved now and is cleaned up by a later start.
        if (*phase == VaultReservationPhase::policyBlocked && vaultScheduleIsBlank(*download)) {
            auto unblock = [id](DatabaseSession& s) {
                VaultCapacitySql::updateVaultCapacityReservationPhase(s, id, toString(VaultReservationPhase::reserved),
                                                      toString(VaultReservationPhase::policyBlocked));
            };
            co_await m_database->run(std::move(unblock));
            continue;
        }
        const qint64 owner = *downloadId;
        // A reserved reservation of a paused download is kept, while the same download in phase
        // cleanupRequired loses its folders, as does any download with a status outside the
        // retained list.
        if (!vaultRetainsInbox(download->text(QStringLiteral("status"))) || *phase == VaultReservationPhase::cleanupRequired) {
            const bool inboxGone = co_await m_paths->deleteReservationInbox(id);
            const std::optional<QString> tempDir = download->optText(QStringLiteral("temp_dir_path"));
            const QString workspaces = m_workspaceRoot;
            auto deleteTemp = [owner, tempDir, workspaces] {
                return VaultDirectDownloadCleanupService::deleteOwnedTempDirectory(owner, tempDir, workspaces);
            };
            const bool tempGone = co_await runOnWorker(std::move(deleteTemp));
            // The reservation is released only when both folders are gone. Otherwise
            // cleanupRequired brings it back into this branch at the next start, whatever the
            // download's status is by then.
            if (inboxGone && tempGone) {
                if (*phase == VaultReservationPhase::committing)
                    co_await m_capacity->rollbackCommitting(id);
                co_await m_capacity->markDirectReleasedAfterCleanup(owner, id);
            } else {
                co_await m_capacity->markDirectCleanupRequired(owner, id);
            }
            continue;
        }
        // The download still retains its inbox, but neither an item nor a pending operation is
        // left to complete the commit. The files stay for now; the new phase has the next start
        // delete them.
        if (*phase == VaultReservationPhase::committing)
            co_await m_capacity->markDirectCleanupRequired(owner, id);
    }
}

} // namespace korvel::vault
