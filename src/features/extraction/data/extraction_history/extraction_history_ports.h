#pragma once

#include "core/logging/app_logger.h"
#include "features/download_model/domain/entities/video_info.h"

#include <QCoroTask>
#include <QString>
#include <memory>

namespace korvel {

class ExtractionCacheService;

// Whether a remembered YouTube result was extracted the way the current
// attempt policy would extract it now; a result that does not match is
// extracted again.
class YouTubeResultParity {
public:
    virtual ~YouTubeResultParity() = default;
    virtual QCoro::Task<bool> matchesCurrentPolicy(VideoInfo info) = 0;
};

// The disk cache behind the history's memory, opened when the history first
// needs it; none when there is no disk cache.
class ExtractionDiskCache {
public:
    virtual ~ExtractionDiskCache() = default;
    virtual std::shared_ptr<ExtractionCacheService> open() = 0;
};

// Where the history tells of its cache hits and failed lookups.
class ExtractionHistoryLog {
public:
    virtual ~ExtractionHistoryLog() = default;
    virtual void write(LogLevel level, const QString& line) = 0;
};

} // namespace korvel
