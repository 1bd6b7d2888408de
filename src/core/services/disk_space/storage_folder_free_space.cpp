/*
 * Looks up the folder's volume afresh on each call and turns an invalid one into none.
 */
#include "core/services/disk_space/storage_folder_free_space.h"

#include <QStorageInfo>

namespace korvel {

std::optional<qint64> StorageFolderFreeSpace::freeBytesIn(const QString& folder) const {
    const QStorageInfo storage(folder);
    if (!storage.isValid())
        return std::nullopt;
    return storage.bytesAvailable();
}

} // namespace korvel
