/*
 * Stores reservations of vault capacity and moves them between phases. The updates put the
 * expected state in their WHERE clause and return the row count, so 0 tells the caller that the
 * reservation was not in that state. Decisions that must not overlap first write to a lock table,
 * which makes other writers wait until the surrounding transaction ends.
 */
#include "features/download_runtime/data/download_store/vault_capacity_queries.h"

#include "core/database/app_schema.h"
#include "core/database/database_errors.h"
#include "core/database/sql_lists.h"

namespace korvel::VaultCapacitySql {

namespace {
const QString kReservations = QStringLiteral("vault_capacity_reservations");
const QString kLocks = QStringLiteral("vault_capacity_locks");
} // namespace

void insertVaultCapacityReservation(DatabaseSession& session, const Companion& reservation) { session.insert(reservation); }

std::optional<TableRow> getVaultCapacityReservationById(DatabaseSession& session, const QString& id)
{
    return session.singleRow(kReservations, QStringLiteral("id = ?1"), {id});
}

std::optional<TableRow> getVaultCapacityReservationByDownloadId(DatabaseSession& session, qint64 downloadId)
{
    return session.singleRow(kReservations, QStringLiteral("download_id = ?1"), {downloadId});
}

std::optional<TableRow> getVaultCapacityReservationByVaultItemId(DatabaseSession& session, const QString& vaultItemId)
{
    return session.singleRow(kReservations, QStringLiteral("vault_item_id = ?1"), {vaultItemId});
}

std::vector<TableRow> getVaultCapacityReservations(DatabaseSession& session) { return session.rows(kReservations); }

// Repeated command ids are removed first, so no reservation is returned twice although the query
// runs in chunks. An empty list gives an empty result.
std::vector<TableRow> getVaultCapacityReservationsByCommands(DatabaseSession& session, const QStringList& commandIds)
{
    std::vector<TableRow> out;
    forChunks(distinct(commandIds), DatabaseSession::kIdChunk, [&](const QStringList& chunk) {
        auto found = session.rows(kReservations, QStringLiteral("WHERE command_id IN (%1)").arg(placeholders(1, int(chunk.size()))), toArgs(chunk));
        std::move(found.begin(), found.end(), std::back_inserter(out));
    });
    return out;
}

// With an expected phase this is a compare-and-set: 0 means the row is gone or another step has
// already moved it. Without one the phase is overwritten whatever it was.
qint64 updateVaultCapacityReservationPhase(DatabaseSession& session, const QString& id, const QString& phase, const std::optional<QString>& expectedPhase)
{
    Companion reservation(AppSchema::table(kReservations));
    reservation.set(QStringLiteral("phase"), phase).set(QStringLiteral("updated_at"), session.now());
    if (expectedPhase)
        return session.update(reservation, QStringLiteral("id = ?1 AND phase = ?2"), {id, *expectedPhase});
    return session.update(reservation, QStringLiteral("id = ?1"), {id});
}

// Binds only a reservation that is still unbound and in phase 'reserved', so a second bind changes
// nothing and returns 0.
qint64 bindVaultCapacityReservation(DatabaseSession& session, const QString& id, qint64 downloadId)
{
    Companion reservation(AppSchema::table(kReservations));
    reservation.set(QStringLiteral("download_id"), downloadId).set(QStringLiteral("updated_at"), session.now());
    return session.update(reservation, QStringLiteral("id = ?1 AND download_id IS NULL AND phase = 'reserved'"), {id});
}

qint64 deleteVaultCapacityReservation(DatabaseSession& session, const QString& id)
{
    return session.remove(kReservations, QStringLiteral("id = ?1"), {id});
}

// Needs a surrounding transaction, because SQLite holds the write lock this takes only until the
// transaction ends. The insert makes sure row 1 exists, so that the update has a row to change.
void acquireVaultCapacityWriteLock(DatabaseSession& session)
{
    auto& c = session.connection();
    c.write(TableChange::insert, kLocks, QStringLiteral("INSERT OR IGNORE INTO vault_capacity_locks (id) VALUES (1)"));
    c.write(TableChange::update, kLocks, QStringLiteral("UPDATE vault_capacity_locks SET revision = revision + 1 WHERE id = 1"));
}

// Clearing the rule returns the download's reservation from 'policyBlocked' to 'reserved'; other
// phases are untouched. The lock is taken even when the rule was only changed.
void recurrenceRuleChanged(DatabaseSession& session, qint64 downloadId, bool ruleCleared)
{
    acquireVaultCapacityWriteLock(session);
    if (!ruleCleared)
        return;
    Companion reservation(AppSchema::table(kReservations));
    reservation.set(QStringLiteral("phase"), QStringLiteral("reserved")).set(QStringLiteral("updated_at"), session.now());
    session.update(reservation, QStringLiteral("download_id = ?1 AND phase = 'policyBlocked'"), {downloadId});
}

// Checks that the reservation can be claimed but does not bind it. Locking before the read keeps
// the checked state from changing before the caller's transaction binds it.
void claimDirectDownloadReservation(DatabaseSession& session, const QString& reservationId)
{
    acquireVaultCapacityWriteLock(session);
    const auto reservation = getVaultCapacityReservationById(session, reservationId);
    if (!reservation || reservation->text(QStringLiteral("kind")) != QStringLiteral("directDownload")
        || reservation->text(QStringLiteral("phase")) != QStringLiteral("reserved") || reservation->optInteger(QStringLiteral("download_id")))
        throw DatabaseStateError(QStringLiteral("vault_reservation_bind_rejected"));
}

} // namespace korvel::VaultCapacitySql
