/*
 * Keeps vault capacity reservations as database rows, each tying a command to a vault item and,
 * depending on its kind and stage, to a lease or a download. Rows start as reserved, or as
 * policyBlocked when adopted that way, and then move by phase updates to committing and back, to
 * cleanupRequired, to released, and from released to reserved again. Methods that check before
 * they write take the write lock first and do both in one transaction. The reserving ones report
 * failures as a VaultCapacityResult; the rest return a plain value and do not catch storage
 * errors.
 */
#include "features/vault/data/vault_capacity_repository.h"

#include "core/database/app_database.h"
#include "core/database/app_schema.h"
#include "core/errors/result.h"
#include "features/vault/domain/vault_errors.h"
#include "features/download_runtime/data/download_store/vault_capacity_queries.h"
#include "features/download_runtime/data/download_store/download_queries.h"

#include <QHash>
#include <QSet>
#include <QUuid>

namespace korvel::vault {

namespace {

const QString kVaultReservations = QStringLiteral("vault_capacity_reservations");

// Rethrows the stored exception to learn its type, which an exception_ptr does not reveal
// otherwise. Anything but an SqliteException counts as no violation.
bool isConstraintViolation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const SqliteException& e) {
        // The primary code is compared, not the extended one, so the different kinds of constraint
        // failure are all recognised alike.
        return e.primaryCode() == 19;
    } catch (...) {
    }
    return false;
}

// Runs a reserving operation in its transaction; a failure rolls it back and
// becomes the storage failure, or the conflict named for a constraint violation.
QCoro::Task<VaultCapacityResult> lockedVaultReservation(std::shared_ptr<AppDatabase> database,
                                                        std::function<VaultCapacityResult(DatabaseSession&)> job,
                                                        std::optional<QString> constraintCode) {
    // Only a thrown error counts as a failure here. A conflict that the job returns is an ordinary
    // result and is passed on unchanged, so a job has to make its checks before its first insert:
    // returning a conflict does not raise the error that rolls back.
    const Caught<VaultCapacityResult> done = co_await caught(database->transaction(std::move(job)));
    if (done.isSuccess())
        co_return done.dataOrThrow();
    // Without a constraint code, as in reacquireDirectDownload, even a constraint violation is
    // reported as unavailable storage.
    if (constraintCode && isConstraintViolation(done.exceptionOrNull()))
        co_return VaultCapacityResult::conflict(*constraintCode);
    co_return VaultCapacityResult::storageUnavailable();
}

QList<VaultCapacityToken> tokensOf(const std::vector<TableRow>& rows) {
    QList<VaultCapacityToken> tokens;
    for (const TableRow& row : rows)
        tokens.append(VaultCapacityRepository::toToken(row));
    return tokens;
}

// Sets the columns that both kinds share and leaves lease_id and download_id to the caller, since
// a direct reservation begins with a lease and a move with a download.
Companion newReservationRow(const QString& id, const QString& commandId, VaultReservationKind kind,
                            const QString& vaultItemId) {
    Companion row(AppSchema::table(kVaultReservations));
    row.set(QStringLiteral("id"), id)
        .set(QStringLiteral("command_id"), commandId)
        .set(QStringLiteral("kind"), toString(kind))
        .set(QStringLiteral("vault_item_id"), vaultItemId)
        .set(QStringLiteral("phase"), toString(VaultReservationPhase::reserved));
    return row;
}

// The requested commands already stored, when every stored row of them is
// owned by its request; none when one belongs to another kind, lease or download.
std::optional<QSet<QString>> storedOwnedCommands(DatabaseSession& s, const QStringList& commands,
                                                 const std::function<bool(const TableRow&)>& owned) {
    QSet<QString> stored;
    for (const TableRow& row : VaultCapacitySql::getVaultCapacityReservationsByCommands(s, commands)) {
        // One foreign row refuses the whole request, so a batch is never granted in part. An empty
        // set, by contrast, means that nothing is stored yet and every command needs a row.
        if (!owned(row))
            return std::nullopt;
        stored.insert(row.text(QStringLiteral("command_id")));
    }
    return stored;
}

