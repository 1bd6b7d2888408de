/*
 * Adapts the yt-dlp engine, the disk cache service and the application logger to the interfaces
 * the extraction history works through. The coroutines are free functions that take their shared
 * pointers by value, so a check or sweep under way keeps its service alive even if the adapter is
 * destroyed.
 */
#include "features/extraction/data/extraction_history/app_extraction_history_ports.h"

#include "core/utils/async/detach.h"
#include "features/extraction/data/extraction_cache/extraction_cache_service.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"

namespace korvel {

namespace {

QCoro::Task<bool> matchesCurrentYouTubePolicy(std::shared_ptr<YtDlpDataSource> ytdlp, VideoInfo info) {
    const YouTubeAttemptPolicy policy = co_await ytdlp->resolveYouTubeAttemptPolicy();
    // With no receipt in the result the policy is still asked, with an empty optional, and decides
    // itself what that means.
    std::optional<YouTubeExtractionReceipt> receipt;
    if (info.youtubeExtractionReceipt)
        receipt = *info.youtubeExtractionReceipt;
    co_return policy.receiptMatchesInitialAttempt(info.availability, receipt);
}

// Expired files go in the background; a sweep that fails leaves them for the next one.
QCoro::Task<> sweepExpired(std::shared_ptr<ExtractionCacheService> disk) {
    try {
        co_await disk->pruneExpired();
    } catch (...) {
    }
}

} // namespace

YtDlpResultParity::YtDlpResultParity(std::shared_ptr<YtDlpDataSource> ytdlp)
    : m_ytdlp(std::move(ytdlp)) {}

QCoro::Task<bool> YtDlpResultParity::matchesCurrentPolicy(VideoInfo info) {
    return matchesCurrentYouTubePolicy(m_ytdlp, std::move(info));
}

SweptDiskCache::SweptDiskCache(std::shared_ptr<ExtractionCacheService> service)
    : m_service(std::move(service)) {}

// Returns without waiting for the sweep. Each call starts another one, so callers should keep the
// pointer they get.
std::shared_ptr<ExtractionCacheService> SweptDiskCache::open() {
    detach(sweepExpired(m_service), nullptr);
    return m_service;
}

// Levels other than debug are all written as info.
void AppExtractionHistoryLog::write(LogLevel level, const QString& line) {
    if (level == LogLevel::debug)
        appLogger().debug(line);
    else
        appLogger().info(line);
}

} // namespace korvel
