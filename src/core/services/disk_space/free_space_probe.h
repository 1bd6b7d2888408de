#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// Free bytes of the volume that holds a path; none when unknown.
class FreeSpaceProbe {
public:
    virtual ~FreeSpaceProbe() = default;
    virtual QCoro::Task<std::optional<qint64>> freeBytesAt(QString path) const = 0;
};

} // namespace korvel
