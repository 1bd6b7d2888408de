/*
 * Passes both probe questions on to DiskSpaceService, which lets code that takes the probe
 * interfaces use its static functions.
 */
#include "core/services/disk_space/disk_volumes.h"

#include "core/services/disk_space/disk_space_service.h"

namespace korvel {

QCoro::Task<std::optional<qint64>> DiskVolumes::freeBytesAt(QString path) const {
    return DiskSpaceService::freeBytesAt(std::move(path));
}

QCoro::Task<std::optional<QString>> DiskVolumes::volumeIdentityAt(QString path) const {
    return DiskSpaceService::volumeIdentityAt(std::move(path));
}

} // namespace korvel
