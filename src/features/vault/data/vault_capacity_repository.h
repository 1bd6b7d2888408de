#pragma once

#include "features/vault/data/vault_store_names.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace korvel::vault {

enum class VaultReservationKind { existingMove, directDownload };
enum class VaultReservationPhase { reserved, committing, policyBlocked, cleanupRequired, released };
QString toString(VaultReservationKind kind);
QString toString(VaultReservationPhase phase);
// Exact, case-sensitive names; none for any other text.
std::optional<VaultReservationKind> vaultReservationKindFromDb(const QString& text);
std::optional<VaultReservationPhase> vaultReservationPhaseFromDb(const QString& text);

// A snapshot of one reservation row.
struct VaultCapacityToken {
    QString reservationId;
    QString vaultItemId;
    std::optional<qint64> downloadId;
    VaultReservationKind kind = VaultReservationKind::directDownload;
    VaultReservationPhase phase = VaultReservationPhase::reserved;
    bool operator==(const VaultCapacityToken&) const = default;
};

struct VaultCapacityReservationRequest {
    QString commandId;
    QString leaseId;
};

struct VaultExistingMoveReservationRequest {
    QString commandId;
    qint64 downloadId = 0;
};

struct VaultCapacityResult {
    enum class Outcome { granted, ownershipConflict, storageUnavailable };
    Outcome outcome = Outcome::storageUnavailable;
    QList<VaultCapacityToken> tokens;
    // The conflict's code, or "vault_capacity_storage_unavailable".
    QString code;

    static VaultCapacityResult granted(QList<VaultCapacityToken> tokens);
    static VaultCapacityResult conflict(QString code);
    static VaultCapacityResult storageUnavailable();
    bool isGranted() const { return outcome == Outcome::granted; }
};

// The journal of reservations under which files enter the vault: a direct
// download writes into its reservation's inbox folder, an existing move
// encrypts a finished download. Every write that reads first takes the
// database-wide vault capacity write lock inside its transaction, so two
// writers never interleave. Keeps no state besides the database.
class VaultCapacityRepository final {
public:
    using UuidGenerator = std::function<QString()>;

    explicit VaultCapacityRepository(std::shared_ptr<AppDatabase> database, UuidGenerator uuid = {});

    QCoro::Task<VaultCapacityResult> tryReserveDirect(QList<VaultCapacityReservationRequest> requests);
    QCoro::Task<VaultCapacityResult> tryReserveExistingMoves(QList<VaultExistingMoveReservationRequest> requests);
    QCoro::Task<VaultCapacityResult> reacquireDirectDownload(qint64 downloadId);
    // Binds a download saved in an inbox folder without a reservation to one
    // named after that folder ("policyBlocked" while it has a recurring schedule).
    QCoro::Task<VaultCapacityResult> adoptLegacyDirectDownload(qint64 downloadId, bool policyBlocked,
                                                               QString reservationId);

    // Throw VaultStateError "invalid_vault_capacity_reservation" for a row of a foreign kind or phase.
    QCoro::Task<std::optional<VaultCapacityToken>> tokenById(QString reservationId);
    QCoro::Task<std::optional<VaultCapacityToken>> tokenForDownload(qint64 downloadId);

    QCoro::Task<bool> markCommitting(qint64 downloadId, QString reservationId, QString vaultItemId);
    QCoro::Task<bool> rollbackCommitting(QString reservationId);
    QCoro::Task<bool> markDirectReleasedAfterCleanup(qint64 downloadId, QString reservationId);
    QCoro::Task<bool> markDirectCleanupRequired(qint64 downloadId, QString reservationId);
    QCoro::Task<bool> releaseUnboundDirectReservation(QString reservationId);
    QCoro::Task<> deleteReservation(QString reservationId);

    static VaultCapacityToken toToken(const TableRow& row);

private:
    std::shared_ptr<AppDatabase> m_database;
    UuidGenerator m_uuid;
};

QString newVaultUuid();

} // namespace korvel::vault
