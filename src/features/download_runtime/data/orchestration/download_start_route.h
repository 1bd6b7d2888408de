#pragma once

#include "core/errors/result.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/download_model/domain/entities/start_download_request.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_context.h"

#include <QCoroTask>

namespace korvel {

// A route of the start use case other than yt-dlp's own media download
// (subtitle-only, gallery-dl): it creates the row and starts it.
class DownloadStartRoute {
public:
    virtual ~DownloadStartRoute() = default;
    virtual QCoro::Task<Result<DownloadEntity>> call(StartDownloadRequest request,
                                                     CookieBrowserChoice cookies) = 0;
};

} // namespace korvel
