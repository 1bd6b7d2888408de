/*
 * Builds the history of extractions in layers: a file store, the cache over it, and the notifier
 * that joins this cache with the yt-dlp engine and the on-disk cache service. The list provider
 * hands out the notifier itself under its list type, so both providers lead to the same object.
 */
#include "features/extraction/wiring/extraction_history_providers.h"

#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/extraction/data/extraction_cache/extraction_cache.h"
#include "features/extraction/wiring/extraction_cache_service_provider.h"
#include "features/extraction/data/extraction_history/app_extraction_history_ports.h"
#include "features/extraction/data/extraction_history/extraction_history_notifier.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"

#include <QDir>

namespace korvel {

const Provider<ExtractionCache>
    extractionCacheProvider(QStringLiteral("extractionCacheProvider"), [](ProviderRef& ref) {
        const auto paths = ref.readShared(pathServiceProvider);
        // The JSON file lies directly in the support directory. Its name is the link to results
        // saved by earlier runs; under another name the cache would start without them.
        auto store = std::make_shared<FileExtractionCacheStore>(
            QDir(paths->applicationSupportDirectory()).filePath(QStringLiteral("extraction_cache_v2.json")));
        return std::make_shared<ExtractionCache>(std::move(store), ref.readShared(clockProvider));
    });

const Provider<ExtractionHistoryNotifier>
    extractionHistoryProvider(QStringLiteral("extractionHistoryProvider"), [](ProviderRef& ref) {
        return std::make_shared<ExtractionHistoryNotifier>(
            ref.watchShared(extractionCacheProvider),
            std::make_shared<YtDlpResultParity>(ref.watchShared(ytdlpDataSourceProvider)),
            std::make_shared<SweptDiskCache>(ref.readShared(extractionCacheServiceProvider)),
            std::make_shared<AppExtractionHistoryLog>());
    });

const Provider<ExtractionHistoryList> extractionHistoryListProvider(
    QStringLiteral("extractionHistoryListProvider"),
    [](ProviderRef& ref) -> std::shared_ptr<ExtractionHistoryList> { return ref.watchShared(extractionHistoryProvider); });

} // namespace korvel
