#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class DiskSpaceReservationLedger;

// Free space and volume identity of a path, read from the nearest existing
// path on a worker. Failures give none.
class DiskSpaceService final {
public:
    DiskSpaceService() = delete;

    static QCoro::Task<std::optional<qint64>> freeBytesAt(QString path);
    static QCoro::Task<std::optional<bool>> hasEnoughSpace(QString path, qint64 requiredBytes);
    static QCoro::Task<std::optional<QString>> volumeIdentityAt(QString path);
    // The path itself or its nearest existing ancestor; none for a blank path
    // or when nothing up to the root exists.
    static std::optional<QString> probePath(const QString& path);

    // The one ledger of output reservations of the process.
    static const std::shared_ptr<DiskSpaceReservationLedger>& outputReservations();
};

} // namespace korvel
