/*
 * Joins the extraction use case and the cache of recent results into the service that callers ask
 * for extractions. The use case is watched and the cache merely read: a new use case yields a new
 * service over the same cache, which keeps its entries.
 */
#include "features/extraction/wiring/extraction_service_provider.h"

#include "core/providers/provider_container.h"
#include "features/extraction/data/extraction_cache/extraction_cache.h"
#include "features/extraction/wiring/extraction_history_providers.h"
#include "features/extraction/domain/usecases/cached_extraction.h"
#include "features/extraction/wiring/extraction_use_case_provider.h"

namespace korvel {

const Provider<ExtractionService>
    extractionServiceProvider(QStringLiteral("extractionServiceProvider"),
                              [](ProviderRef& ref) -> std::shared_ptr<ExtractionService> {
                                  return std::make_shared<CachedExtraction>(
                                      ref.watchShared(extractVideoInfoUseCaseProvider),
                                      ref.readShared(extractionCacheProvider));
                              });

} // namespace korvel
