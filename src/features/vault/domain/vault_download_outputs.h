#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

namespace korvel {

// One planned output of a download into the vault: the reservation it is
// bound to and that reservation's own inbox folder, its save path.
struct VaultOutputFolder {
    QString reservationId;
    QString folder;
    bool operator==(const VaultOutputFolder&) const = default;
};

// What a start into the vault asks of the vault: unlocked (through its
// dialogs when needed) and one inbox folder reserved per output, and back
// the reservations that no row was bound to. The outputs reserved together
// share one lease: the start's, or the batch's, grouping key.
class VaultDownloadOutputs {
public:
    virtual ~VaultDownloadOutputs() = default;
    // None when the vault stays locked (the dialog was cancelled) or could not
    // reserve; the reason is already shown.
    virtual QCoro::Task<std::optional<QList<VaultOutputFolder>>> reserve(int count, QString leaseId) = 0;
    virtual QCoro::Task<> releaseUnused(QList<VaultOutputFolder> unused) = 0;
};

} // namespace korvel
