#pragma once

#include "features/download_model/domain/entities/download_entity.h"

#include <QCoroTask>

namespace korvel {

// Whether a row that the app itself starts (not the daemon) may start now.
class DispatchGate {
public:
    virtual ~DispatchGate() = default;
    virtual QCoro::Task<bool> allowsDispatch(DownloadEntity row) = 0;
};

} // namespace korvel
