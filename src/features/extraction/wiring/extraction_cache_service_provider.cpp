/*
 * Builds the extraction cache service with its folder under the application's support directory,
 * the service's default limits of age and size and the shared clock.
 */
#include "features/extraction/wiring/extraction_cache_service_provider.h"

#include "core/logging/app_logger.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"

namespace korvel {

const Provider<ExtractionCacheService>
    extractionCacheServiceProvider(QStringLiteral("extractionCacheServiceProvider"), [](ProviderRef& ref) {
        return std::make_shared<ExtractionCacheService>(
            ExtractionCacheService::folderIn(ref.read(pathServiceProvider).applicationSupportDirectory()),
            ExtractionCacheService::defaultMaxAge, ExtractionCacheService::defaultMaxSizeBytes,
            ref.readShared(clockProvider), [](LogLevel level, const QString& line) {
                // Levels other than debug and info go out as warnings, so a more severe level
                // would not stand out in the log as such.
                if (level == LogLevel::debug)
                    appLogger().debug(line);
                else if (level == LogLevel::info)
                    appLogger().info(line);
                else
                    appLogger().warning(line);
            });
    });

} // namespace korvel
