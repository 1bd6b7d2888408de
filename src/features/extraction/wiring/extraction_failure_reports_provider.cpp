/*
 * Binds two abstract types to their concrete classes: failure reports go to a class over the
 * shared backend service, and article metadata comes from an HTTP source built without
 * dependencies. The lambdas name the interface as their return type, so consumers need no concrete
 * class.
 */
#include "features/extraction/wiring/extraction_failure_reports_provider.h"

#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "features/extraction/data/article_metadata/http_article_metadata_source.h"
#include "features/extraction/data/failure_reports/backend_extraction_failure_reports.h"

namespace korvel {

const Provider<ports::ExtractionFailureReports> extractionFailureReportsProvider(
    QStringLiteral("extractionFailureReportsProvider"),
    [](ProviderRef& ref) -> std::shared_ptr<ports::ExtractionFailureReports> {
        return std::make_shared<BackendExtractionFailureReports>(ref.readShared(backendServiceProvider));
    });

const Provider<ArticleMetadataSource> articleMetadataSourceProvider(
    QStringLiteral("articleMetadataSourceProvider"),
    [](ProviderRef&) -> std::shared_ptr<ArticleMetadataSource> { return std::make_shared<HttpArticleMetadataSource>(); });

} // namespace korvel
