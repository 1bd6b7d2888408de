#pragma once

#include "features/download_runtime/domain/orchestration/free_space_probe.h"

namespace korvel {

// The free space the system reports for the volume of a path.
class VolumeFreeSpace final : public FreeSpaceProbe {
public:
    QCoro::Task<std::optional<qint64>> freeBytesAt(QString path) const override;
};

} // namespace korvel
