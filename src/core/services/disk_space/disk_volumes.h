#pragma once

#include "core/services/disk_space/free_space_probe.h"
#include "core/services/disk_space/volume_identity_probe.h"

namespace korvel {

// The system's answers about the volume that holds a path, read from the
// nearest existing path on a worker.
class DiskVolumes final : public FreeSpaceProbe, public VolumeIdentityProbe {
public:
    QCoro::Task<std::optional<qint64>> freeBytesAt(QString path) const override;
    QCoro::Task<std::optional<QString>> volumeIdentityAt(QString path) const override;
};

} // namespace korvel
