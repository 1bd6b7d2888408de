/*
 * Builds the extraction history and its memory cache for the provider container. The cache gets a
 * JSON file in the application support folder and the shared clock; the notifier gets that cache
 * plus small adapters, defined here, for the yt-dlp policy, the disk cache and the logger. A last
 * provider offers the same history through its list interface.
 */
#include "features/extraction/data/extraction_history/extraction_history_providers.h"

#include "core/logging/app_logger.h"
#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/utils/async/detach.h"
#include "features/extraction/data/extraction_cache/extraction_cache.h"
#include "features/extraction/data/extraction_cache/extraction_cache_service.h"
#include "features/extraction/data/extraction_cache/extraction_cache_service_provider.h"
#include "features/extraction/data/extraction_history/extraction_history_notifier.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"

#include <QDir>

namespace korvel {

namespace {

// A free coroutine with parameters by value: the engine pointer and the result live in its frame
// until the policy has been resolved, whatever happens to the adapter that started it.
QCoro::Task<bool> matchesCurrentYouTubePolicy(std::shared_ptr<YtDlpDataSource> ytdlp, VideoInfo info) {
    const YouTubeAttemptPolicy policy = co_await ytdlp->resolveYouTubeAttemptPolicy();
    // The receipt stays empty when the result carries none; the policy still gets to judge that
    // case together with the availability.
    std::optional<YouTubeExtractionReceipt> receipt;
    if (info.youtubeExtractionReceipt)
        receipt = *info.youtubeExtractionReceipt;
    co_return policy.receiptMatchesInitialAttempt(info.availability, receipt);
}

// Asks the yt-dlp engine of the history's build for its attempt policy.
class YtDlpResultParity final : public YouTubeResultParity {
public:
    explicit YtDlpResultParity(std::shared_ptr<YtDlpDataSource> ytdlp)
        : m_ytdlp(std::move(ytdlp)) {}
    QCoro::Task<bool> matchesCurrentPolicy(VideoInfo info) override {
        // Not a coroutine itself, so no frame here refers to this object while the check is
        // pending.
        return matchesCurrentYouTubePolicy(m_ytdlp, std::move(info));
    }

private:
    std::shared_ptr<YtDlpDataSource> m_ytdlp;
};

// Expired files go in the background; a sweep that fails leaves them for the next one.
QCoro::Task<> sweepExpired(std::shared_ptr<ExtractionCacheService> disk) {
    // The sweep is detached and nobody waits for its outcome, so failures reported by
    // pruneExpired() end here.
    try {
        co_await disk->pruneExpired();
    } catch (...) {
    }
}

// The one disk cache the settings count and clear; swept when the history first opens it.
class SweptDiskCache final : public ExtractionDiskCache {
public:
    explicit SweptDiskCache(std::shared_ptr<ExtractionCacheService> service)
        : m_service(std::move(service)) {}
    // Hands the service out at once while the sweep may still be running. The sweep holds its own
    // shared pointer, and a second call would start a second sweep; the notifier avoids that by
    // keeping the pointer.
    std::shared_ptr<ExtractionCacheService> open() override {
        detach(sweepExpired(m_service), nullptr);
        return m_service;
    }

private:
    std::shared_ptr<ExtractionCacheService> m_service;
};

// The history only tells of cache hits and failed lookups, below the file's level.
class AppExtractionHistoryLog final : public ExtractionHistoryLog {
public:
    void write(LogLevel level, const QString& line) override {
        // The notifier sends failed lookups and failed policy checks as debug and a disk hit as
        // info, so two branches cover what it writes.
        if (level == LogLevel::debug)
            appLogger().debug(line);
        else
            appLogger().info(line);
    }
};

} // namespace

const Provider<ExtractionCache>
    extractionCacheProvider(QStringLiteral("extractionCacheProvider"), [](ProviderRef& ref) {
        const auto paths = ref.readShared(pathServiceProvider);
        // This single file backs the memory cache and is separate from the disk cache folder,
        // which holds one file per URL.
        auto store = std::make_shared<FileExtractionCacheStore>(
            QDir(paths->applicationSupportDirectory()).filePath(QStringLiteral("extraction_cache_v2.json")));
        return std::make_shared<ExtractionCache>(std::move(store), ref.readShared(clockProvider));
    });

const Provider<ExtractionHistoryNotifier>
    extractionHistoryProvider(QStringLiteral("extractionHistoryProvider"), [](ProviderRef& ref) {
        // The notifier's constructor throws if a collaborator is missing. The three adapters are
        // created on the spot, so of the four arguments only the cache could be null.
        return std::make_shared<ExtractionHistoryNotifier>(
            ref.watchShared(extractionCacheProvider),
            std::make_shared<YtDlpResultParity>(ref.watchShared(ytdlpDataSourceProvider)),
            std::make_shared<SweptDiskCache>(ref.readShared(extractionCacheServiceProvider)),
            std::make_shared<AppExtractionHistoryLog>());
    });

// Converts the pointer to its base type and creates no second history, so code that knows just the
// list interface sees the state the notifier publishes.
const Provider<ExtractionHistoryList> extractionHistoryListProvider(
    QStringLiteral("extractionHistoryListProvider"),
    [](ProviderRef& ref) -> std::shared_ptr<ExtractionHistoryList> { return ref.watchShared(extractionHistoryProvider); });

} // namespace korvel
