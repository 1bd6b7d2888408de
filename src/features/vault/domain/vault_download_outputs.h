#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

namespace korvel {

// One planned output of a download into the vault: the reservation it is
// bound to and that reservation's own inbox folder, its save path.
struct VaultOutputFolder {
    QString reservationId;
    QString folder;
    bool operator==(const VaultOutputFolder&) const = default;
};

// What a start into the vault got: its inbox folders, or why it has none.
struct VaultOutputReservation {
    enum class Kind {
        reserved,
        // The vault stayed locked: its dialog was cancelled.
        locked,
        // Unlocked, but the reservation store said no; `code` says why.
        refused,
        // The start was given up while the dialogs were open.
        givenUp,
    };
    Kind kind = Kind::locked;
    QList<VaultOutputFolder> folders;
    // A code with no path or message text in it.
    QString code;

    static VaultOutputReservation granted(QList<VaultOutputFolder> folders) {
        return {Kind::reserved, std::move(folders), {}};
    }
    static VaultOutputReservation stayedLocked() { return {Kind::locked, {}, {}}; }
    static VaultOutputReservation refusedWith(QString code) { return {Kind::refused, {}, std::move(code)}; }
    static VaultOutputReservation abandoned() { return {Kind::givenUp, {}, {}}; }
    bool isReserved() const { return kind == Kind::reserved; }
    bool operator==(const VaultOutputReservation&) const = default;
};

// What a start into the vault asks of the vault: unlocked (through its
// dialogs when needed) and one inbox folder reserved per output, and back
// the reservations that no row was bound to. The outputs reserved together
// share one lease: the start's, or the batch's, grouping key.
class VaultDownloadOutputs {
public:
    virtual ~VaultDownloadOutputs() = default;
    // Never `givenUp`: that is the caller's to decide.
    virtual QCoro::Task<VaultOutputReservation> reserve(int count, QString leaseId) = 0;
    virtual QCoro::Task<> releaseUnused(QList<VaultOutputFolder> unused) = 0;
};

} // namespace korvel
