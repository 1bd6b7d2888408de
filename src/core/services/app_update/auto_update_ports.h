#pragma once

#include <QCoroTask>
#include <QString>

namespace korvel {

struct UpdateState;

// Whether the ready package may still be installed: it belongs to the
// current offer.
class UpdateInstallAuthority {
public:
    virtual ~UpdateInstallAuthority() = default;

    virtual bool allows(const UpdateState& state) const = 0;
};

// Writes the pending-install marker before the process ends for an install.
class UpdateHandoffRecord {
public:
    virtual ~UpdateHandoffRecord() = default;

    virtual QCoro::Task<> handoffStarted(QString version, QString source) = 0;
};

} // namespace korvel
