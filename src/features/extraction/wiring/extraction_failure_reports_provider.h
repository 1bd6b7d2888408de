#pragma once

#include "core/providers/provider.h"

namespace korvel::ports {
class ExtractionFailureReports;
}

namespace korvel {

class ArticleMetadataSource;

// Where a failed extraction is reported: the backend's download-error report.
extern const Provider<ports::ExtractionFailureReports> extractionFailureReportsProvider;

// Where an article page's published media are read: the page over HTTP.
extern const Provider<ArticleMetadataSource> articleMetadataSourceProvider;

} // namespace korvel