// Inserts one reserved row per command not stored yet, in request order, and
// answers the tokens of every requested command.
VaultCapacityResult insertMissingReservations(DatabaseSession& s, const QStringList& commands,
                                              const QSet<QString>& stored, VaultReservationKind kind,
                                              const std::function<QString()>& uuid,
                                              const std::function<void(Companion&, const QString&)>& fill) {
    // Makes a repeated request harmless to earlier rows: with commands a, b and c, of which b is
    // stored, only a and c are inserted, and b keeps its reservation and vault item ids.
    for (const QString& command : commands) {
        if (stored.contains(command))
            continue;
        // Two separate ids are drawn, one for the reservation and one for the vault item it stands
        // for.
        Companion row = newReservationRow(uuid(), command, kind, uuid());
        fill(row, command);
        VaultCapacitySql::insertVaultCapacityReservation(s, row);
    }
    // Read back from the table, so new and earlier rows are answered alike, with the phase they
    // really have. The tokens come in the query's order, which callers should not take for the
    // request order.
    return VaultCapacityResult::granted(tokensOf(VaultCapacitySql::getVaultCapacityReservationsByCommands(s, commands)));
}

// The row bound to the download that passes the ownership checks of a direct transition.
std::optional<VaultCapacityToken> ownedDirectToken(DatabaseSession& s, qint64 downloadId, const QString& reservationId) {
    const auto row = VaultCapacitySql::getVaultCapacityReservationById(s, reservationId);
    // An unbound row has no download_id, and an empty optional differs from every number, so it is
    // refused in the same way as a row bound to another download.
    if (!row || row->optInteger(QStringLiteral("download_id")) != downloadId)
        return std::nullopt;
    const auto kind = vaultReservationKindFromDb(row->text(QStringLiteral("kind")));
    if (kind != VaultReservationKind::directDownload)
        return std::nullopt;
    return VaultCapacityRepository::toToken(*row);
}

} // namespace

// These texts are what the kind column stores and what the reading function compares with, so
// changing one makes existing rows unreadable.
QString toString(VaultReservationKind kind) {
    return kind == VaultReservationKind::existingMove ? QStringLiteral("existingMove") : QStringLiteral("directDownload");
}

QString toString(VaultReservationPhase phase) {
    // There is no default branch, so a compiler can warn when a new phase lacks its text. A value
    // outside the enumeration falls through to the empty string.
    switch (phase) {
    case VaultReservationPhase::reserved:
        return QStringLiteral("reserved");
    case VaultReservationPhase::committing:
        return QStringLiteral("committing");
    case VaultReservationPhase::policyBlocked:
        return QStringLiteral("policyBlocked");
    case VaultReservationPhase::cleanupRequired:
        return QStringLiteral("cleanupRequired");
    case VaultReservationPhase::released:
        return QStringLiteral("released");
    }
    return {};
}

std::optional<VaultReservationKind> vaultReservationKindFromDb(const QString& text) {
    // Reading goes through toString, so the two directions cannot drift apart, but a new kind must
    // also be added to this list. The match is exact: "existingMove" is found, "ExistingMove" is
    // not.
    for (const auto kind : {VaultReservationKind::existingMove, VaultReservationKind::directDownload})
        if (toString(kind) == text)
            return kind;
    return std::nullopt;
}

std::optional<VaultReservationPhase> vaultReservationPhaseFromDb(const QString& text) {
    // A phase left out of this list could still be written, but toToken would then throw on
    // reading its row.
    for (const auto phase : {VaultReservationPhase::reserved, VaultReservationPhase::committing,
                             VaultReservationPhase::policyBlocked, VaultReservationPhase::cleanupRequired,
                             VaultReservationPhase::released})
        if (toString(phase) == text)
            return phase;
    return std::nullopt;
}

