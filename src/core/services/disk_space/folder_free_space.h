#pragma once

#include <QString>
#include <optional>

namespace korvel {

// Free bytes of the volume of a folder, read at once on the calling thread;
// none when unknown.
class FolderFreeSpace {
public:
    virtual ~FolderFreeSpace() = default;
    virtual std::optional<qint64> freeBytesIn(const QString& folder) const = 0;
};

} // namespace korvel
