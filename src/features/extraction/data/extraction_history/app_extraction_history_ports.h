#pragma once

#include "features/extraction/data/extraction_history/extraction_history_ports.h"

#include <memory>

namespace korvel {

class YtDlpDataSource;

// Asks the yt-dlp engine of the history's build for its attempt policy.
class YtDlpResultParity final : public YouTubeResultParity {
public:
    explicit YtDlpResultParity(std::shared_ptr<YtDlpDataSource> ytdlp);
    QCoro::Task<bool> matchesCurrentPolicy(VideoInfo info) override;

private:
    std::shared_ptr<YtDlpDataSource> m_ytdlp;
};

// The one disk cache the settings count and clear; swept when the history first opens it.
class SweptDiskCache final : public ExtractionDiskCache {
public:
    explicit SweptDiskCache(std::shared_ptr<ExtractionCacheService> service);
    std::shared_ptr<ExtractionCacheService> open() override;

private:
    std::shared_ptr<ExtractionCacheService> m_service;
};

// The history only tells of cache hits and failed lookups, below the file's level.
class AppExtractionHistoryLog final : public ExtractionHistoryLog {
public:
    void write(LogLevel level, const QString& line) override;
};

} // namespace korvel