QString newVaultUuid() {
    // Gives the 36-character form with hyphens, as the braces are left off.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

VaultCapacityResult VaultCapacityResult::granted(QList<VaultCapacityToken> tokens) {
    VaultCapacityResult result;
    result.outcome = Outcome::granted;
    result.tokens = std::move(tokens);
    return result;
}

VaultCapacityResult VaultCapacityResult::conflict(QString code) {
    VaultCapacityResult result;
    result.outcome = Outcome::ownershipConflict;
    result.code = std::move(code);
    return result;
}

VaultCapacityResult VaultCapacityResult::storageUnavailable() {
    VaultCapacityResult result;
    result.outcome = Outcome::storageUnavailable;
    result.code = QStringLiteral("vault_capacity_storage_unavailable");
    return result;
}

// An empty generator is replaced by newVaultUuid, so m_uuid can be called without a check; passing
// one makes the ids predictable.
VaultCapacityRepository::VaultCapacityRepository(std::shared_ptr<AppDatabase> database, UuidGenerator uuid)
    : m_database(std::move(database))
    , m_uuid(uuid ? std::move(uuid) : UuidGenerator(&newVaultUuid)) {}

VaultCapacityToken VaultCapacityRepository::toToken(const TableRow& row) {
    const auto kind = vaultReservationKindFromDb(row.text(QStringLiteral("kind")));
    const auto phase = vaultReservationPhaseFromDb(row.text(QStringLiteral("phase")));
    // An unknown kind or phase is an error and not a default, because later decisions rest on
    // both. Thrown inside a reserving operation, it ends up as the storage failure, since it is
    // not a constraint violation.
    if (!kind || !phase)
        throw VaultStateError(QStringLiteral("invalid_vault_capacity_reservation"));
    VaultCapacityToken token;
    token.reservationId = row.text(QStringLiteral("id"));
    token.vaultItemId = row.text(QStringLiteral("vault_item_id"));
    token.downloadId = row.optInteger(QStringLiteral("download_id"));
    token.kind = *kind;
    token.phase = *phase;
    return token;
}

QCoro::Task<VaultCapacityResult> VaultCapacityRepository::tryReserveDirect(QList<VaultCapacityReservationRequest> requests) {
    // Refused before the database is touched; otherwise an empty request would be granted with no
    // tokens.
    if (requests.isEmpty())
        co_return VaultCapacityResult::conflict(QStringLiteral("empty_reservation_request"));
    QHash<QString, QString> leaseByCommand;
    QStringList commands;
    for (const auto& request : requests) {
        // The map doubles as the set of commands seen so far. Two requests with the same command
        // are refused even when their leases agree, while two commands may carry the same lease as
        // far as this check goes.
        if (request.commandId.isEmpty() || leaseByCommand.contains(request.commandId))
            co_return VaultCapacityResult::conflict(QStringLiteral("duplicate_or_empty_command_id"));
        leaseByCommand.insert(request.commandId, request.leaseId);
        commands.append(request.commandId);
    }
    // Copied to a local so that the job below captures the generator by value and does not depend
    // on this repository while it runs.
    const UuidGenerator uuid = m_uuid;
    auto reserve = [=](DatabaseSession& s) {
        // Comes before the first read, so that the rows checked are still in that state when the
        // inserts are made.
        VaultCapacitySql::acquireVaultCapacityWriteLock(s);
        // A stored command counts as the caller's own only if kind and lease agree and it has not
        // been released. A retry with the same lease therefore gets its old token back, while a
        // command whose row was released is a mismatch and needs reacquireDirectDownload.
        const auto stored = storedOwnedCommands(s, commands, [&leaseByCommand](const TableRow& row) {
            return row.text(QStringLiteral("kind")) == toString(VaultReservationKind::directDownload) &&
                   row.optText(QStringLiteral("lease_id")) == leaseByCommand.value(row.text(QStringLiteral("command_id"))) &&
                   row.text(QStringLiteral("phase")) != toString(VaultReservationPhase::released);
        });
        if (!stored)
            return VaultCapacityResult::conflict(QStringLiteral("command_ownership_mismatch"));
        return insertMissingReservations(s, commands, *stored, VaultReservationKind::directDownload, uuid,
                                         [&leaseByCommand](Companion& row, const QString& command) {
                                             row.set(QStringLiteral("lease_id"), leaseByCommand.value(command));
                                         });
    };
    co_return co_await lockedVaultReservation(m_database, std::move(reserve), QStringLiteral("reservation_unique_conflict"));
}

QCoro::Task<VaultCapacityResult>
VaultCapacityRepository::tryReserveExistingMoves(QList<VaultExistingMoveReservationRequest> requests) {
    if (requests.isEmpty())
        co_return VaultCapacityResult::conflict(QStringLiteral("empty_reservation_request"));
    QHash<QString, qint64> downloadByCommand;
    QSet<qint64> downloads;
    QStringList commands;
    for (const auto& request : requests) {
        // Both sides must be unique within the batch: command a for download 7 followed by command
        // b for download 7 is refused, as is the same command used twice.
        if (request.commandId.isEmpty() || downloadByCommand.contains(request.commandId) ||
            downloads.contains(request.downloadId))
            co_return VaultCapacityResult::conflict(QStringLiteral("duplicate_move_ownership"));
        downloadByCommand.insert(request.commandId, request.downloadId);
        downloads.insert(request.downloadId);
        commands.append(request.commandId);
    }
    const UuidGenerator uuid = m_uuid;
    auto reserve = [=](DatabaseSession& s) {
        VaultCapacitySql::acquireVaultCapacityWriteLock(s);
        // The phase is not compared here, so a repeated move request is answered with its row in
        // whatever phase it has reached. A row that carries a lease does not belong to a move.
        const auto stored = storedOwnedCommands(s, commands, [&downloadByCommand](const TableRow& row) {
            return row.text(QStringLiteral("kind")) == toString(VaultReservationKind::existingMove) &&
                   row.optInteger(QStringLiteral("download_id")) ==
                       downloadByCommand.value(row.text(QStringLiteral("command_id"))) &&
                   !row.optText(QStringLiteral("lease_id"));
        });
        if (!stored)
            return VaultCapacityResult::conflict(QStringLiteral("command_ownership_mismatch"));
        // All new commands are checked before any is inserted, so a conflict on the last one
        // leaves no rows from the earlier ones.
        for (const QString& command : commands) {
            // An owned command already holds the reservation of its download, so the check below
            // would make it conflict with itself.
            if (stored->contains(command))
                continue;
            const qint64 downloadId = downloadByCommand.value(command);
            const auto download = DownloadSql::getDownloadById(s, downloadId);
            if (!download || download->boolean(QStringLiteral("is_vaulted")))
                return VaultCapacityResult::conflict(QStringLiteral("move_source_unavailable"));
            if (VaultCapacitySql::getVaultCapacityReservationByDownloadId(s, downloadId))
                return VaultCapacityResult::conflict(QStringLiteral("download_already_reserved"));
        }
        return insertMissingReservations(s, commands, *stored, VaultReservationKind::existingMove, uuid,
                                         [&downloadByCommand](Companion& row, const QString& command) {
                                             row.set(QStringLiteral("download_id"), downloadByCommand.value(command));
                                         });
    };
    co_return co_await lockedVaultReservation(m_database, std::move(reserve), QStringLiteral("reservation_unique_conflict"));
}

// Takes a released direct binding back into use under its old reservation and vault item ids. Only
// a row bound to this download and of the direct kind qualifies; no new row is made.
QCoro::Task<VaultCapacityResult> VaultCapacityRepository::reacquireDirectDownload(qint64 downloadId) {
    auto reacquire = [downloadId](DatabaseSession& s) {
        VaultCapacitySql::acquireVaultCapacityWriteLock(s);
        const auto row = VaultCapacitySql::getVaultCapacityReservationByDownloadId(s, downloadId);
        if (!row || row->text(QStringLiteral("kind")) != toString(VaultReservationKind::directDownload))
            return VaultCapacityResult::conflict(QStringLiteral("direct_binding_missing"));
        const QString phase = row->text(QStringLiteral("phase"));
        // Already reserved means that there is nothing to change, so a second call is granted like
        // the first.
        if (phase == toString(VaultReservationPhase::reserved))
            return VaultCapacityResult::granted({VaultCapacityRepository::toToken(*row)});
        // This leaves committing, policyBlocked and cleanupRequired, none of which may be turned
        // back into a reservation here.
        if (phase != toString(VaultReservationPhase::released))
            return VaultCapacityResult::conflict(QStringLiteral("direct_binding_not_releasable"));
        const QString id = row->text(QStringLiteral("id"));
        // The new phase comes first and the expected one last. A count other than 1 means that the
        // row was not changed, and no token is given out for it.
        if (VaultCapacitySql::updateVaultCapacityReservationPhase(s, id, toString(VaultReservationPhase::reserved),
                                                  toString(VaultReservationPhase::released)) != 1)
            return VaultCapacityResult::conflict(QStringLiteral("direct_binding_changed"));
        // Read again, because `row` still carries the released phase from before the update.
        return VaultCapacityResult::granted({VaultCapacityRepository::toToken(*VaultCapacitySql::getVaultCapacityReservationById(s, id))});
    };
    co_return co_await lockedVaultReservation(m_database, std::move(reacquire), std::nullopt);
}

QCoro::Task<VaultCapacityResult> VaultCapacityRepository::adoptLegacyDirectDownload(qint64 downloadId,
                                                                                  bool policyBlocked,
                                                                                  QString reservationId) {
    const UuidGenerator uuid = m_uuid;
    auto adopt = [=](DatabaseSession& s) {
        VaultCapacitySql::acquireVaultCapacityWriteLock(s);
        // A repeated adoption finds its own row and returns it as it stands: the policyBlocked
        // argument is not applied again, so a later call cannot change the phase.
        if (const auto bound = VaultCapacitySql::getVaultCapacityReservationByDownloadId(s, downloadId)) {
            if (bound->text(QStringLiteral("id")) != reservationId ||
                bound->text(QStringLiteral("kind")) != toString(VaultReservationKind::directDownload))
                return VaultCapacityResult::conflict(QStringLiteral("legacy_direct_ownership_conflict"));
            return VaultCapacityResult::granted({VaultCapacityRepository::toToken(*bound)});
        }
        // The download has no reservation, yet the id is taken, so it belongs to something else
        // and must not be overwritten.
        if (VaultCapacitySql::getVaultCapacityReservationById(s, reservationId))
            return VaultCapacityResult::conflict(QStringLiteral("legacy_direct_namespace_conflict"));
        const auto download = DownloadSql::getDownloadById(s, downloadId);
        if (!download || download->boolean(QStringLiteral("is_vaulted")))
            return VaultCapacityResult::conflict(QStringLiteral("legacy_direct_download_invalid"));
        // The command id is derived from the download, so download 42 gets "legacy-direct:42". The
        // reservation id is the caller's, and only the vault item id is generated.
        Companion row = newReservationRow(reservationId, QStringLiteral("legacy-direct:") + QString::number(downloadId),
                                          VaultReservationKind::directDownload, uuid());
        row.set(QStringLiteral("download_id"), downloadId);
        // Replaces the reserved phase that newReservationRow has just set.
        if (policyBlocked)
            row.set(QStringLiteral("phase"), toString(VaultReservationPhase::policyBlocked));
        VaultCapacitySql::insertVaultCapacityReservation(s, row);
        const auto stored = VaultCapacitySql::getVaultCapacityReservationById(s, reservationId);
        if (!stored)
            return VaultCapacityResult::storageUnavailable();
        return VaultCapacityResult::granted({VaultCapacityRepository::toToken(*stored)});
    };
    co_return co_await lockedVaultReservation(m_database, std::move(adopt),
                                              QStringLiteral("legacy_direct_ownership_conflict"));
}

// An unknown id gives an empty result, while a row with an unreadable kind or phase makes toToken
// throw, so the two cases stay apart.
QCoro::Task<std::optional<VaultCapacityToken>> VaultCapacityRepository::tokenById(QString reservationId) {
    auto read = [reservationId](DatabaseSession& s) -> std::optional<VaultCapacityToken> {
        const auto row = VaultCapacitySql::getVaultCapacityReservationById(s, reservationId);
        return row ? std::optional(toToken(*row)) : std::nullopt;
    };
    co_return co_await m_database->run(std::move(read));
}

QCoro::Task<std::optional<VaultCapacityToken>> VaultCapacityRepository::tokenForDownload(qint64 downloadId) {
    auto read = [downloadId](DatabaseSession& s) -> std::optional<VaultCapacityToken> {
        const auto row = VaultCapacitySql::getVaultCapacityReservationByDownloadId(s, downloadId);
        return row ? std::optional(toToken(*row)) : std::nullopt;
    };
    co_return co_await m_database->run(std::move(read));
}

// Moves a reserved row of either kind to committing, once the reservation, download and vault item
// all belong together. Each mismatch gives false and leaves the row alone.
QCoro::Task<bool> VaultCapacityRepository::markCommitting(qint64 downloadId, QString reservationId, QString vaultItemId) {
    auto mark = [=](DatabaseSession& s) {
        VaultCapacitySql::acquireVaultCapacityWriteLock(s);
        const auto row = VaultCapacitySql::getVaultCapacityReservationById(s, reservationId);
        if (!row || row->optInteger(QStringLiteral("download_id")) != downloadId ||
            row->text(QStringLiteral("vault_item_id")) != vaultItemId ||
            !vaultReservationKindFromDb(row->text(QStringLiteral("kind"))))
            return false;
        const QString phase = row->text(QStringLiteral("phase"));
        // A repeat after a successful call is a success too, so a commit that is resumed can pass
        // through here again.
        if (phase == toString(VaultReservationPhase::committing))
            return true;
        if (phase != toString(VaultReservationPhase::reserved))
            return false;
        return VaultCapacitySql::updateVaultCapacityReservationPhase(s, reservationId, toString(VaultReservationPhase::committing),
                                                     toString(VaultReservationPhase::reserved)) == 1;
    };
    co_return co_await m_database->transaction(std::move(mark));
}

// The opposite of markCommitting. The expected phase is part of the update itself, so no read and
// no lock come before it; a row that is missing or not committing gives false, and so does a
// second rollback.
QCoro::Task<bool> VaultCapacityRepository::rollbackCommitting(QString reservationId) {
    auto rollback = [reservationId](DatabaseSession& s) {
        return VaultCapacitySql::updateVaultCapacityReservationPhase(s, reservationId, toString(VaultReservationPhase::reserved),
                                                     toString(VaultReservationPhase::committing)) == 1;
    };
    co_return co_await m_database->run(std::move(rollback));
}

QCoro::Task<bool> VaultCapacityRepository::markDirectReleasedAfterCleanup(qint64 downloadId, QString reservationId) {
    auto mark = [=](DatabaseSession& s) {
        VaultCapacitySql::acquireVaultCapacityWriteLock(s);
        const auto token = ownedDirectToken(s, downloadId, reservationId);
        // A row in the middle of a commit must first be rolled back or marked for cleanup;
        // releasing it here would free capacity that the commit is still using.
        if (!token || token->phase == VaultReservationPhase::committing)
            return false;
        if (token->phase == VaultReservationPhase::released)
            return true;
        // No expected phase is passed, because reserved, policyBlocked and cleanupRequired may all
        // be released and the check above was made in the same transaction.
        return VaultCapacitySql::updateVaultCapacityReservationPhase(s, reservationId, toString(VaultReservationPhase::released)) == 1;
    };
    co_return co_await m_database->transaction(std::move(mark));
}

QCoro::Task<bool> VaultCapacityRepository::markDirectCleanupRequired(qint64 downloadId, QString reservationId) {
    auto mark = [=](DatabaseSession& s) {
        VaultCapacitySql::acquireVaultCapacityWriteLock(s);
        const auto token = ownedDirectToken(s, downloadId, reservationId);
        // Unlike the release above, this accepts a committing row, so a commit that broke off can
        // be sent to cleanup. A released row stays released.
        if (!token || token->phase == VaultReservationPhase::released)
            return false;
        return VaultCapacitySql::updateVaultCapacityReservationPhase(s, reservationId, toString(VaultReservationPhase::cleanupRequired)) == 1;
    };
    co_return co_await m_database->transaction(std::move(mark));
}

QCoro::Task<bool> VaultCapacityRepository::releaseUnboundDirectReservation(QString reservationId) {
    auto release = [reservationId](DatabaseSession& s) {
        VaultCapacitySql::acquireVaultCapacityWriteLock(s);
        const auto row = VaultCapacitySql::getVaultCapacityReservationById(s, reservationId);
        // A row that is already gone counts as released, so the call can be repeated.
        if (!row)
            return true;
        // The test asks whether download_id is present, not whether it is nonzero. Once a download
        // is bound, the row has to go through markDirectReleasedAfterCleanup, which keeps it for a
        // later reacquire, whereas here it is deleted.
        if (row->text(QStringLiteral("kind")) != toString(VaultReservationKind::directDownload) ||
            row->optInteger(QStringLiteral("download_id")) ||
            row->text(QStringLiteral("phase")) == toString(VaultReservationPhase::committing))
            return false;
        return VaultCapacitySql::deleteVaultCapacityReservation(s, reservationId) == 1;
    };
    co_return co_await m_database->transaction(std::move(release));
}

// Deletes without looking at kind, phase or binding and ignores the count, so the caller has to
// know that the reservation is finished with. An unknown id is no error.
QCoro::Task<> VaultCapacityRepository::deleteReservation(QString reservationId) {
    auto remove = [reservationId](DatabaseSession& s) { VaultCapacitySql::deleteVaultCapacityReservation(s, reservationId); };
    co_await m_database->run(std::move(remove));
}

} // namespace korvel::vault
