/*
 * Collects the collaborators of the extraction use case and passes them to its factory. The yt-dlp
 * and gallery-dl sources, the circuit breaker and the policies are watched, so a change in one of
 * these rebuilds the use case. The other four are read when it is built.
 */
#include "features/extraction/wiring/extraction_use_case_provider.h"

#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "core/services/providers/application_service_providers.h"
#include "features/extraction/data/gallerydl/gallery_dl_data_source.h"
#include "features/extraction/domain/extraction/extraction_cookie_browsers.h"
#include "features/extraction/domain/usecases/extract_video_info_use_case.h"
#include "features/extraction/wiring/extraction_cookie_browsers_provider.h"
#include "features/extraction/wiring/extraction_failure_reports_provider.h"
#include "features/extraction/wiring/extraction_runtime_policies_provider.h"
#include "features/extraction/wiring/gallery_dl_providers.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"

namespace korvel {

const Provider<ExtractVideoInfoUseCase>
    extractVideoInfoUseCaseProvider(QStringLiteral("extractVideoInfoUseCaseProvider"), [](ProviderRef& ref) {
        ExtractVideoInfoUseCase::Dependencies deps;
        deps.ytdlp = ref.watchShared(ytdlpDataSourceProvider);
        deps.galleryDl = ref.watchShared(galleryDlDataSourceProvider);
        deps.circuitBreaker = ref.watchShared(circuitBreakerProvider);
        deps.policies = ref.watchShared(extractionRuntimePoliciesProvider);
        // This has to be the provider's shared instance and not a new one, because the download
        // start reads from the same record what the extraction wrote into it.
        deps.cookieSources = ref.readShared(extractionCookieBrowsersProvider);
        deps.failureReports = ref.readShared(extractionFailureReportsProvider);
        deps.articleMetadata = ref.readShared(articleMetadataSourceProvider);
        deps.timers = ref.readShared(timerSourceProvider);
        return ExtractVideoInfoUseCase::create(std::move(deps));
    });

} // namespace korvel
