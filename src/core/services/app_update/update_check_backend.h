#pragma once

#include "core/errors/result.h"
#include "core/network/backend_dtos.h"

#include <QCoroTask>
#include <QString>

namespace korvel {

// The maker's backend as the update check asks it.
class UpdateCheckBackend {
public:
    virtual ~UpdateCheckBackend() = default;

    // The backend's answer for the installed version; a failure when it gave none.
    virtual QCoro::Task<Result<UpdateCheckResponse>> checkUpdate(QString installedVersion) = 0;
};

} // namespace korvel
