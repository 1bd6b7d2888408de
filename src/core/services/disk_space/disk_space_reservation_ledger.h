#pragma once

#include "core/network/async_queue.h"
#include "core/services/work_admission/release_once.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class FreeSpaceProbe;
class VolumeIdentityProbe;

// The bytes one write step holds on its volumes until release().
class DiskSpaceReservation final : public ReleaseOnce {
public:
    using ReleaseOnce::ReleaseOnce;
};

// Disk space reserved by the running write steps of the process, per volume.
// Reservations are decided one at a time, in call order, so two steps never
// both pass a check against the same free bytes.
class DiskSpaceReservationLedger final : public std::enable_shared_from_this<DiskSpaceReservationLedger> {
public:
    // Both are required: a missing one throws std::invalid_argument naming it.
    DiskSpaceReservationLedger(std::shared_ptr<const VolumeIdentityProbe> volumes,
                               std::shared_ptr<const FreeSpaceProbe> freeSpace);

    // Requirements are (path, bytes) in the caller's order. Fails with
    // DiskSpaceShortfall when a volume falls short (nothing is reserved then)
    // and with std::invalid_argument "Invalid disk reservation" on bad input.
    QCoro::Task<std::shared_ptr<DiskSpaceReservation>> reserve(QList<QPair<QString, qint64>> requirements,
                                                               std::optional<qint64> headroomBytes = {},
                                                               QSet<QString> temporaryPaths = {});

    // Bytes held by live reservations on the volume.
    qint64 reservedBytes(const QString& volume) const { return m_reserved->value(volume); }

private:
    QCoro::Task<std::shared_ptr<DiskSpaceReservation>> decide(QList<QPair<QString, qint64>> requirements,
                                                              qint64 headroom, QSet<QString> temporaryPaths);

    std::shared_ptr<const VolumeIdentityProbe> m_volumes;
    std::shared_ptr<const FreeSpaceProbe> m_freeSpace;
    std::shared_ptr<QHash<QString, qint64>> m_reserved = std::make_shared<QHash<QString, qint64>>();
    AsyncQueue m_chain;
};

} // namespace korvel
