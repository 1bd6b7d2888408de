#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// Which volume holds a path, as a text equal for two paths on the same
// volume; none when unknown.
class VolumeIdentityProbe {
public:
    virtual ~VolumeIdentityProbe() = default;
    virtual QCoro::Task<std::optional<QString>> volumeIdentityAt(QString path) const = 0;
};

} // namespace korvel
