/*
 * Hands the path to the disk space service and returns that service's task as its own.
 */
#include "features/download_runtime/data/run_sources/volume_free_space.h"

#include "core/services/disk_space/disk_space_service.h"

namespace korvel {

QCoro::Task<std::optional<qint64>> VolumeFreeSpace::freeBytesAt(QString path) const {
    return DiskSpaceService::freeBytesAt(std::move(path));
}

} // namespace korvel
