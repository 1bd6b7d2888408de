/*
 * Offers the download road in two forms: as the DownloadSubmitter it already is, and as a
 * LeasedExtraction built over four of its ports, both drawn from the same watched
 * downloadRoadProvider.
 */
#include "features/url_intake/wiring/download_submitter_providers.h"

#include "core/providers/provider_container.h"
#include "features/extraction/domain/usecases/leased_extraction.h"
#include "features/url_intake/data/download_road.h"
#include "features/url_intake/wiring/url_intake_providers.h"

namespace korvel {

const Provider<DownloadSubmitter>
    downloadSubmitterProvider(QStringLiteral("downloadSubmitterProvider"),
                              [](ProviderRef& ref) -> std::shared_ptr<DownloadSubmitter> {
                                  // No second object is made: the road itself is returned, its
                                  // shared pointer converted to the interface.
                                  return ref.watchShared(downloadRoadProvider);
                              });

const Provider<LeasedExtraction>
    leasedExtractionProvider(QStringLiteral("leasedExtractionProvider"), [](ProviderRef& ref) {
        const DownloadRoadPorts& road = ref.watchShared(downloadRoadProvider)->ports();
        return std::make_shared<LeasedExtraction>(
            LeasedExtraction::Ports{road.extraction, road.cookies, road.breaker, road.timers});
    });

} // namespace korvel
