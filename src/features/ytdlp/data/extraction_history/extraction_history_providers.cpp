/*
 * Builds the two providers behind the extraction history: a cache stored in a JSON file under the
 * application support folder, and the notifier that works on top of it. The notifier receives
 * three callbacks besides the cache: one checks an extraction against the current YouTube policy,
 * one hands out the disk cache service and starts a sweep of expired files, and one writes log
 * lines.
 */
#include "features/ytdlp/data/extraction_history/extraction_history_providers.h"

#include "core/logging/app_logger.h"
#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/utils/async/detach.h"
#include "features/ytdlp/data/extraction_cache/extraction_cache.h"
#include "features/ytdlp/data/extraction_history/extraction_history_notifier.h"
#include "features/ytdlp/data/recovery/extraction_cache_service.h"
#include "features/ytdlp/data/recovery/extraction_cache_service_provider.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"

#include <QDir>

namespace korvel {

namespace {

// Both arguments are taken by value because the coroutine suspends while the policy is resolved,
// and a reference to the caller's object could be gone by then. Info without a receipt is still
// judged: the policy gets an empty optional.
QCoro::Task<bool> matchesCurrentYouTubePolicy(std::shared_ptr<YtDlpDataSource> ytdlp, VideoInfo info) {
    const YouTubeAttemptPolicy policy = co_await ytdlp->resolveYouTubeAttemptPolicy();
    std::optional<YouTubeExtractionReceipt> receipt;
    if (info.youtubeExtractionReceipt)
        receipt = *info.youtubeExtractionReceipt;
    co_return policy.receiptMatchesInitialAttempt(info.availability, receipt);
}

// Expired files go in the background; a sweep that fails leaves them for the next one.
QCoro::Task<> sweepExpired(std::shared_ptr<ExtractionCacheService> disk) {
    // The sweep runs detached with nobody awaiting its result, so every exception ends here. The
    // coroutine's own shared pointer keeps the service alive until the sweep is over.
    try {
        co_await disk->pruneExpired();
    } catch (...) {
    }
}

} // namespace

const Provider<ExtractionCache>
    extractionCacheProvider(QStringLiteral("extractionCacheProvider"), [](ProviderRef& ref) {
        const auto paths = ref.readShared(pathServiceProvider);
        auto store = std::make_shared<FileExtractionCacheStore>(
            QDir(paths->applicationSupportDirectory()).filePath(QStringLiteral("extraction_cache_v2.json")));
        return std::make_shared<ExtractionCache>(std::move(store), ref.readShared(clockProvider));
    });

const Provider<ExtractionHistoryNotifier>
    extractionHistoryProvider(QStringLiteral("extractionHistoryProvider"), [](ProviderRef& ref) {
        const auto ytdlp = ref.watchShared(ytdlpDataSourceProvider);
        auto parity = [ytdlp](VideoInfo info) { return matchesCurrentYouTubePolicy(ytdlp, std::move(info)); };
        // The one disk cache the settings count and clear; swept when the history first needs it.
        const auto service = ref.readShared(extractionCacheServiceProvider);
        // Each call starts a sweep and returns the service without waiting for it to finish.
        auto disk = [service] {
            detach(sweepExpired(service), nullptr);
            return service;
        };
        // The history only tells of cache hits and failed lookups, below the file's level.
        auto log = [](LogLevel level, const QString& line) {
            if (level == LogLevel::debug)
                appLogger().debug(line);
            else
                appLogger().info(line);
        };
        return std::make_shared<ExtractionHistoryNotifier>(ref.watchShared(extractionCacheProvider), parity,
                                                           disk, log);
    });

} // namespace korvel
