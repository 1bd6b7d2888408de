#pragma once

#include "core/errors/result.h"
#include "features/download_model/domain/entities/video_info.h"
#include "features/extraction/domain/usecases/extraction_request.h"

#include <QCoroTask>
#include <optional>

namespace korvel {

// Reads what a URL holds, and keeps what was read for the next look.
class ExtractionService {
public:
    virtual ~ExtractionService() = default;

    virtual QCoro::Task<Result<VideoInfo>> extract(ExtractionRequest request) = 0;
    // What an earlier extraction of the URL found, while it is still fresh.
    virtual std::optional<VideoInfo> cached(const QString& url) const = 0;
    virtual void remember(QString url, VideoInfo info) = 0;
};

} // namespace korvel
