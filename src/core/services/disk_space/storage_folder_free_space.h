#pragma once

#include "core/services/disk_space/folder_free_space.h"

namespace korvel {

// The bytes the system lets this user write on the folder's volume; none
// for a folder whose volume cannot be read.
class StorageFolderFreeSpace final : public FolderFreeSpace {
public:
    std::optional<qint64> freeBytesIn(const QString& folder) const override;
};

} // namespace korvel
