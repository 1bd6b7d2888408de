/*
 * Books disk space for write steps before they write, so that steps running at the same time
 * cannot count on the same free bytes. reserve() checks its input, waits for its turn in m_chain
 * and hands over to decide(), which groups the paths by volume, compares each total with the free
 * bytes and adds it to m_reserved. The returned reservation takes its bytes off again when
 * released. Checking and booking span several awaits, so decide() must run only while a turn is
 * held.
 */
#include "core/services/disk_space/disk_space_reservation_ledger.h"

#include "core/services/disk_space/disk_space_shortfall.h"
#include "core/services/disk_space/free_space_probe.h"
#include "core/services/disk_space/volume_identity_probe.h"
#include "core/utils/required_port.h"

#include <stdexcept>

namespace korvel {

DiskSpaceReservationLedger::DiskSpaceReservationLedger(std::shared_ptr<const VolumeIdentityProbe> volumes,
                                                       std::shared_ptr<const FreeSpaceProbe> freeSpace)
    : m_volumes(requiredPort(std::move(volumes), "DiskSpaceReservationLedger", "volume identity probe"))
    , m_freeSpace(requiredPort(std::move(freeSpace), "DiskSpaceReservationLedger", "free space probe"))
{
}

QCoro::Task<std::shared_ptr<DiskSpaceReservation>> DiskSpaceReservationLedger::reserve(
    QList<QPair<QString, qint64>> requirements, std::optional<qint64> headroomBytes, QSet<QString> temporaryPaths)
{
    const qint64 headroom = headroomBytes.value_or(0);
    // Zero bytes are allowed and still put the volume through the headroom check; an empty path or
    // a negative figure is refused before the request joins the queue.
    const bool invalid = headroom < 0 || std::any_of(requirements.begin(), requirements.end(), [](const auto& entry) {
                             return entry.first.isEmpty() || entry.second < 0;
                         });
    if (invalid)
        throw std::invalid_argument("Invalid disk reservation");
    // Holds the ledger until its turn has ended, whoever else lets go of it.
    auto self = shared_from_this();
    // The turn must stay a named local: it lasts until decide() has finished or thrown. Being
    // declared after self, it ends while the ledger still exists.
    const auto turn = co_await m_chain.enter();
    auto decision = self->decide(std::move(requirements), headroom, std::move(temporaryPaths));
    co_return co_await std::move(decision);
}

QCoro::Task<std::shared_ptr<DiskSpaceReservation>> DiskSpaceReservationLedger::decide(
    QList<QPair<QString, qint64>> requirements, qint64 headroom, QSet<QString> temporaryPaths)
{
    struct Volume {
        QString id;
        qint64 requested = 0;
        QString representative;
        std::optional<qint64> free;
    };
    // Held to the end, as the turn that called it holds it.
    auto self = shared_from_this();
    QList<Volume> volumes;
    for (const auto& [path, bytes] : requirements) {
        auto identityProbe = m_volumes->volumeIdentityAt(path);
        const std::optional<QString> identity = co_await std::move(identityProbe);
        // A path whose volume is unknown is neither checked nor booked, so it cannot block the
        // step.
        if (!identity)
            continue;
        qsizetype index = 0;
        while (index < volumes.size() && volumes[index].id != *identity)
            ++index;
        if (index == volumes.size()) {
            // The representative path is the one a shortfall names. It starts as the volume's
            // first path and gives way to the first temporary one, which sets the reported scope.
            volumes.append(Volume{*identity, 0, path, std::nullopt});
        } else if (!temporaryPaths.contains(volumes[index].representative) && temporaryPaths.contains(path)) {
            volumes[index].representative = path;
        }
        volumes[index].requested += bytes;
        auto freeProbe = m_freeSpace->freeBytesAt(path);
        const std::optional<qint64> free = co_await std::move(freeProbe);
        // Several paths on one volume may report different figures, since time passes between the
        // probes; the smallest counts.
        std::optional<qint64>& smallest = volumes[index].free;
        if (free && (!smallest || *free < *smallest))
            smallest = free;
    }
    // All volumes are checked before any is booked, so a throw leaves m_reserved as it was.
    // Headroom counts once per volume: with 300 and 200 requested, 400 already reserved and 100
    // headroom, 1000 bytes must be free, and 999 throws.
    for (const Volume& volume : volumes) {
        const qint64 needed = volume.requested + m_reserved->value(volume.id);
        if (volume.free && *volume.free < headroom + needed)
            throw DiskSpaceShortfall(headroom + needed, *volume.free, temporaryPaths.contains(volume.representative),
                                     volume.representative);
    }
    QHash<QString, qint64> totals;
    for (const Volume& volume : volumes) {
        if (volume.requested == 0)
            continue;
        (*m_reserved)[volume.id] += volume.requested;
        totals.insert(volume.id, volume.requested);
    }
    // The weak pointer lets a reservation outlive the ledger; its release then does nothing.
    std::weak_ptr<QHash<QString, qint64>> ledger = m_reserved;
    co_return std::make_shared<DiskSpaceReservation>([ledger, totals] {
        const auto reserved = ledger.lock();
        if (!reserved)
            return;
        for (auto it = totals.begin(); it != totals.end(); ++it) {
            qint64& bytes = (*reserved)[it.key()];
            bytes -= it.value();
            // Dropping a used-up entry keeps the hash to volumes with live reservations.
            if (bytes <= 0)
                reserved->remove(it.key());
        }
    });
}

} // namespace korvel
