#pragma once

#include "core/errors/result.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/entities/start_download_request.h"

#include <QCoroTask>

namespace korvel {

// Turns a planned request into a download row the queue runs.
class DownloadStarter {
public:
    virtual ~DownloadStarter() = default;

    // The created row, or why none was created.
    virtual QCoro::Task<Result<DownloadEntity>> start(StartDownloadRequest request) = 0;
};

} // namespace korvel
